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
// file say, and nothing is left pending. So does a device that missed its
// keys when another device of its kind took them in between, and a device
// that refuses them again as it connects leaves Save to device to retry.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "link/base/key_list_entry.h"
#include "link/base/key_tables.h"
#include "link/device_packet.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/shell/refused_keys_fixture.h"

namespace {

using namespace keyeditortest;

enum class Path { kSwitch, kReset, kDefaults, kDeleteThenRestart, kDeleteThenBackInReach };

struct RefusedCase {
    const char* name;
    ProductKind kind;
    Path path;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class KeyWriteRefused : public RefusedKeys, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(KeyWriteRefused, IsSaidAndTheDeviceTakesTheKeysWhenItAnswersAgain) {
    const RefusedCase& c = GetParam();
    StartWithMacros(c.kind);
    if (HasFatalFailure()) return;

    Expected expected;
    std::vector<std::wstring> questions;
    RefuseKeyMaps();
    wnd_->asked.clear();
    switch (c.path) {
        case Path::kSwitch:
            SwitchTo(1);
            expected = {sDefault_, dOnM2_, {sDefault_, {}}, m2_};
            break;
        case Path::kReset:
            wnd_->OnResetProfile();
            FinishCommands();
            questions = {L"message_text_22"};
            expected = {sDefault_, dDefault_, {sDefault_, {}}, {dDefault_, {}}};
            break;
        case Path::kDefaults:
            wnd_->ConfirmRestoreDefaults();
            FinishCommands();
            questions = {L"message_text_22"};
            expected = {sDefault_, dDefault_, {sDefault_, {}}, {dDefault_, {}}};
            break;
        case Path::kDeleteThenRestart:
        case Path::kDeleteThenBackInReach:
            expected = DeleteM0();
            questions = {L"message_text_4", L"message_text_2"};
            break;
    }

    // Told once; the page and the file have the keys, the device does not,
    // and they stay pending with the mark kept beside the profiles.
    ExpectLeftBehind(questions, expected);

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
    ExpectRepaired(expected);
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

class KeyRepair : public RefusedKeys, public ::testing::WithParamInterface<KindPair> {};

// Device A refuses the keys of a macro delete; another device of its kind, B,
// is plugged in and given the keys (the mark of the folder they share goes
// with it); when A is back it is given them as well.
TEST_P(KeyRepair, ADeviceThatMissedItsKeysGetsThemAfterAnotherOfItsKindTookThem) {
    const Expected expected = DeleteRefused(GetParam().cable);
    if (HasFatalFailure()) return;
    Emulator& a = *device_;
    a.SetCommandHook(nullptr);

    a.Unplug();
    ScanPass();
    ASSERT_FALSE(page_->CommandChannel().IsOpen());
    Emulator& b = sim_.Plug(GetParam().cable);
    device_ = &b;
    ScanPass();
    CDeviceOptionUI* entry = page_->GetDeviceOption();
    ASSERT_NE(entry, nullptr);
    wnd_->asked.clear();
    entry->DeviceTimerProc(TIMER_OPTION_CONNECT);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry));
    FinishArrivalWrite();
    if (HasFatalFailure()) return;
    StopLights();
    ExpectRepaired(expected);

    b.Unplug();
    ScanPass();
    ASSERT_FALSE(page_->CommandChannel().IsOpen());
    device_ = &a;
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);
}

// The same through the receiver: A refuses, goes out of reach, B is plugged
// in by its cable, given the keys and unplugged; the page goes back to the
// receiver, and A is given the keys as it comes back in reach.
TEST_P(KeyRepair, ADeviceOutOfReachGetsItsKeysBackInReachAfterAnotherOfItsKindTookThem) {
    const Expected expected = DeleteRefused(GetParam().receiver);
    if (HasFatalFailure()) return;
    Emulator& a = *device_;
    a.SetCommandHook(nullptr);
    OutOfReach();
    if (HasFatalFailure()) return;

    Emulator& b = sim_.Plug(GetParam().cable);
    ScanPass();
    CCorvaneUSBDevice* cablePage = wnd_->GetCurrentDevice();
    ASSERT_NE(cablePage, nullptr);
    CDeviceOptionUI* cableEntry = cablePage->GetDeviceOption();
    ASSERT_NE(cableEntry, nullptr);
    wnd_->asked.clear();
    // The switch to the cable polled the status on the page's worker: the
    // connect goes once that is over, as the entry's timer would see it.
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(cableEntry));
    cableEntry->DeviceTimerProc(TIMER_OPTION_CONNECT);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(cableEntry));
    FinishArrivalWriteOf(cablePage);
    if (HasFatalFailure()) return;
    StopLights();
    ExpectDevicePlays(b, expected);
    EXPECT_FALSE(fs::exists(MarkFile()));
    b.Unplug();
    ScanPass();

    // The page is back on the receiver, whose device is out of reach: its
    // online checks see it come back.
    ASSERT_EQ(page_, cablePage) << "one page serves the cable and the receiver";
    ASSERT_TRUE(page_->CommandChannel().IsReceiverMode());
    wnd_->asked.clear();
    OutOfReachAndBack();
    if (HasFatalFailure()) return;
    ASSERT_EQ(wnd_->GetCurrentDevice(), page_);
    ExpectRepaired(expected);
}

