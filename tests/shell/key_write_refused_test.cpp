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

namespace {

using namespace keyeditortest;

// The macros and profiles every case starts from, and what a refused write
// is checked against.
class RefusedKeys : public MacroKeys {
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

    void RefuseKeyMaps(Emulator& device) {
        device.SetCommandHook([](Emulator&, const std::uint8_t* request, std::uint8_t* reply) {
            if (request[3] != CMD_WRITE_KEYMAP) return false;
            reply[7] = 0xFF;
            return true;
        });
    }
    void RefuseKeyMaps() { RefuseKeyMaps(*device_); }

    // Three macros; the second profile plays M2 on D, the first M0 on S and
    // M1 on D, each saved to the device, which plays them.
    void StartWithMacros(ProductKind kind) {
        Start(kind);
        if (HasFatalFailure()) return;
        const auto [s, d] = EditedKeys();
        const std::vector<KeyListEntry> shipped = KeyList();
        sDefault_ = shipped[size_t(s)].defaults.function;
        dDefault_ = shipped[size_t(d)].defaults.function;
        MakeMacros(3);
        if (HasFatalFailure()) return;
        SwitchTo(1);
        PlayMacro(d, 2);
        if (HasFatalFailure()) return;
        dOnM2_ = KeyList()[size_t(d)].current.function;
        wnd_->SaveKeyAssignments();
        m2_ = DevicePlays(d);
        SwitchTo(0);
        PlayMacro(s, 0);
        PlayMacro(d, 1);
        if (HasFatalFailure()) return;
        dOnM1_ = KeyList()[size_t(d)].current.function;
        wnd_->SaveKeyAssignments();
        ASSERT_FALSE(AnyButton());
        m0_ = DevicePlays(s);
        m1_ = DevicePlays(d);
        ASSERT_FALSE(m0_.events.empty());
        ASSERT_FALSE(m1_.events.empty());
        ASSERT_FALSE(m2_.events.empty());
        ASSERT_NE(m0_, m1_);
        ASSERT_NE(m1_, m2_);
        ASSERT_FALSE(fs::exists(MarkFile()));
    }

    // M0 deleted on the Macros tab (both questions answered yes); what S and
    // D are to do then: S its default, D the first macro, M1.
    Expected DeleteM0() {
        wnd_->SelectFunctionTab(kMacrosTab);
        SelectMacro(0);
        wnd_->asked.clear();
        wnd_->OnDeleteMacro();
        wnd_->SelectFunctionTab(kKeysTab);
        KeyFunction dOnM1 = dOnM1_;
        dOnM1.param1 = 0;
        return {sDefault_, dOnM1, {sDefault_, {}}, m1_};
    }

    // Started with the macros, the device refuses the key map of M0's
    // delete: said once and left behind. It refuses on until its hook is
    // taken away.
    Expected DeleteRefused(ProductKind kind) {
        StartWithMacros(kind);
        if (HasFatalFailure()) return {};
        RefuseKeyMaps();
        const Expected expected = DeleteM0();
        ExpectLeftBehind({L"message_text_4", L"message_text_2"}, expected);
        return expected;
    }

