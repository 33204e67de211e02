// The settings window with its update rows, the about window, the version
// list, the installed version, the firmware updaters' rule and the skin
// observer, on a headless display with the built skin folder.

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "link/data_folders.h"
#include "link/base/product_ids.h"
#include "platform/os/clock.h"
#include "platform/files/folders.h"
#include "platform/os/handle.h"
#include "platform/os/registry.h"
#include "shell/main/about_wnd.h"
#include "shell/main/firmware_update.h"
#include "shell/main/installed_version.h"
#include "shell/main/set_wnd.h"
#include "shell/controls/skin_observer.h"
#include "shell/controls/update_info_list_item_ui.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tests/support/temp_home.h"

namespace mainwndtest {
namespace {

namespace fs = std::filesystem;

// Runs an action inside the next modal loop of a secondary window.
constexpr UINT kRunAction = 0x8F01;

// A main window whose settings and about windows are the real ones; an action
// posted before they open runs inside their modal loop.
class WindowsMainWnd : public RecordingMainWnd {
public:
    // Set by a test before it opens a modal window. HandleCustomMessage moves it out and runs it
    // when kRunAction arrives, so the action runs inside that window's modal loop and runs at most
    // once per assignment.
    std::function<void()> action;
    // When set, BuildVersionList leaves these versions (by row) instead.
    std::vector<int> versions;
    // Only WM_LANGUAGE_CHANGED is recorded, with its wParam, so a test can see which language
    // index the settings window sent to its owner.
    std::vector<std::pair<UINT, WPARAM>> received;

    // Calls CMainWnd's own ShowSettingsWindow by qualified name, so the real settings window
    // opens. The tests rely on it returning only after that window's modal loop has ended.
    void ShowSettingsWindow(bool centred) override { CMainWnd::ShowSettingsWindow(centred); }
    void BuildVersionList() override {
        // The real list is built first; the loop then overwrites only `version`, and only up to
        // the shorter of the two lengths. For example, {0, 0x0203, 0, 100} sets the first four
        // rows' versions.
        CMainWnd::BuildVersionList();
        for (size_t i = 0; i < versions.size() && i < m_versionList.size(); ++i) m_versionList[i].version = versions[i];
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        if (uMsg == kRunAction) {
            // Marking the message handled keeps kRunAction from reaching RecordingMainWnd's
            // handling.
            bHandled = TRUE;
            // Moving the action into a local leaves the member empty before it runs, so a second
            // kRunAction, or one posted from inside the action, finds nothing to run.
            if (auto run = std::move(action)) run();
            return 0;
        }
        // Recorded and then still passed on to RecordingMainWnd, so the window goes on reacting to
        // the language change as usual.
        if (uMsg == WM_LANGUAGE_CHANGED) received.emplace_back(uMsg, wParam);
        return RecordingMainWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
    // The tests expect this to read null once the settings window has closed, and a handle while
    // it is open.
    HWND SettingsHandle() const { return m_hSettingsWnd; }
    HWND AboutHandle() const { return m_hAboutWnd; }
};

template <typename W>
W* WindowOf(HWND hwnd) {
    // dynamic_cast gives null when the handle's window is not a W, and the tests assert against
    // that null.
    return dynamic_cast<W*>(CWindowWnd::FromHandle(hwnd));
}

class SecondaryWindows : public MainWndTest {
protected:
    void SetUp() override {
        MainWndTest::SetUp();
        // The English language file is loaded before the main window opens, so the texts that
        // tests compare against English strings are in English from the start.
        CResourceManager::GetInstance()->LoadLanguage(L"lan_en.xml");
        main_ = new WindowsMainWnd;
        OpenMainWindow(main_);
    }

