// What a keyboard or a mouse is given, and what the user is told, as it
// connects or comes back into its receiver's reach. A device folder that
// never gave keys to a device leaves a device's own keys alone (set up on
// another computer, another account, or before this installation); once it
// gave keys, every arrival writes the saved ones. A device that drops out
// before its connect is not said to have refused anything; a device that
// refuses at every arrival is told of once until it takes a write whole, by
// its name, whichever page is shown, also when its macros never fit.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "link/device/keys_behind_mark.h"
#include "link/device_packet.h"
#include "platform/ui/resource_manager.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/shell/refused_keys_fixture.h"

namespace {

using namespace keyeditortest;

class ArrivalKeys : public RefusedKeys {
protected:
    fs::path GivenFile() { return ProfileFile().parent_path() / KeysBehindMark::kGivenFileName; }

    size_t KeyWritesSent() {
        return device_->Requests(CMD_WRITE_KEYMAP).size() + device_->Requests(CMD_WRITE_MACROS).size();
    }
};

struct Product {
    const char* name;
    ProductKind kind;
};

std::ostream& operator<<(std::ostream& out, const Product& p) { return out << p.name; }

class KeysOnArrivalOfAFreshFolder : public ArrivalKeys, public ::testing::WithParamInterface<Product> {};

// A device whose keys play macros meets a folder that never gave keys: its
// connect writes none, and the device plays what it played. Once the folder
// gave keys (here a save to the device), its connects write them, after a
// restart of the program too.
TEST_P(KeysOnArrivalOfAFreshFolder, LeavesTheDevicesOwnKeysUntilTheFolderGivesSome) {
    StartWithMacros(GetParam().kind);
    if (HasFatalFailure()) return;
    const auto [s, d] = EditedKeys();
    const fs::path folder = ProfileFile().parent_path();

    // Another installation: the device folder as a first start makes it.
    CloseWindow();
    fs::remove_all(folder);
    device_->ClearRecord();
    OpenProgram();
    if (HasFatalFailure()) return;
    EXPECT_EQ(KeyWritesSent(), 0u);
    EXPECT_EQ(DevicePlays(s), m0_);
    EXPECT_EQ(DevicePlays(d), m1_);
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_FALSE(AnyButton());
    EXPECT_FALSE(fs::exists(GivenFile()));
    if (device_->Product().receiver) {
        // Nor does a return into the receiver's reach.
        OutOfReachAndBack();
        if (HasFatalFailure()) return;
        EXPECT_EQ(KeyWritesSent(), 0u);
        EXPECT_EQ(DevicePlays(s), m0_);
    }

    // The user saves a key to the device: the folder has given keys.
    page_->SelectFunctionTab(kKeysTab);
    Pick(s, L"C");
    if (HasFatalFailure()) return;
    SaveToDevice();
    EXPECT_EQ(DevicePlays(s), (Plays{kKeyC, {}}));
    EXPECT_TRUE(fs::exists(GivenFile()));
    CloseWindow();
    device_->ClearRecord();
    OpenProgram();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(device_->Requests(CMD_WRITE_KEYMAP).empty()) << "the connect after a restart writes the keys";
    EXPECT_EQ(DevicePlays(s), (Plays{kKeyC, {}}));
    EXPECT_TRUE(wnd_->asked.empty());
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeysOnArrivalOfAFreshFolder,
                         ::testing::Values(Product{"keyboard", ProductKind::KeyboardCable},
                                           Product{"keyboard_receiver", ProductKind::KeyboardReceiver},
                                           Product{"mouse", ProductKind::MouseCable},
                                           Product{"mouse_receiver", ProductKind::MouseReceiver}),
                         [](const ::testing::TestParamInfo<Product>& info) { return info.param.name; });

class KeysOnArrival : public ArrivalKeys, public ::testing::WithParamInterface<KindPair> {};

// Pulled a quarter of a second after it was plugged in, before the connect
// its attach armed: that connect does nothing and nothing is said; the mark
// stays, and the next plug gives the device its keys.
TEST_P(KeysOnArrival, ADeviceThatDropsOutBeforeItsConnectIsNotSaidToHaveRefused) {
    const Expected expected = DeleteRefused(GetParam().cable);
    if (HasFatalFailure()) return;
    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();

    PullOut();
    if (HasFatalFailure()) return;
    PlugBackIn();
    if (HasFatalFailure()) return;
    PullOut();
    if (HasFatalFailure()) return;
    // The connect armed at the attach fires after the detach.
    Connect();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_TRUE(fs::exists(MarkFile()));

    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);
}

