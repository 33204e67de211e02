// The headset's equaliser/microphone panel and voice-changer panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/devices/headset_panels.h"

namespace {

using namespace devicestest;

// An option outside 1..13 clears every option, and the getter then reports 0 rather than the
// previous 4.
TEST(VoicePanel, OptionOutsideTheRangeDeselectsAllAndRemembersNone) {
    std::unique_ptr<CVoice6533ControlUI> panel(MakeVoicePanel());
    panel->SelectEqOption(4);
    EXPECT_EQ(panel->GetSelectedEqOption(), 4);
    auto* four = static_cast<DuiLib::COptionUI*>(panel->FindSubControl(L"6533_eq_option_4"));
    EXPECT_TRUE(four->IsSelected());
    panel->SelectEqOption(14);
    EXPECT_EQ(panel->GetSelectedEqOption(), 0);
    for (int i = 1; i <= 13; ++i) {
        auto* o =
            static_cast<DuiLib::COptionUI*>(panel->FindSubControl((L"6533_eq_option_" + std::to_wstring(i)).c_str()));
        EXPECT_FALSE(o->IsSelected()) << i;
    }
}

// What a page shows first: option n alone for a preset 1..13, none at all
// for a state without one, whatever was chosen before.
TEST(VoicePanel, ShowsTheOptionOfItsPresetAloneOrNone) {
    std::unique_ptr<CVoice6533ControlUI> panel(MakeVoicePanel());
    for (const int previous : {0, 1, 13}) {
        for (const int n : {-1, 0, 1, 2, 7, 12, 13, 14}) {
            SCOPED_TRACE("option " + std::to_string(n) + " after " + std::to_string(previous));
            panel->SelectEqOption(previous);
            panel->SelectEqOption(n);
            // For example, n = 7 shows option 7 alone, while n = 14, n = 0 or n = -1 shows none
            // and reads 0. The outer loop checks that no earlier choice lingers.
            const int shown = n >= 1 && n <= 13 ? n : 0;
            EXPECT_EQ(panel->GetSelectedEqOption(), shown);
            for (int i = 1; i <= 13; ++i) {
                auto* o = static_cast<DuiLib::COptionUI*>(
                    panel->FindSubControl((L"6533_eq_option_" + std::to_wstring(i)).c_str()));
                EXPECT_EQ(o->IsSelected(), i == shown) << i;
            }
        }
    }
}

TEST(VoicePanel, SelectingACustomRowAlwaysEmptiesTheNameEdit) {
    std::unique_ptr<CVoice6533ControlUI> panel(MakeVoicePanel());
    panel->AddCustomEqItem(L"Bass");
    panel->AddCustomEqItem(L"Voice");
    EXPECT_EQ(panel->GetCustomEqCount(), 2);
    EXPECT_EQ(panel->GetCustomEqItemText(1), DuiLib::CDuiString(L"Voice"));
    // Row 1 selects "Voice" and row -1 selects no row. Either way the typed name is cleared.
    for (int row : {1, -1}) {
        panel->SetCustomEqName(L"typed");
        panel->SelectCustomEqItem(row);
        EXPECT_EQ(panel->GetCustomEqSelection(), row);
        EXPECT_TRUE(panel->GetCustomEqName().IsEmpty());
    }
    // Removing row 0 moves "Voice" up to row 0.
    panel->RemoveCustomEqItem(0);
    EXPECT_EQ(panel->GetCustomEqItemText(0), DuiLib::CDuiString(L"Voice"));
    panel->RemoveAllCustomEqItems();
    EXPECT_EQ(panel->GetCustomEqCount(), 0);
}

// These controls are left out of the panel. The getters then answer -1 or empty, and the setters
// return without effect.
TEST(VoicePanel, MissingControlsAnswerWithNeutralValues) {
    std::unique_ptr<CVoice6533ControlUI> panel(
        MakeVoicePanel({L"6533_eq_hz_slider_3", L"custom_eq_name_combo", L"custom_eq_name_edit", L"6533_MicIn_slider",
                        L"6533_MicMoniter_slider", L"custom_eq_option_layout", L"6533_eq_option_2"}));
    EXPECT_EQ(panel->GetEqBandValue(3), -1);
    EXPECT_EQ(panel->GetMicInValue(), -1);
    EXPECT_EQ(panel->GetMicMonitorValue(), -1);
    EXPECT_EQ(panel->GetCustomEqSelection(), -1);
    EXPECT_EQ(panel->GetCustomEqCount(), 0);
    EXPECT_TRUE(panel->GetCustomEqName().IsEmpty());
    EXPECT_TRUE(panel->GetCustomEqItemText(0).IsEmpty());
    panel->AddCustomEqItem(L"x");
    panel->SetEqBandValue(3, 7);
    panel->EnableCustomEqLayout(true);
    // Option 2's control is missing, yet the getter still reports 2.
    panel->SelectEqOption(2);
    EXPECT_EQ(panel->GetSelectedEqOption(), 2);
    // Band 4 still has its slider, so it keeps the value set.
    panel->SetEqBandValue(4, 7);
    EXPECT_EQ(panel->GetEqBandValue(4), 7);
}

// IsMagicEnabled answers an int, 1 when on.
TEST(MagicPanel, SwitchEnablesTheVoicesAndVoiceZeroSelectsNone) {
    std::unique_ptr<CMagicControlUI> panel(MakeMagicPanel());
    panel->SetMagicEnabled(true);
    EXPECT_EQ(panel->IsMagicEnabled(), 1);
    EXPECT_TRUE(panel->FindSubControl(L"magic_option_layout")->IsEnabled());
    panel->SelectMagicOption(3);
    EXPECT_EQ(panel->GetSelectedMagicOption(), 3);
    // Voice 0 leaves all four voice options unselected.
    panel->SelectMagicOption(0);
    EXPECT_EQ(panel->GetSelectedMagicOption(), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(
            static_cast<DuiLib::COptionUI*>(panel->FindSubControl((L"magic_option_" + std::to_wstring(i)).c_str()))
                ->IsSelected());
    panel->SetMagicEnabled(false);
    EXPECT_FALSE(panel->FindSubControl(L"magic_option_layout")->IsEnabled());
}

// With no switch control, enabling has nothing to set, so the changer reads 0.
TEST(MagicPanel, WithoutItsSwitchTheChangerReadsOff) {
    std::unique_ptr<CMagicControlUI> panel(MakeMagicPanel({L"magic_enable_option", L"magic_option_layout"}));
    panel->SetMagicEnabled(true);
    EXPECT_EQ(panel->IsMagicEnabled(), 0);
}

}  // namespace