// A device that refuses its keys again as it connects: said once, and Save
// to device stays enabled so that a click tries again; a save that the device
// takes clears the mark and greys the buttons.
TEST_P(KeyRepair, ARepairRefusedAtConnectIsSaidAndSaveToDeviceTriesAgain) {
    const Expected expected = DeleteRefused(GetParam().cable);
    if (HasFatalFailure()) return;

    wnd_->asked.clear();
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    ExpectLeftBehind({}, expected, RefusedOnArrival());

    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    SaveToDevice();
    ExpectRepaired(expected);
}

// A mark that cannot be written (its name taken by a folder) is said with
// the refused write; the device still gets its keys when it answers again.
// A write the device takes says nothing of it: nothing is lost then.
TEST_P(KeyRepair, AMarkThatCannotBeWrittenIsSaidWithTheRefusedWrite) {
    StartWithMacros(GetParam().cable);
    if (HasFatalFailure()) return;
    fs::create_directory(MarkFile());
    RefuseKeyMaps();
    const Expected expected = DeleteM0();
    EXPECT_EQ(wnd_->asked, (std::vector<std::wstring>{L"message_text_4", L"message_text_2", L"message_text_7",
                                                      L"keys_mark_erro_text"}));
    EXPECT_FALSE(DeviceTook(expected));
    EXPECT_TRUE(Enabled(L"key_butt_prosave"));

    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    ExpectDevicePlays(*device_, expected);
    ExpectPageAndFile(expected);
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_FALSE(AnyButton());
    EXPECT_TRUE(fs::is_directory(MarkFile()));
}

// The mark is set and the profile saved before the device is written, and
// the mark goes only once the device took the keys: a program that ends
// while the key map goes out (simulated by putting the folder back as it was
// then) finds the saved keys and the mark at its next start, and the device
// plays what the profile file says.
TEST_P(KeyRepair, TheMarkCoversTheTimeBetweenTheProfileSaveAndTheDeviceWrite) {
    StartWithMacros(GetParam().cable);
    if (HasFatalFailure()) return;
    const int s = EditedKeys().first;
    const fs::path profile = ProfileFile();
    const fs::path mark = MarkFile();
    const fs::path crashed = profile.parent_path().parent_path() / "as-the-crash-left-it";
    fs::create_directories(crashed);
    bool markDuringWrite = false;
    device_->SetCommandHook([&](Emulator&, const std::uint8_t* request, std::uint8_t*) {
        if (request[3] != CMD_WRITE_KEYMAP || markDuringWrite) return false;
        markDuringWrite = fs::exists(mark);
        fs::copy_file(profile, crashed / profile.filename(), fs::copy_options::overwrite_existing);
        if (markDuringWrite) fs::copy_file(mark, crashed / mark.filename(), fs::copy_options::overwrite_existing);
        return false;
    });
    // S goes back to its default and is saved to the device.
    wnd_->OnDeviceKeyClick(s);
    ChooseCategory(kCategoryDefault);
    wnd_->ApplyKeyAssignment();
    SaveToDevice();
    device_->SetCommandHook(nullptr);
    EXPECT_TRUE(markDuringWrite) << "the device was written with no mark set";
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(DevicePlays(s), (Plays{sDefault_, {}}));
    EXPECT_EQ(SavedKey(profile, s)["Assignment"].asUInt(), PackKeyFunction(sDefault_));

    // The program ended while the device was written.
    CloseWindow();
    fs::copy_file(crashed / profile.filename(), profile, fs::copy_options::overwrite_existing);
    EXPECT_EQ(SavedKey(profile, s)["Assignment"].asUInt(), PackKeyFunction(sDefault_))
        << "the device was written before the profile held the save";
    if (markDuringWrite) fs::copy_file(crashed / mark.filename(), mark, fs::copy_options::overwrite_existing);
    OpenProgram();
    if (HasFatalFailure()) return;
    ExpectRepaired({sDefault_, dOnM1_, {sDefault_, {}}, m1_});
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeyRepair, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindPair>& info) { return info.param.name; });

}  // namespace