    // Runs `inside` in the settings window's modal loop (after its first
    // paint), then closes it with WM_CLOSE.
    void WithSettingsWindow(bool centred, const std::function<void(CSetWnd&)>& inside) {
        // The lambda captures `ran` and `inside` by reference. That is only valid because
        // ShowSettingsWindow below does not return until the modal loop, and with it the action,
        // has finished.
        bool ran = false;
        main_->action = [&] {
            CSetWnd* set = WindowOf<CSetWnd>(main_->SettingsHandle());
            ASSERT_NE(set, nullptr);
            // Invalidating and painting gives the settings window its first full paint before
            // `inside` inspects its controls.
            set->GetPaintManager()->Invalidate();
            set->GetPaintManager()->Paint();
            inside(*set);
            ran = true;
            // WM_CLOSE is posted only if the window still exists, since `inside` may already have
            // closed it. Posting rather than sending lets the action return before the window is
            // destroyed.
            if (win::IsWindow(main_->SettingsHandle())) win::PostMessageW(main_->SettingsHandle(), win::WM_CLOSE, 0, 0);
        };
        // The action is posted to the main window before the settings window opens, so it waits in
        // the queue. The settings window's modal loop dispatches it once it starts pumping.
        win::PostMessageW(main_->GetHWND(), kRunAction, 0, 0);
        main_->ShowSettingsWindow(centred);
        // `ran` shows that the action ran inside the loop. The null handle afterwards shows that
        // the window closed and the main window forgot it.
        EXPECT_TRUE(ran);
        EXPECT_EQ(main_->SettingsHandle(), nullptr);
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    WindowsMainWnd* main_ = nullptr;
};

// --- Firmware updaters and the installed version ---------------------------

TEST(FirmwareUpdaters, WhichUpdaterAProductAndVersionNeed) {
    struct Case {
        int productId;
        int version;
        FirmwareUpdater expected;
    };
    // Cable keyboard at 0x202 needs the keyboard updater and at 0x203 none. Receiver at 0x103
    // needs the receiver updater and at 0x104 none. A version of -1 must count as below, so the
    // comparison is signed. The mouse products, the pad and product 0 need none.
    const Case cases[] = {
        {kPidKeyboardCable, 0x202, FirmwareUpdater::Keyboard},
        {kPidKeyboardCable, 0x203, FirmwareUpdater::None},
        {kPidKeyboardCable, 0x103, FirmwareUpdater::Keyboard},  // below both: the keyboard's rule comes first
        {kPidKeyboardCable, -1, FirmwareUpdater::Keyboard},     // signed comparison
        {kPidKeyboardReceiver, 0x103, FirmwareUpdater::Receiver},
        {kPidKeyboardReceiver, 0x104, FirmwareUpdater::None},
        {kPidKeyboardReceiver, 0x202, FirmwareUpdater::None},
        {kPidMouseCable, 0x001, FirmwareUpdater::None},
        {kPidMouseReceiver, 0x001, FirmwareUpdater::None},
        {kPidMousePad, 0, FirmwareUpdater::None},
        {0, 0, FirmwareUpdater::None},
    };
    for (const Case& c : cases) {
        // Product and version are traced in hex so a failing case names itself in the form the
        // table uses.
        SCOPED_TRACE(testing::Message() << std::hex << c.productId << " " << c.version);
        EXPECT_EQ(FirmwareUpdaterFor(c.productId, c.version), c.expected);
    }
    // Only the ends of the paths are checked, leaving the folder they start from free. No updater
    // gives an empty path.
    EXPECT_TRUE(FirmwareUpdaterPath(FirmwareUpdater::Keyboard).ends_with(L"Update\\tavrik-keyboard-updater"));
    EXPECT_TRUE(FirmwareUpdaterPath(FirmwareUpdater::Receiver).ends_with(L"Update\\tavrik-receiver-updater"));
    EXPECT_TRUE(FirmwareUpdaterPath(FirmwareUpdater::None).empty());
}

TEST(InstalledVersion, TheTextWithoutItsDotsAsANumber) {
    // The dots are dropped and the digits joined: "1.0.2" gives 102 and "2.10" gives 210. Parsing
    // stops at a letter, so "3.x" gives 3. Text that starts with a letter or a sign, text too
    // large for an int, empty text and dots alone all give 0.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"1.0.2", 102}, {L"2.10", 210},      {L"", 0},    {L"v1.2", 0}, {L"3.x", 3},
        {L"-5", 0},      {L"99999999999", 0}, {L"...", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseInstalledVersion(text), expected) << "\"" << text << "\"";
}

void SetDisplayVersion(const wchar_t* text) {
    const std::wstring key = std::wstring(kUninstallKeyPrefix) + kProductString;
    win::HKEY handle = nullptr;
    // The product's uninstall key is created under the current user if it is missing, so the first
    // call works on an empty store.
    ASSERT_EQ(win::RegCreateKeyExW(win::HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr,
                                   &handle, nullptr),
              win::ERROR_SUCCESS);
    const std::wstring value = text;
    // The byte count includes the terminating null, as REG_SZ data carries it.
    win::RegSetValueExW(handle, L"DisplayVersion", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                        static_cast<win::DWORD>((value.size() + 1) * sizeof(wchar_t)));
    win::RegCloseKey(handle);
}

TEST(InstalledVersion, ReadFromTheRegistryStore) {
    // No DisplayVersion has been written yet in this test, and a missing value reads as 0.
    EXPECT_EQ(GetInstalledVersion(), 0);  // missing
    SetDisplayVersion(L"2.10");
    EXPECT_EQ(GetInstalledVersion(), 210);
    SetDisplayVersion(L"");
    // An empty DisplayVersion reads as 0, the same as a missing one.
    EXPECT_EQ(GetInstalledVersion(), 0);
}

// --- The skin observer ------------------------------------------------------

class OrderReceiver : public SkinReceiver {
public:
    OrderReceiver(std::vector<int>& log, int id) : log_(log), id_(id) {}
    int Receive(SkinChangedParam param) override {
        // Each call logs this receiver's id, so the log gives the order in which the observer
        // called its receivers; the parameter is kept for checking what arrived.
        log_.push_back(id_);
        last = param;
        return 1;
    }
    SkinChangedParam last;

private:
    std::vector<int>& log_;
    int id_;
};

TEST(SkinObserverTest, ReceiversAreCalledInTheOrderTheyWereAdded) {
    SkinObserver observer;
    std::vector<int> log;
    OrderReceiver second(log, 2), first(log, 1), third(log, 3);
    // A null receiver is added first to show that the observer takes it and still broadcasts to
    // the others.
    observer.AddReceiver(nullptr);
    // Receivers are added as 2, 1, 3, unlike their ids and their declaration order, so a log of
    // {2, 1, 3} can only come from the order of adding.
    observer.AddReceiverOf(&second);
    observer.AddReceiverOf(&first);
    observer.AddReceiverOf(&third);
    SkinChangedParam param;
    param.isColor = true;
    param.color = 0xFF112233;
    // BroadcastCopy is expected to return 0 even though every receiver returns 1.
    EXPECT_EQ(observer.BroadcastCopy(param), 0);
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(first.last.color, 0xFF112233u);
    // One receiver is removed through the observer and one removes itself, which leaves only
    // receiver 2 for the next broadcast.
    observer.RemoveReceiver(&first);
    third.RemoveObserver();
    log.clear();
    observer.Broadcast(param);
    EXPECT_EQ(log, (std::vector<int>{2}));
    // GetSkinObserver hands out the same observer on every call, which the window tests below
    // broadcast through.
    EXPECT_EQ(GetSkinObserver(), GetSkinObserver());
}

TEST_F(SecondaryWindows, TheMainWindowTakesABroadcastBackground) {
    CControlUI* root = Find(L"root");
    ASSERT_NE(root, nullptr);
    SkinChangedParam colour;
    colour.isColor = true;
    colour.color = 0xFF204060;
    // A colour broadcast sets the root's background colour and clears any background image.
    GetSkinObserver()->BroadcastCopy(colour);
    EXPECT_EQ(root->GetBkColor(), 0xFF204060u);
    EXPECT_STREQ(root->GetBkImage(), L"");
    SkinChangedParam picture;
    picture.image = L"skin/background_dusk.png";
    // A picture broadcast does the reverse: the colour goes back to 0 and the image path is set.
    GetSkinObserver()->BroadcastCopy(picture);
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_STREQ(root->GetBkImage(), L"skin/background_dusk.png");
}

// The pictures whose surfaces were destroyed, by their number.
std::vector<int>& FreedPictures() {
    // A function-local static, so the capture-less destroy callback below can reach it. It
    // outlives each test, which is why the test clears it first.
    static std::vector<int> freed;
    return freed;
}

// Each background picture the user tries is freed, with the copies made of
// it, once another picture or a colour replaces it: however many are tried,
// the window keeps the one it shows.
TEST_F(SecondaryWindows, EachBackgroundPictureTriedIsFreedOnceReplaced) {
    tavrik::test::TempDir dir("tavrik-backgrounds");
    CPaintManagerUI& pm = *main_->GetPaintManager();
    std::vector<std::wstring> pictures;
    for (int i = 0; i < 4; ++i) {
        // Four 320×200 pictures, each painted a different colour, are written as PNG files to the
        // temporary folder; their paths go into the skin parameter as wide strings.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 200);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0.2 * i, 0.5, 0.9 - 0.2 * i);
        cairo_paint(cr);
        cairo_destroy(cr);
        const fs::path path = dir.Path() / ("mine" + std::to_string(i) + ".png");
        ASSERT_EQ(cairo_surface_write_to_png(s, path.string().c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        pictures.push_back(win::FromUtf8(path.string()));
    }
    // cairo identifies user data by the key's address, so the key is static and keeps one address
    // while surfaces carry data under it.
    static const cairo_user_data_key_t kWatch{};
    FreedPictures().clear();
    std::vector<int> expectFreed;
    // Every picture in turn, then a colour.
    for (size_t i = 0; i <= pictures.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "choice " << i);
        SkinChangedParam param;
        // The index runs one past the last picture; that last turn broadcasts a colour instead,
        // which must free the final picture too.
        param.isColor = i == pictures.size();
        param.color = 0xFF102030;
        // param.image points into `pictures`, which lives for the whole test and so outlives the
        // broadcast.
        if (!param.isColor) param.image = pictures[i].c_str();
        GetSkinObserver()->BroadcastCopy(param);
        // Painting after the broadcast makes the window load the newly chosen picture before the
        // cache is checked.
        pm.Invalidate();
        pm.Paint();
        // After choice i, picture i-1 must have been freed. At choice 2, for example, the expected
        // list is {0, 1}. Only shown pictures get a watch, so only they can appear.
        if (i > 0) expectFreed.push_back(static_cast<int>(i) - 1);
        EXPECT_EQ(FreedPictures(), expectFreed);
        for (size_t j = 0; j < pictures.size(); ++j)
            EXPECT_EQ(pm.HasImage(pictures[j].c_str()), j == i) << "picture " << j;
        if (param.isColor) break;
        const TImageInfo* shown = pm.GetImage(pictures[i].c_str());
        ASSERT_TRUE(shown != nullptr && shown->surface != nullptr);
        // The shown surface is tagged with its number on the heap. cairo calls the destroy
        // function when the surface is freed, and that function records the number and deletes the
        // int.
        cairo_surface_set_user_data(shown->surface, &kWatch, new int(static_cast<int>(i)), [](void* n) {
            FreedPictures().push_back(*static_cast<int*>(n));
            delete static_cast<int*>(n);
        });
    }
}

// --- The update row ---------------------------------------------------------

class UpdateRow : public SecondaryWindows {
protected:
    CUpdateInfoListItemUI* Build(const wchar_t* xml = CSetWnd::kRowSkin) {
        CDialogBuilder builder;
        // row_ takes the parsed control, deleting any row from an earlier Build. The cast returns
        // null when the skin's root is not an update row.
        CControlUI* built = builder.Create(xml, nullptr, nullptr, nullptr);
        row_.reset(built);
        return dynamic_cast<CUpdateInfoListItemUI*>(built);
    }
    // The row is taken to be a container, as an update row must be for its children to be found by
    // name.
    CControlUI* Child(const wchar_t* name) { return static_cast<CContainerUI*>(row_.get())->FindSubControl(name); }
    CCheckBoxUI* Check() { return static_cast<CCheckBoxUI*>(Child(L"check_name_select")); }

    std::unique_ptr<CControlUI> row_;
};

TEST_F(UpdateRow, EachStateShowsItsStatusProgressMarkAndCheckBox) {
    struct Case {
        int state;
        const wchar_t* statusText;  // English text of the status key
        bool progress, done, checkEnabled;
        DWORD text, selected, disabled;
    };
    constexpr DWORD W = 0xFFFFFFFF, G = 0xFF666666, B = 0xFF0099FF, D = 0xFF0078C8;
    const Case cases[] = {
        {1, L"Update available", false, false, true, B, B, D},
        {2, L"Update available", false, false, true, B, B, D},
        {3, L"Waiting to download", false, false, false, B, B, D},
        {4, L"Downloading", true, false, false, B, B, D},
        {5, L"Downloaded", false, true, false, B, B, D},
        {6, L"Updating", true, false, false, B, B, D},
        {7, L"Up to date", false, false, false, W, W, G},
        {8, L"The update could not be started.", false, false, true, B, B, D},
        {0, L"Not checked", false, false, false, W, W, G},
    };
    CUpdateInfoListItemUI* row = Build();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetState(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Progress is set to 45 before each state, yet every case expects "0%". Each case's state
        // differs from the one before, so moving to a new state resets the shown progress.
        row->SetProgress(45);
        row->SetState(c.state);
        EXPECT_EQ(row->GetState(), c.state);
        EXPECT_EQ(Child(L"update_status_text")->GetText(), CDuiString(c.statusText));
        EXPECT_EQ(Child(L"update_status_ing")->IsVisible(), c.progress);
        EXPECT_EQ(Child(L"update_progress_value")->IsVisible(), c.progress);
        EXPECT_EQ(Child(L"update_status_ok")->IsVisible(), c.done);
        EXPECT_EQ(Check()->IsEnabled(), c.checkEnabled);
        EXPECT_EQ(Check()->GetTextColor(), c.text);
        EXPECT_EQ(Check()->GetSelectedTextColor(), c.selected);
        EXPECT_EQ(Check()->GetDisabledTextColor(), c.disabled);
        EXPECT_EQ(Child(L"update_progress_value")->GetText(), CDuiString(L"0%"));
    }
    // Outside the table: stored, nothing shown changes.
    row->SetState(12);
    EXPECT_EQ(row->GetState(), 12);
    EXPECT_EQ(Child(L"update_status_text")->GetText(), CDuiString(L"Not checked"));
}

TEST_F(UpdateRow, TheSameStateTwiceDoesTheWorkOnce) {
    CUpdateInfoListItemUI* row = Build();
    ASSERT_NE(row, nullptr);
    // Setting state 7 first disables the check box, as the table shows; the enabling and the 45%
    // come after it.
    row->SetState(7);
    row->SetCheckEnabled(true);
    row->SetProgress(45);
    // Repeating state 7 must not redo the state's work, so the enabled check box and the 45%
    // survive.
    row->SetState(7);
    EXPECT_TRUE(Check()->IsEnabled());
    EXPECT_EQ(Child(L"update_progress_value")->GetText(), CDuiString(L"45%"));
    EXPECT_EQ(row->GetProgress(), 45);
}

TEST_F(UpdateRow, NamesVersionsAndTheCheckBox) {
    CUpdateInfoListItemUI* row = Build();
    ASSERT_NE(row, nullptr);
    row->SetName(L"KB");
    row->SetOldVersion(L"V0203");
    EXPECT_EQ(Check()->GetText(), CDuiString(L"KB"));
    EXPECT_EQ(Child(L"OldRev")->GetText(), CDuiString(L"V0203"));
    // An empty new version hides the new-version label; a non-empty one shows it and is stored.
    row->SetNewVersion(L"");
    EXPECT_FALSE(Child(L"updateRev")->IsVisible());
    row->SetNewVersion(L"V0204");
    EXPECT_TRUE(Child(L"updateRev")->IsVisible());
    EXPECT_EQ(row->GetNewVersion(), CDuiString(L"V0204"));
    EXPECT_FALSE(row->IsChecked());
    row->SetChecked(true);
    EXPECT_TRUE(row->IsChecked());
}

TEST_F(UpdateRow, ARowSkinWithoutTheDoneMarkStillTakesEveryState) {
    // This skin has no done mark, progress mark or new-version label, and every state from 1 to 8
    // must still be taken.
    CUpdateInfoListItemUI* row = Build(
        L"<UpdateInfoListItem><CheckBox name=\"check_name_select\"/>"
        L"<Label name=\"update_status_text\"/><Label name=\"update_progress_value\"/></UpdateInfoListItem>");
    ASSERT_NE(row, nullptr);
    for (int state = 1; state <= 8; ++state) {
        row->SetState(state);
        EXPECT_EQ(row->GetState(), state);
    }
    EXPECT_EQ(Child(L"update_progress_value")->GetText(), CDuiString(L"0%"));
    row->SetNewVersion(L"V1");  // no "updateRev": nothing happens
    // Without a new-version label the version is not stored either, so an empty string reads back.
    EXPECT_EQ(row->GetNewVersion(), CDuiString());
    // A skin with no children at all.
    CUpdateInfoListItemUI* bare = Build(L"<UpdateInfoListItem/>");
    ASSERT_NE(bare, nullptr);
    bare->SetState(4);
    bare->SetChecked(true);
    // With no check box to hold it, the row reads as unchecked after SetChecked(true).
    EXPECT_FALSE(bare->IsChecked());
}

// --- The settings window ----------------------------------------------------

TEST_F(SecondaryWindows, TheFirstOpeningWritesTheDateAndLaterOpeningsKeepIt) {
    const fs::path file = win::ToFsPath(std::wstring(GetUserDataPath().GetData()) + L"updatetime.config");
    // The file is removed so that the first opening finds no stored date.
    fs::remove(file);
    win::SYSTEMTIME now;
    win::GetLocalTime(&now);
    // Today is built without zero padding, year-month-day, matching how the window writes the
    // date.
    const std::wstring today =
        std::to_wstring(now.wYear) + L"-" + std::to_wstring(now.wMonth) + L"-" + std::to_wstring(now.wDay);
    WithSettingsWindow(false, [&](CSetWnd& set) { EXPECT_EQ(set.GetLastCheckDate(), today); });
    const std::string written = ReadFile(file);
    EXPECT_NE(written.find("\"updatelasttime\""), std::string::npos) << written;
    EXPECT_NE(written.find(win::ToUtf8(today)), std::string::npos) << written;

    // A stored date from another day must be shown by the next opening and left in the file
    // unchanged.
    std::ofstream(file) << R"({"updatelasttime":{"value":"2024-5-7"}})";
    WithSettingsWindow(true, [&](CSetWnd& set) { EXPECT_EQ(set.GetLastCheckDate(), L"2024-5-7"); });
    EXPECT_NE(ReadFile(file).find("2024-5-7"), std::string::npos);
}

TEST_F(SecondaryWindows, AKeyboardAt0203AndTheProgramGiveTwoRows) {
    // Rows: mouse, keyboard, receiver, program.
    main_->versions = {0, 0x0203, 0, 100};
    WithSettingsWindow(false, [&](CSetWnd& set) {
        // Of the four rows only the keyboard, at 0x0203, and the program give update rows; the
        // zero rows give none.
        ASSERT_EQ(set.GetRowCount(), 2);
        const std::vector<UpdateEntry>& entries = set.GetUpdateEntries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].Name, L"KB");
        EXPECT_EQ(entries[0].OldVersion, L"V0203");
        EXPECT_EQ(entries[1].Name, L"AP");
        EXPECT_EQ(entries[1].OldVersion, VersionTable[kVersionCount - 1].versionText);
        for (int i = 0; i < 2; ++i) {
            CUpdateInfoListItemUI* row = set.GetRow(i);
            ASSERT_NE(row, nullptr);
            // Both rows are in state 7, "Up to date", with their check boxes disabled as the state
            // table says.
            EXPECT_EQ(row->GetState(), 7);
            EXPECT_EQ(row->GetFixedHeight(), 50);
            auto* check = static_cast<CContainerUI*>(row)->FindSubControl(L"check_name_select");
            ASSERT_NE(check, nullptr);
            EXPECT_FALSE(check->IsEnabled());
            EXPECT_EQ(check->GetText(), CDuiString(entries[static_cast<size_t>(i)].Name.c_str()));
        }
        // Placed beside the main window's right edge, 60 below its top.
        const RECT mainRect = main_->GetWindowRect();
        const RECT setRect = set.GetWindowRect();
        EXPECT_EQ(setRect.right - setRect.left, CSetWnd::kWidth);
        // The window's right edge sits 30 inside the main window's right edge.
        EXPECT_EQ(setRect.left, mainRect.right - CSetWnd::kWidth - 30);
        EXPECT_EQ(setRect.top, mainRect.top + 60);
    });
}

TEST_F(SecondaryWindows, TheSecondLanguageIsSentToTheOwner) {
    WithSettingsWindow(true, [&](CSetWnd& set) {
        auto* combo = static_cast<CComboUI*>(set.GetPaintManager()->FindControl(L"Language_combox_info"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->GetCount(), 2);
        // Selecting the second item with notification makes the settings window store index 1 and
        // send it to its owner.
        combo->SelectItem(1, false, true);
        EXPECT_EQ(set.GetLanguageIndex(), 1);
    });
    // The change is expected to reach the owner exactly once, with wParam 1.
    ASSERT_EQ(main_->received.size(), 1u);
    EXPECT_EQ(main_->received[0], std::make_pair(static_cast<UINT>(WM_LANGUAGE_CHANGED), WPARAM{1}));
}

TEST_F(SecondaryWindows, ASystemCloseEndsOnlyTheSettingsWindow) {
    bool quit = false;
    main_->action = [&] {
        HWND set = main_->SettingsHandle();
        ASSERT_NE(set, nullptr);
        // Sent rather than posted, so the settings window is already destroyed when SendMessageW
        // returns.
        win::SendMessageW(set, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
        EXPECT_FALSE(win::IsWindow(set));
    };
    win::PostMessageW(main_->GetHWND(), kRunAction, 0, 0);
    main_->ShowSettingsWindow(true);
    win::MSG msg;
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) quit = quit || msg.message == win::WM_QUIT;
    EXPECT_FALSE(quit);
    EXPECT_TRUE(win::IsWindow(main_->GetHWND()));
    EXPECT_EQ(main_->SettingsHandle(), nullptr);
}

TEST_F(SecondaryWindows, ASecondSettingsRequestWhileOneIsOpenIsIgnored) {
    WithSettingsWindow(true, [&](CSetWnd& set) {
        // The settings window is still open, so this call returns without opening another, and the
        // handle stays the same.
        main_->ShowSettingsWindow(true);  // returns at once
        EXPECT_EQ(main_->SettingsHandle(), set.GetHWND());
    });
}

TEST_F(SecondaryWindows, ALanguageChoiceIsStoredWhenTheKeyIsMissing) {
    // The store is removed so the language key is missing when the choice is saved.
    const std::filesystem::path store = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tavrik";
    std::filesystem::remove_all(store);
    main_->SaveLanguageIndex(2052);
    // The saved value 2052 reads back as language index 1.
    EXPECT_EQ(main_->LoadLanguageIndex(), 1);
    // The windows of later tests start in the first language again.
    std::filesystem::remove_all(store);
}

// A modal window is never minimised, from its skin's button or by command:
// out of sight it would leave its disabled owner looking frozen.
TEST_F(SecondaryWindows, TheModalWindowsHaveNoMinimiseAndStayOnAMinimiseCommand) {
    struct ModalWindow {
        const char* name;
        std::function<void()> show;
        std::function<HWND()> handle;
    };
    // Each window type pairs a way to open the window with a way to read its handle, so one action
    // can check both windows.
    const std::vector<ModalWindow> windows = {
        {"settings", [&] { main_->ShowSettingsWindow(true); }, [&] { return main_->SettingsHandle(); }},
        {"about", [&] { main_->ShowAboutWindow(); }, [&] { return main_->AboutHandle(); }},
    };
    for (const ModalWindow& modal : windows) {
        SCOPED_TRACE(modal.name);
        const auto& handle = modal.handle;
        bool ran = false;
        main_->action = [&] {
            const HWND shown = handle();
            auto* window = dynamic_cast<WindowImplBase*>(CWindowWnd::FromHandle(shown));
            ASSERT_NE(window, nullptr);
            CControlUI* minimise = window->GetPaintManager()->FindControl(L"minbtn");
            ASSERT_NE(minimise, nullptr);
            EXPECT_FALSE(minimise->IsVisible());
            // A minimise command must leave the window visible and not iconic while its owner
            // stays disabled.
            win::SendMessageW(shown, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
            EXPECT_TRUE(window->IsVisible());
            EXPECT_FALSE(window->IsIconic());
            EXPECT_FALSE(main_->IsEnabled()) << "the owner waits for the modal window";
            ran = true;
            win::PostMessageW(shown, win::WM_CLOSE, 0, 0);
        };
        win::PostMessageW(main_->GetHWND(), kRunAction, 0, 0);
        modal.show();
        EXPECT_TRUE(ran);
        // Once the modal window has closed, its owner is enabled again.
        EXPECT_TRUE(main_->IsEnabled());
    }
}

// --- The about window -------------------------------------------------------

TEST_F(SecondaryWindows, TheAboutVersionLineIsTheTranslatedKeyAndTheVersion) {
    bool ran = false;
    main_->action = [&] {
        CAboutWnd* about = WindowOf<CAboutWnd>(main_->AboutHandle());
        ASSERT_NE(about, nullptr);
        CControlUI* line = about->GetPaintManager()->FindControl(L"software_ver_label");
        ASSERT_NE(line, nullptr);
        // The version the program is built as, the one the status bar shows.
        const std::wstring version = VersionTable[kVersionCount - 1].versionText;
        EXPECT_EQ(line->GetText().str(), L"Software version: " + version);
        EXPECT_EQ(CResourceManager::GetInstance()->GetText(L"version_text").str(), L"Version " + version);
        // A language chosen while the window is open builds the line again.
        main_->SetLanguage(1);
        EXPECT_EQ(line->GetText().str(), L"软件版本：" + version);
        main_->SetLanguage(0);
        EXPECT_EQ(line->GetText().str(), L"Software version: " + version);
        const HWND first = main_->AboutHandle();
        // The about window is open, so this call returns at once and the handle stays the same.
        main_->ShowAboutWindow();  // a second request returns at once
        EXPECT_EQ(main_->AboutHandle(), first);
        ran = true;
        win::PostMessageW(first, win::WM_CLOSE, 0, 0);
    };
    win::PostMessageW(main_->GetHWND(), kRunAction, 0, 0);
    main_->ShowAboutWindow();
    EXPECT_TRUE(ran);
    EXPECT_EQ(main_->AboutHandle(), nullptr);
}

}  // namespace
}  // namespace mainwndtest