// A device on its receiver that refuses every key map: its refusal is said
// at the first of four returns into reach only, Save to device stays lit;
// once a write goes through whole, its next refusal is said again.
TEST_P(KeysOnArrival, ADeviceThatRefusesAtEveryReturnIntoReachIsToldOfOnce) {
    const Expected expected = DeleteRefused(GetParam().receiver);
    if (HasFatalFailure()) return;
    wnd_->asked.clear();
    for (int n = 0; n < 4; ++n) {
        OutOfReachAndBack();
        if (HasFatalFailure()) return;
    }
    ExpectLeftBehind({}, expected, RefusedOnArrival());

    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    OutOfReachAndBack();
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);

    RefuseKeyMaps();
    OutOfReachAndBack();
    if (HasFatalFailure()) return;
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{RefusedOnArrival()});
}

// The macros no longer fit the device (its table shrank) and it refuses the
// key map that goes out over them: the refusal is said all the same.
TEST_P(KeysOnArrival, AKeyMapRefusedWhileTheMacrosNeverFitIsSaid) {
    StartWithMacros(GetParam().cable);
    if (HasFatalFailure()) return;
    {
        auto lock = device_->Lock();
        device_->Memory().info[6] = 0;  // no room for a macro
    }
    RefuseKeyMaps();
    wnd_->asked.clear();
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{RefusedOnArrival()});
    EXPECT_TRUE(Enabled(L"key_butt_prosave"));
    EXPECT_TRUE(fs::exists(MarkFile()));
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeysOnArrival, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindPair>& info) { return info.param.name; });

struct Language {
    const char* name;
    const wchar_t* file;
    std::wstring said;  // what the user reads of the mouse
};

std::ostream& operator<<(std::ostream& out, const Language& l) { return out << l.name; }

class KeysOnArrivalNamed : public RefusedKeys, public ::testing::WithParamInterface<Language> {};

// The keyboard's page is shown when the mouse refuses its keys at its
// connect: the message names the mouse, as the device strip names it.
TEST_P(KeysOnArrivalNamed, ARefusalOverAnotherDevicesPageNamesTheDevice) {
    StartWithMacros(ProductKind::MouseCable);
    if (HasFatalFailure()) return;
    CCorvaneUSBDevice* const mouse = page_;

    sim_.Plug(ProductKind::KeyboardCable);
    ScanPass();
    CDeviceOptionUI* keyboardEntry = Entry(discoverytest::kKeyboardEntry);
    ASSERT_NE(keyboardEntry, nullptr);
    ASSERT_TRUE(keyboardEntry->IsShown());
    keyboardEntry->DeviceTimerProc(TIMER_OPTION_CONNECT);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(keyboardEntry));
    auto* keyboard = dynamic_cast<CCorvaneKeyboardDevice*>(keyboardEntry->GetDevice());
    ASSERT_NE(keyboard, nullptr);
    FinishArrivalWriteOf(keyboard);
    if (HasFatalFailure()) return;
    keyboard->StopLightThreads();
    keyboardEntry->SetSelected(true);
    wnd_->OnDeviceSelected();
    ASSERT_EQ(wnd_->GetCurrentDevice(), keyboard);

    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(GetParam().file));
    RefuseKeyMaps();
    wnd_->asked.clear();
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(wnd_->GetCurrentDevice(), keyboard);
    EXPECT_EQ(page_, mouse);
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{GetParam().said});
}

INSTANTIATE_TEST_SUITE_P(EnglishAndChinese, KeysOnArrivalNamed,
                         ::testing::Values(Language{"english", L"lan_en.xml", RefusedOnArrivalOf(L"Mouse")},
                                           Language{"chinese", L"lan_cn.xml",
                                                    L"鼠标：无法写入设备；按键已保存在配置中。"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return info.param.name; });

}  // namespace
