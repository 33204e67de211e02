// A key write that the device refuses, on every path that writes the keys of
// a profile to the keyboard or the mouse. Three macros: the first profile
// plays M0 on S and M1 on D (on the mouse: its second and third buttons), the
// second plays M2 on D, each saved to the device. Then the device refuses the
// next key maps while a path writes the keys: a switch to the second profile,
// a reset, the defaults, or the delete of M0. The device is left playing
// other macros or empty slots, so the user is told once, and the keys stay
// pending (Save to device and Cancel enabled) with the mark kept beside the
// profiles. Once the device answers again (plugged in again, the program
// started again, or the device back in its receiver's reach) it is given the
// macro table and the key map whole: it plays what the page and the profile
// file say, and nothing is left pending.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "link/base/key_list_entry.h"
#include "link/base/key_tables.h"
#include "link/device_packet.h"
#include "tests/shell/key_editor_fixture.h"

namespace {

using namespace keyeditortest;

enum class Path { kSwitch, kReset, kDefaults, kDeleteThenRestart, kDeleteThenBackInReach };

struct RefusedCase {
    const char* name;
    ProductKind kind;
    Path path;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class KeyWriteRefused : public MacroKeys, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // What S and D are to do once the path is taken: the page's function and
    // what the device plays.
    struct Expected {
        KeyFunction s;
        KeyFunction d;
        Plays sPlays;
        Plays dPlays;
    };

    fs::path MarkFile() { return ProfileFile().parent_path() / "KeysBehind.json"; }

    void RefuseKeyMaps() {
        device_->SetCommandHook([](Emulator&, const std::uint8_t* request, std::uint8_t* reply) {
            if (request[3] != CMD_WRITE_KEYMAP) return false;
            reply[7] = 0xFF;
            return true;
        });
    }

    // The device goes out of its receiver's reach and comes back, as the
    // entry's online checks see it.
    void OutOfReachAndBack() {
        CDeviceOptionUI* entry = DeviceEntry();
        ASSERT_NE(entry, nullptr);
        device_->SetLinked(false);
        entry->DeviceTimerProc(TIMER_OPTION_ONLINE);
        ASSERT_FALSE(entry->IsShown());
        device_->SetLinked(true);
        entry->DeviceTimerProc(TIMER_OPTION_ONLINE);
        wnd_->GetPaintManager()->KillTimer(entry);
        ASSERT_TRUE(entry->IsShown());
    }