    // The device goes out of its receiver's reach, as the entry's online
    // checks see it.
    void OutOfReach() {
        CDeviceOptionUI* entry = DeviceEntry();
        ASSERT_NE(entry, nullptr);
        device_->SetLinked(false);
        entry->DeviceTimerProc(TIMER_OPTION_ONLINE);
        wnd_->GetPaintManager()->KillTimer(entry);
        ASSERT_FALSE(entry->IsShown());
    }
    // ... and back in it.
    void BackInReach() {
        CDeviceOptionUI* entry = DeviceEntry();
        ASSERT_NE(entry, nullptr);
        device_->SetLinked(true);
        entry->DeviceTimerProc(TIMER_OPTION_ONLINE);
        wnd_->GetPaintManager()->KillTimer(entry);
        mainwndtest::Pump();
        ASSERT_TRUE(entry->IsShown());
    }
    void OutOfReachAndBack() {
        OutOfReach();
        if (HasFatalFailure()) return;
        BackInReach();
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
    // The device `device` plays what is expected of S and D.
    void ExpectDevicePlays(Emulator& device, const Expected& expected) {
        SCOPED_TRACE(device.Product().name);
        Emulator* const was = std::exchange(device_, &device);
        const auto [s, d] = EditedKeys();
        EXPECT_EQ(DevicePlays(s), expected.sPlays);
        EXPECT_EQ(DevicePlays(d), expected.dPlays);
        device_ = was;
    }
    bool DeviceTook(const Expected& expected) {
        const auto [s, d] = EditedKeys();
        return DevicePlays(s) == expected.sPlays && DevicePlays(d) == expected.dPlays;
    }
    // The refused write was said once after `questions`, and the keys stay
    // pending with the mark kept.
    void ExpectLeftBehind(std::vector<std::wstring> questions, const Expected& expected) {
        questions.push_back(L"message_text_7");
        EXPECT_EQ(wnd_->asked, questions);
        ExpectPageAndFile(expected);
        EXPECT_FALSE(DeviceTook(expected)) << "the device took the key map it was to refuse";
        EXPECT_TRUE(Enabled(L"key_butt_keycancel"));
        EXPECT_TRUE(Enabled(L"key_butt_prosave"));
        EXPECT_FALSE(wnd_->IsDeviceUiEnabled());
        EXPECT_TRUE(fs::exists(MarkFile()));
    }
    // The device plays what the page and the file say, nothing was said and
    // nothing is pending.
    void ExpectRepaired(const Expected& expected) {
        SCOPED_TRACE("repaired");
        ExpectDevicePlays(*device_, expected);
        ExpectPageAndFile(expected);
        EXPECT_TRUE(wnd_->asked.empty());
        EXPECT_FALSE(AnyButton());
        EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
        EXPECT_FALSE(fs::exists(MarkFile()));
    }

    Plays m0_, m1_, m2_;
    KeyFunction sDefault_{}, dDefault_{}, dOnM1_{}, dOnM2_{};
};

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
            questions = {L"message_text_22"};
            expected = {sDefault_, dDefault_, {sDefault_, {}}, {dDefault_, {}}};
            break;
        case Path::kDefaults:
            wnd_->ConfirmRestoreDefaults();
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

// The cable and the receiver product of the keyboard and of the mouse.
struct KindPair {
    const char* name;
    ProductKind cable;
    ProductKind receiver;
};

std::ostream& operator<<(std::ostream& out, const KindPair& k) { return out << k.name; }

const KindPair kKinds[] = {
    {"keyboard", ProductKind::KeyboardCable, ProductKind::KeyboardReceiver},
    {"mouse", ProductKind::MouseCable, ProductKind::MouseReceiver},
};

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
    mainwndtest::Pump();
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
    cableEntry->DeviceTimerProc(TIMER_OPTION_CONNECT);
    mainwndtest::Pump();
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
    ExpectLeftBehind({}, expected);

    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    wnd_->SaveKeyAssignments();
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

// The mark is set before the device is written and goes only after the
// profile is saved: a program that ends between the two (simulated by
// putting the folder back as it was while the key map went out) finds the
// mark at its next start, and the device plays what the profile file says.
TEST_P(KeyRepair, TheMarkCoversTheTimeBetweenTheDeviceWriteAndTheProfileSave) {
    StartWithMacros(GetParam().cable);
    if (HasFatalFailure()) return;
    const int s = EditedKeys().first;
    const KeyFunction sOnM0 = KeyList()[size_t(s)].current.function;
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
    wnd_->SaveKeyAssignments();
    device_->SetCommandHook(nullptr);
    EXPECT_TRUE(markDuringWrite) << "the device was written with no mark set";
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_EQ(DevicePlays(s), (Plays{sDefault_, {}}));
    EXPECT_EQ(SavedKey(profile, s)["Assignment"].asUInt(), PackKeyFunction(sDefault_));

    // The program ended between the device write and the profile save.
    CloseWindow();
    fs::copy_file(crashed / profile.filename(), profile, fs::copy_options::overwrite_existing);
    if (markDuringWrite) fs::copy_file(crashed / mark.filename(), mark, fs::copy_options::overwrite_existing);
    OpenProgram();
    if (HasFatalFailure()) return;
    ExpectRepaired({sOnM0, dOnM1_, m0_, m1_});
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeyRepair, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindPair>& info) { return info.param.name; });

}  // namespace
