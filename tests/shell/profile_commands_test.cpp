// The main window's profile commands on a real keyboard page bound to an
// emulated keyboard: the questions, the profile bar's files in the temporary
// home and what reaches the keyboard.
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "keyboard/corvane_keyboard_device.h"
#include "link/device_packet.h"
#include "pages/device_profile_ui.h"
#include "pages/macro_files.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/files/folders.h"
#include "platform/files/utf8.h"
#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/resource_manager.h"
#include "shell/main/control_tables.h"
#include "tests/link/profile_test_files.h"
#include "tests/link/sim_channel.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tools/devsim/keyboard_model.h"

namespace discoverytest {
namespace {

using mainwndtest::PumpUntil;
using profile_test::ReadJson;
using profile_test::WriteJson;
namespace fs = std::filesystem;
namespace dialogs = tavrik::dialogs;

// Index into the window's device slots; Connect attaches the emulated keyboard through this slot
// only.
constexpr int kKeyboardCable = 0;

// The main window with the real device pages, its questions answered from a
// script and the operations of other features recorded.
class ProfileWnd : public DiscoveryWnd {
public:
    // Scripted replies to questions, taken front first, one per ShowMainMessage; when it runs out
    // every further question gets 0, which the tests use as cancel, while 1 confirms.
    std::deque<int> answers;
    // One entry per question or notice, as key and button mode, e.g. key message_text_27 with mode
    // 1 is recorded as "message_text_27/1"; a literal text gets " (text)" before the slash.
    std::vector<std::string> messages;

