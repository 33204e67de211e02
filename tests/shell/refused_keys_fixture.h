#pragma once

// The key page with three macros given to keys and saved to the device, and
// what the tests of a key write the device refuses, or that reaches it on
// its arrival, do and check on it: the device refusing key maps, going out
// of its receiver's reach and back, and whether the device, the page and the
// profile file agree.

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

namespace keyeditortest {

// The cable and the receiver product of the keyboard and of the mouse.
struct KindPair {
    const char* name;
    ProductKind cable;
    ProductKind receiver;
};

inline std::ostream& operator<<(std::ostream& out, const KindPair& k) { return out << k.name; }

inline const KindPair kKinds[] = {
    {"keyboard", ProductKind::KeyboardCable, ProductKind::KeyboardReceiver},
    {"mouse", ProductKind::MouseCable, ProductKind::MouseReceiver},
};

// What the user reads when `device` (as the device strip names it) refuses
// its keys on its arrival, in English.
inline std::wstring RefusedOnArrivalOf(const std::wstring& device) {
    return device + L": the device could not be written; the keys are kept in the profile.";
}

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
        SaveToDevice();
        m2_ = DevicePlays(d);
        SwitchTo(0);
        PlayMacro(s, 0);
        PlayMacro(d, 1);
        if (HasFatalFailure()) return;
        dOnM1_ = KeyList()[size_t(d)].current.function;
        SaveToDevice();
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
        FinishCommands();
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
        ASSERT_TRUE(FinishOwnWorkOf(entry));
        entry->DeviceTimerProc(TIMER_OPTION_ONLINE);
        ASSERT_TRUE(FinishOwnWorkOf(entry));
        wnd_->GetPaintManager()->KillTimer(entry);
        ASSERT_FALSE(entry->IsShown());
    }
    // ... and back in it, with the arrival's write over.
    void BackInReach() {
        StartBackInReach();
        if (HasFatalFailure()) return;
        FinishArrivalWrite();
    }
    // ... as the window sees it, the arrival's write just started.
    void StartBackInReach() {
        ReturnIntoReach();
        if (HasFatalFailure()) return;
        mainwndtest::Pump();
        ASSERT_TRUE(DeviceEntry()->IsShown());
    }
    // ... as the entry's online check sees it, the window not pumped since:
    // nothing the arrival's write posts is taken yet.
    void ReturnIntoReach() {
        CDeviceOptionUI* entry = DeviceEntry();
        ASSERT_NE(entry, nullptr);
        device_->SetLinked(true);
        ASSERT_TRUE(FinishOwnWorkOf(entry));
        entry->DeviceTimerProc(TIMER_OPTION_ONLINE);
        ASSERT_TRUE(FinishOwnWorkOf(entry));
        wnd_->GetPaintManager()->KillTimer(entry);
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
    // What the user reads when this page's device refuses its keys on its
    // arrival (in English).
    std::wstring RefusedOnArrival() {
        return RefusedOnArrivalOf(page_->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard ? L"Keyboard" : L"Mouse");
    }

    // The refused write was said once after `questions` (`said`: the
    // message, none when empty), and the keys stay pending with the mark
    // kept.
    void ExpectLeftBehind(std::vector<std::wstring> questions, const Expected& expected,
                          const std::wstring& said = L"message_text_7") {
        if (!said.empty()) questions.push_back(said);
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

}  // namespace keyeditortest