    // The page and the profile file hold what is expected of S and D.
    void ExpectPageAndFile(const Expected& expected) {
        const auto [s, d] = EditedKeys();
        const std::vector<KeyListEntry> keys = KeyList();
        EXPECT_EQ(keys, page_->KeyEdits()->Saved());
        EXPECT_EQ(keys[size_t(s)].current.function, expected.s);
        EXPECT_EQ(keys[size_t(d)].current.function, expected.d);
        EXPECT_EQ(SavedKey(ProfileFile(), s)["Assignment"].asUInt(), PackKeyFunction(expected.s));
        EXPECT_EQ(SavedKey(ProfileFile(), d)["Assignment"].asUInt(), PackKeyFunction(expected.d));
    }
};

TEST_P(KeyWriteRefused, IsSaidAndTheDeviceTakesTheKeysWhenItAnswersAgain) {
    const RefusedCase& c = GetParam();
    Start(c.kind);
    if (HasFatalFailure()) return;
    const auto [s, d] = EditedKeys();
    const std::vector<KeyListEntry> shipped = KeyList();
    MakeMacros(3);
    if (HasFatalFailure()) return;
    SwitchTo(1);
    PlayMacro(d, 2);
    if (HasFatalFailure()) return;
    const KeyFunction dOnM2 = KeyList()[size_t(d)].current.function;
    wnd_->SaveKeyAssignments();
    const Plays m2 = DevicePlays(d);
    SwitchTo(0);
    PlayMacro(s, 0);
    PlayMacro(d, 1);
    if (HasFatalFailure()) return;
    KeyFunction dOnM1 = KeyList()[size_t(d)].current.function;
    wnd_->SaveKeyAssignments();
    ASSERT_FALSE(AnyButton());
    const Plays m0 = DevicePlays(s), m1 = DevicePlays(d);
    ASSERT_FALSE(m0.events.empty());
    ASSERT_FALSE(m1.events.empty());
    ASSERT_FALSE(m2.events.empty());
    ASSERT_NE(m0, m1);
    ASSERT_NE(m1, m2);
    ASSERT_FALSE(fs::exists(MarkFile()));

    const KeyFunction sDefault = shipped[size_t(s)].defaults.function;
    const KeyFunction dDefault = shipped[size_t(d)].defaults.function;
    const Plays sAtDefault{sDefault, {}}, dAtDefault{dDefault, {}};
    Expected expected;
    std::vector<std::wstring> questions;
    RefuseKeyMaps();
    wnd_->asked.clear();
    switch (c.path) {
        case Path::kSwitch:
            SwitchTo(1);
            expected = {sDefault, dOnM2, sAtDefault, m2};
            break;
        case Path::kReset:
            wnd_->OnResetProfile();
            questions = {L"message_text_22"};
            expected = {sDefault, dDefault, sAtDefault, dAtDefault};
            break;
        case Path::kDefaults:
            wnd_->ConfirmRestoreDefaults();
            questions = {L"message_text_22"};
            expected = {sDefault, dDefault, sAtDefault, dAtDefault};
            break;
        case Path::kDeleteThenRestart:
        case Path::kDeleteThenBackInReach:
            wnd_->SelectFunctionTab(kMacrosTab);
            SelectMacro(0);
            if (HasFatalFailure()) return;
            wnd_->asked.clear();
            wnd_->OnDeleteMacro();
            wnd_->SelectFunctionTab(kKeysTab);
            questions = {L"message_text_4", L"message_text_2"};
            // M1 is the first macro now.
            dOnM1.param1 = 0;
            expected = {sDefault, dOnM1, sAtDefault, m1};
            break;
    }

    // Told once; the page and the file have the keys, the device does not,
    // and they stay pending with the mark kept beside the profiles.
    questions.push_back(L"message_text_7");
    EXPECT_EQ(wnd_->asked, questions);
    ExpectPageAndFile(expected);
    EXPECT_FALSE(DevicePlays(s) == expected.sPlays && DevicePlays(d) == expected.dPlays)
        << "the device took the key map it was to refuse";
    EXPECT_TRUE(Enabled(L"key_butt_keycancel"));
    EXPECT_TRUE(Enabled(L"key_butt_prosave"));
    EXPECT_FALSE(wnd_->IsDeviceUiEnabled());
    EXPECT_TRUE(fs::exists(MarkFile()));

    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    switch (c.path) {
        case Path::kSwitch:
        case Path::kReset:
        case Path::kDefaults:
            UnplugAndPlugAgain();
            break;
        case Path::kDeleteThenRestart:
            CloseWindow();
            OpenProgram();
            break;
        case Path::kDeleteThenBackInReach:
            OutOfReachAndBack();
            break;
    }
    if (HasFatalFailure()) return;

    // The device plays what the page and the file say; nothing is pending.
    EXPECT_EQ(DevicePlays(s), expected.sPlays);
    EXPECT_EQ(DevicePlays(d), expected.dPlays);
    ExpectPageAndFile(expected);
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_FALSE(AnyButton());
    EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
    EXPECT_FALSE(fs::exists(MarkFile()));
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardAndMouse, KeyWriteRefused,
    ::testing::Values(
        RefusedCase{"keyboard_switch", ProductKind::KeyboardCable, Path::kSwitch},
        RefusedCase{"keyboard_reset", ProductKind::KeyboardCable, Path::kReset},
        RefusedCase{"keyboard_defaults", ProductKind::KeyboardCable, Path::kDefaults},
        RefusedCase{"keyboard_delete_then_restart", ProductKind::KeyboardCable, Path::kDeleteThenRestart},
        RefusedCase{"keyboard_delete_then_back_in_reach", ProductKind::KeyboardReceiver, Path::kDeleteThenBackInReach},
        RefusedCase{"mouse_switch", ProductKind::MouseCable, Path::kSwitch},
        RefusedCase{"mouse_reset", ProductKind::MouseCable, Path::kReset},
        RefusedCase{"mouse_defaults", ProductKind::MouseCable, Path::kDefaults},
        RefusedCase{"mouse_delete_then_restart", ProductKind::MouseCable, Path::kDeleteThenRestart},
        RefusedCase{"mouse_delete_then_back_in_reach", ProductKind::MouseReceiver, Path::kDeleteThenBackInReach}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