    // Calls CMainWnd's version directly, skipping any override between the two classes, so the
    // window builds its real controls and device pages.
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return CMainWnd::CreateControl(pstrClass); }
    // Records before answering, so a question asked with an empty script is still seen in
    // messages.
    int ShowMainMessage(const wchar_t* text, int textIsKey, int buttonMode) override {
        messages.push_back(win::ToUtf8(text) + (textIsKey ? "" : " (text)") + "/" + std::to_string(buttonMode));
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Only recorded: the tests check that a reset asks for it, without anything else running.
    void RestoreAudioDefaults() override { calls.push_back("RestoreAudioDefaults"); }
    void ShowScreenEditor() override { calls.push_back("ShowScreenEditor"); }
    // Recorded as "ResetKeySetPage 1" or "ResetKeySetPage 0" after the init flag.
    void ResetKeySetPage(CCorvaneUSBDevice*, bool init) override {
        calls.push_back(std::string("ResetKeySetPage ") + (init ? "1" : "0"));
    }
    // Only ClearAllFrames is recorded; every operation returns 0.
    int RunPageOperation(CCorvaneUSBDevice*, PageOperation operation, int) override {
        if (operation == PageOperation::ClearAllFrames) calls.push_back("ClearAllFrames");
        return 0;
    }
    // Linear search over the recorded calls; order and repeats are ignored.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// A translation of the macro report that carries a "%s".
class PercentText : public IQueryControlText {
public:
    // Answers only for message_text_16; every other id gets null.
    LPCTSTR QueryControlText(LPCTSTR id, LPCTSTR) override {
        return std::wstring(id) == L"message_text_16" ? L"%s: %d too many" : nullptr;
    }
};

class ProfileCommands : public DiscoveryTest {
protected:
    // The scripted dialog provider is installed before the window is created, so every file dialog
    // a command opens is answered from script_.
    void SetUp() override {
        DiscoveryTest::SetUp();
        script_ = std::make_shared<dialogs::ScriptedFileDialogProvider>();
        dialogs::SetFileDialogProvider(script_);
        wnd_ = new ProfileWnd;
        window_ = wnd_;
        // Created at 800 by 572 and visible; the pumps and forced paint that follow let the window
        // build its entries before the keyboard page is looked up.
        wnd_->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
        mainwndtest::Pump();
        wnd_->GetPaintManager()->Invalidate();
        wnd_->GetPaintManager()->Paint();
        mainwndtest::Pump();
        // A page of any other type casts to null, and the assertion then ends SetUp.
        page_ = dynamic_cast<CCorvaneKeyboardDevice*>(Entry(kKeyboardEntry)->GetDevice());
        ASSERT_NE(page_, nullptr);
        bar_ = page_->GetProfileBar();
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
        // A test's PercentText lives on its stack; dropping the pointer here keeps it from being
        // queried once the test has ended.
        CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
        DiscoveryTest::TearDown();
    }

    // Binds the emulated keyboard and waits for its connect sequence.
    void Connect() {
        // Marks the slot connected with the emulator's interface path, as a device arrival would,
        // before the window is told of it.
        window_->Slots()[kKeyboardCable].connected = 1;
        window_->Slots()[kKeyboardCable].devicePath = keyboard_.InterfacePath(4);
        ASSERT_EQ(window_->OnDeviceSlotAttached(kKeyboardCable), 1);
        // Short waits on the command channel keep a failing request from stalling the test.
        page_->CommandChannel().m_timeouts = tavrik::test::FastTimeouts();
        // The entry's timers would repaint the 170-key picture every 20 ms
        // while the test pumps; the connect sequence runs here instead.
        for (UINT timer : {TIMER_OPTION_FRAME, TIMER_OPTION_CONNECT, TIMER_OPTION_STATUS, TIMER_OPTION_KEEPALIVE})
            Entry(kKeyboardEntry)->KillOwnTimer(timer);
        // The connect runs on the worker and must end with the device's block copied and the
        // keyboard page current.
        ASSERT_TRUE(tavrik::test::ConnectThroughWorker(*page_));
        ASSERT_TRUE(page_->HasBlockCopy());
        ASSERT_EQ(window_->GetCurrentDevice(), page_);
        // The connect's own commands and window calls are dropped, so each test sees only what its
        // commands cause.
        keyboard_.ClearRecord();
        wnd_->calls.clear();
    }
    // The keyboard's user data folder: ProfileList.ini plus one "<profileUUID>.Json" document per
    // profile.
    fs::path Folder() { return win::ToFsPath(page_->GetUserDataFolder().str()); }
    Json::Value Index() { return ReadJson(Folder() / "ProfileList.ini"); }
    // The UUID of index entry i, which is also the stem of that profile's document file.
    std::string Id(int i) { return Index()["profilelist"][i]["profileUUID"].asString(); }
    size_t Profiles() { return Index()["profilelist"].size(); }
    // The command byte of each output report on the command interface, in the order the emulator
    // recorded them since the last ClearRecord.
    std::vector<uint8_t> Commands() {
        std::vector<uint8_t> out;
        for (const auto& r : keyboard_.Record())
            if (r.kind == win::HidP_Output && r.interfaceNumber == tavrik::devsim::kCommandInterface)
                out.push_back(r.Command());
        return out;
    }
    bool Sent(uint8_t command) {
        const auto c = Commands();
        return std::find(c.begin(), c.end(), command) != c.end();
    }
    // Gives profile i the lighting mode `mode` in its document.
    void SetDocumentMode(int i, int mode) {
        // Read, changed and written back in place, so only the lighting mode of the profile
        // differs.
        const fs::path path = Folder() / (Id(i) + ".Json");
        Json::Value document = ReadJson(path);
        document["Device"][0]["LightInfo"]["SelectItem"] = mode;
        WriteJson(path, document);
    }
    // The keyboard's own combo: every device page has a profile bar of its own.
    void Choose(int index) {
        // Selects in the combo only; the tests call ApplySelectedProfile or a bar command
        // afterwards to act on the choice.
        static_cast<CComboUI*>(bar_->FindSubControl(L"device_profile_combo"))->SelectItem1(index, false, false);
    }

    std::shared_ptr<dialogs::ScriptedFileDialogProvider> script_;
    ProfileWnd* wnd_ = nullptr;
    CCorvaneKeyboardDevice* page_ = nullptr;
    CDeviceProfileUI* bar_ = nullptr;
    // Plugged by the member initializer when the fixture is constructed, so the emulator exists
    // before SetUp creates the window.
    Emulator& keyboard_ = sim_.Plug(ProductKind::KeyboardCable);
};

// Each command gets its own list of exactly two profiles, so the confirmed counts are fixed: add
// and copy make 3, delete makes 1.
TEST_F(ProfileCommands, ListCommandsAskFirstAndCancelChangesNothing) {
    Connect();
    struct Case {
        const char* name;
        void (CMainWnd::*command)();
        const char* question;
        size_t confirmed;  // profiles after a confirmed command, starting from two
    };
    const Case cases[] = {
        {"add", &CMainWnd::OnAddProfile, "message_text_27/1", 3},
        {"copy", &CMainWnd::OnCopyProfile, "message_text_26/1", 3},
        {"delete", &CMainWnd::OnDeleteProfile, "message_text_18/1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (Profiles() < 2) bar_->NewProfile();
        // Removes the last profile until two are left, e.g. after a confirmed add the list has 3
        // and index 2 goes.
        while (Profiles() > 2) {
            Choose(int(Profiles()) - 1);
            bar_->DeleteSelectedProfile();
        }
        // The raw text is compared, so a rewrite that keeps the profile count but changes the file
        // still fails.
        const std::string before = *profile_test::ReadText(Folder() / "ProfileList.ini");
        wnd_->messages.clear();
        wnd_->answers = {0};
        (wnd_->*c.command)();
        // A cancelled command asks exactly one question and then stops.
        EXPECT_EQ(wnd_->messages, std::vector<std::string>{c.question});
        EXPECT_EQ(*profile_test::ReadText(Folder() / "ProfileList.ini"), before);
        wnd_->answers = {1};
        (wnd_->*c.command)();
        EXPECT_EQ(Profiles(), c.confirmed);
    }
}

TEST_F(ProfileCommands, ResetCancelledChangesNothingAndConfirmedReachesTheKeyboard) {
    Connect();
    // Mode 9 in the document makes a confirmed reset visible as a different mode.
    SetDocumentMode(0, 9);
    const std::string before = *profile_test::ReadText(Folder() / (Id(0) + ".Json"));
    wnd_->answers = {0};
    wnd_->OnResetProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    // A cancelled reset leaves the document byte for byte, sends no command and makes no call to
    // the other features.
    EXPECT_EQ(*profile_test::ReadText(Folder() / (Id(0) + ".Json")), before);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(wnd_->calls.empty());

    wnd_->answers = {1};
    wnd_->OnResetProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    // The confirmed reset replaces the document's lighting mode, then writes parameters and the
    // key map to the keyboard.
    EXPECT_NE(ReadJson(Folder() / (Id(0) + ".Json"))["Device"][0]["LightInfo"]["SelectItem"], 9);
    EXPECT_TRUE(Sent(CMD_WRITE_PARAMS));
    EXPECT_TRUE(Sent(CMD_WRITE_KEYMAP));
    for (const char* call : {"RestoreAudioDefaults", "ResetKeySetPage 1", "ClearAllFrames", "SetDeviceUiEnabled 01"})
        EXPECT_TRUE(wnd_->Called(call)) << call;
    // A reset clears the screen frames without opening the screen editor.
    EXPECT_FALSE(wnd_->Called("ShowScreenEditor"));
}

TEST_F(ProfileCommands, ResetWithMacrosThatDoNotFitReportsThemAndStillWritesTheKeys) {
    Connect();
    SaveMacroList(page_->GetUserDataFolder(), {{"m", "g1"}});
    {
        // The lock is held only while the emulator's memory is changed, and released before the
        // reset runs.
        auto lock = keyboard_.Lock();
        keyboard_.Memory().info[6] = 0;  // no room for a macro table
    }
    // Without a translation the report arrives as its untranslated text, so its placeholders can
    // be checked.
    CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
    wnd_->answers = {1};
    wnd_->OnResetProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    // First the reset question, then the macro report as literal text with button mode 0; no "%d"
    // is left in it, and the keys are still written.
    ASSERT_EQ(wnd_->messages.size(), 2u);
    EXPECT_EQ(wnd_->messages[0], "message_text_22/1");
    EXPECT_NE(wnd_->messages[1].find(" (text)/0"), std::string::npos);
    EXPECT_EQ(wnd_->messages[1].find("%d"), std::string::npos);
    EXPECT_TRUE(Sent(CMD_WRITE_KEYMAP));
    EXPECT_TRUE(wnd_->Called("ClearAllFrames"));
}

TEST_F(ProfileCommands, ATranslatedPercentSIsShownLiterally) {
    Connect();
    SaveMacroList(page_->GetUserDataFolder(), {{"m", "g1"}});
    {
        auto lock = keyboard_.Lock();
        keyboard_.Memory().info[6] = 0;
    }
    PercentText text;
    CResourceManager::GetInstance()->SetTextQueryInterface(&text);
    // Applying a selected profile asks no question, so the report is the only message.
    Choose(0);
    wnd_->ApplySelectedProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    ASSERT_EQ(wnd_->messages.size(), 1u);
    // The "%s" in the translation appears unchanged at the start of the message, and the count is
    // filled into the "%d".
    EXPECT_EQ(wnd_->messages[0].rfind("%s: ", 0), 0u) << wnd_->messages[0];
    EXPECT_NE(wnd_->messages[0].find(" too many (text)/0"), std::string::npos);
}

TEST_F(ProfileCommands, RenameRefusalsShowTheirMessageAndPutTheOldNameBack) {
    Connect();
    // Two profiles, the first selected, so a name can clash with the other one.
    bar_->NewProfile();
    bar_->SelectProfile(0, false);
    struct Case {
        const wchar_t* typed;
        const char* message;  // null: renamed, nothing shown
    };
    const Case cases[] = {
        {L"", "message_text_5_1/0"},   {L"PROFILE2", "message_text_5/0"},
        {L"  ", "message_text_5_2/0"}, {L"a&b", "message_text_5_3/0"},
        {L"Evening", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::ToUtf8(c.typed));
        wnd_->messages.clear();
        const std::string before = Index()["profilelist"][0]["profilename"].asString();
        // Each refused text has its own message key, with button mode 0.
        bar_->SetNameEditText(c.typed);
        wnd_->OnSaveProfileName();
        const std::string after = Index()["profilelist"][0]["profilename"].asString();
        // After a refusal the index keeps the old name and the edit box shows it again.
        if (c.message) {
            EXPECT_EQ(wnd_->messages, std::vector<std::string>{c.message});
            EXPECT_EQ(after, before);
            EXPECT_EQ(win::ToUtf8(bar_->GetNameEditText().str()), before);
        } else {
            EXPECT_TRUE(wnd_->messages.empty());
            EXPECT_EQ(after, win::ToUtf8(c.typed));
        }
    }
}

// Profile 1 gets mode 5 before the switch, so the page, the index and the keyboard's block all
// have to take the new document.
TEST_F(ProfileCommands, TheProfileSwitchWritesTheBlockTheMacrosAndTheKeyMap) {
    Connect();
    SaveMacroList(page_->GetUserDataFolder(), {{"m", "g1"}});
    bar_->NewProfile();
    SetDocumentMode(1, 5);
    Choose(1);
    wnd_->ApplySelectedProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    EXPECT_EQ(page_->GetProfileId().str(), win::FromUtf8(Id(1)));
    EXPECT_EQ(page_->GetLightSetting().mode, 5);
    EXPECT_EQ(Index()["profileselect"], 1);
    for (uint8_t command : {CMD_WRITE_PARAMS, CMD_WRITE_MACROS, CMD_WRITE_KEYMAP})
        EXPECT_TRUE(Sent(command)) << int(command);
    auto lock = keyboard_.Lock();
    // The keyboard stores the page's device code for mode 5, not the mode number itself.
    EXPECT_EQ(tavrik::devsim::ViewBlock(keyboard_.Memory(), 0).modeCode(), page_->GetModeValues()[5]);
}

TEST_F(ProfileCommands, AnAddedProfileIsSelectedAndTheKeyboardTakesIt) {
    Connect();
    SetDocumentMode(0, 9);
    wnd_->answers = {1};
    wnd_->OnAddProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    ASSERT_EQ(Profiles(), 2u);
    EXPECT_EQ(bar_->GetSelectedIndex(), 1);
    EXPECT_EQ(Index()["profileselect"], 1);
    EXPECT_EQ(page_->GetProfileId().str(), win::FromUtf8(Id(1)));
    // The default document's mode, not the one the first profile had.
    EXPECT_NE(page_->GetLightSetting().mode, 9);
    EXPECT_TRUE(Sent(CMD_WRITE_PARAMS));
}

TEST_F(ProfileCommands, AfterADeleteTheKeyboardGetsTheNewProfileAndNoDeletedFileComesBack) {
    Connect();
    bar_->NewProfile();
    // Distinct modes 4 and 6 show which profile the keyboard gets after the delete.
    SetDocumentMode(0, 4);
    SetDocumentMode(1, 6);
    Choose(1);
    wnd_->ApplySelectedProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    const std::string deleted = Id(1);
    keyboard_.ClearRecord();
    wnd_->answers = {1};
    wnd_->OnDeleteProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    EXPECT_FALSE(fs::exists(Folder() / (deleted + ".Json")));
    EXPECT_EQ(page_->GetProfileId().str(), win::FromUtf8(Id(0)));
    // With profile 1 deleted, profile 0 and its mode 4 become current and are written to block 0.
    EXPECT_EQ(page_->GetLightSetting().mode, 4);
    EXPECT_TRUE(Sent(CMD_WRITE_PARAMS));
    {
        auto lock = keyboard_.Lock();
        EXPECT_EQ(tavrik::devsim::ViewBlock(keyboard_.Memory(), 0).modeCode(), page_->GetModeValues()[4]);
    }
    // Saving afterwards must not write the deleted profile's document back.
    page_->SaveProfile();
    EXPECT_FALSE(fs::exists(Folder() / (deleted + ".Json")));
}

TEST_F(ProfileCommands, ImportTakesProfilesAndRefusesOtherFilesWithAMessage) {
    Connect();
    const fs::path folder = Folder();
    // Beside the user folder: one profile with a UUID, one document without a UUID, and one file
    // that is not valid JSON.
    Json::Value profile;
    profile["profilename"] = "theirs";
    profile["profileUUID"] = "x";
    WriteJson(folder / ".." / "Shared.json", profile);
    Json::Value notProfile;
    notProfile["profilename"] = "no id";
    WriteJson(folder / ".." / "Other.json", notProfile);
    profile_test::WriteText(folder / ".." / "Broken.json", "{");

    for (const char* file : {"Other.json", "Broken.json"}) {
        SCOPED_TRACE(file);
        const std::string before = *profile_test::ReadText(folder / "ProfileList.ini");
        wnd_->messages.clear();
        script_->Choose((folder / ".." / file).string());
        wnd_->OnImportProfile();
        // Each rejected file gives one import_erro_text message and leaves the index byte for
        // byte.
        EXPECT_EQ(wnd_->messages, std::vector<std::string>{"import_erro_text/0"});
        EXPECT_EQ(*profile_test::ReadText(folder / "ProfileList.ini"), before);
    }
    // A cancelled dialog imports nothing; the keyboard's single profile stays.
    script_->Cancel();
    wnd_->OnImportProfile();
    EXPECT_EQ(Profiles(), 1u);
    script_->Choose((folder / ".." / "Shared.json").string());
    wnd_->OnImportProfile();
    ASSERT_EQ(Profiles(), 2u);
    // The imported profile is named after its file, "Shared", not the "theirs" in the document.
    EXPECT_EQ(Index()["profilelist"][1]["profilename"], "Shared");
}

TEST_F(ProfileCommands, ExportWritesTheSelectedDocument) {
    Connect();
    const fs::path out = Folder() / ".." / "out.json";
    script_->Choose(out.string());
    wnd_->OnExportProfile();
    // The exported file holds the same JSON as profile 0's document.
    EXPECT_EQ(ReadJson(out), ReadJson(Folder() / (Id(0) + ".Json")));
}

TEST_F(ProfileCommands, KeyClicksSelectOnTheKeysTabAndPaintOnTheLightingTab) {
    Connect();
    // On tab 2 a click selects the key; once the profile file is removed a click selects nothing
    // and the old key stays.
    page_->SelectFunctionTab(2);
    wnd_->OnDeviceKeyClick(7);
    EXPECT_EQ(page_->GetSelectedKey(), 7);
    // No readable profile: no key is picked.
    fs::remove(win::ToFsPath(page_->GetProfilePath().str()));
    wnd_->OnDeviceKeyClick(9);
    EXPECT_EQ(page_->GetSelectedKey(), 7);

    // On tab 1 with mode 19, a click paints the key in the chosen red and leaves the selected key
    // as it was.
    page_->SelectFunctionTab(1);
    LightSetting light = page_->GetLightSetting();
    light.mode = 19;
    light.red = 0x42;
    page_->SetLightSetting(light);
    wnd_->OnDeviceKeyClick(9);
    EXPECT_EQ(page_->Leds().GetLed(9).r, 0x42);
    EXPECT_EQ(page_->GetSelectedKey(), 7);
}

TEST_F(ProfileCommands, WithoutADeviceTheQuestionsAreStillAskedAndNothingElseHappens) {
    // Without Connect, each of the four commands still asks once, takes a 1 and leaves the single
    // profile.
    wnd_->answers = {1, 1, 1, 1};
    wnd_->OnAddProfile();
    wnd_->OnDeleteProfile();
    wnd_->OnCopyProfile();
    wnd_->OnResetProfile();
    // The commands write the device beside the window.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    EXPECT_EQ(wnd_->messages.size(), 4u);
    EXPECT_TRUE(wnd_->Called("SetDeviceUiEnabled 01"));
    EXPECT_EQ(Profiles(), 1u);
}

TEST_F(ProfileCommands, TheToolButtonTogglesTheProfileMenu) {
    Connect();
    // The menu starts hidden, and each call flips it.
    EXPECT_FALSE(bar_->IsProfileMenuVisible());
    wnd_->ToggleProfileMenu();
    EXPECT_TRUE(bar_->IsProfileMenuVisible());
    wnd_->ToggleProfileMenu();
    EXPECT_FALSE(bar_->IsProfileMenuVisible());
}

}  // namespace
}  // namespace discoverytest
