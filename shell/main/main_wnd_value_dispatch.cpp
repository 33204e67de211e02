/*
 * Routes the main window's control notifications to their handlers through tables of rows. Each
 * notification handler keeps static FamilyRow tables, matched by a name prefix plus an index, and
 * NameRow chains, matched by exact names, and passes them with the message to dispatch::RunFamily
 * and dispatch::RunChain. Each row states the device kind it needs, and family rows also state the
 * index bound. Value rows usually run a page operation and then either commit the profile, or
 * commit it and write it to the device. SwitchFunctionTab applies the kFunctionTabs row for a tab,
 * and Enter and focus loss share the number-field tables through m_enteredField.
 */
#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "link/device/corvane_usb_device.h"
#include "link/debug_log.h"
#include "platform/os/message_queue.h"
#include "platform/ui/progress.h"
#include "shell/main/dispatch_rows.h"
#include "shell/main/main_wnd.h"
#include "shell/main/name_routing.h"
#include "shell/controls/process_state.h"

using namespace DuiLib;
using dispatch::Bound;
using dispatch::FamilyRow;
using dispatch::NameRow;
using dispatch::Needs;
using P = PageOperation;

namespace {

// The DPI a "plenta_DPI_" edit may show.
constexpr int kPlentaDpiMin = 200;
// Typed plenta DPI values are clamped into 200 to 6500 when the edit is applied: 7000 becomes 6500
// and 50 becomes 200.
constexpr int kPlentaDpiMax = 6500;
// Keys the key picker ("keyboard_key_" plus 0 to 125) can select.
constexpr int kPickerKeyCount = 126;

// What a function tab does to the screen editor's flags besides switching.
struct FunctionTab {
    // The tab number SwitchFunctionTab looks for. Keep each number unique, because the lookup
    // keeps the last row that matches.
    int tab;
    bool guard;        // asks before leaving unsaved screen frames
    int isFirst;       // -1: unchanged
    const char* log;   // with isFirst
    int screenTab;     // ScreenTabActive; -1: unchanged
    bool showsScreen;  // the screen tab shows the editor, the others close it
};

// Tabs 1 to 4 guard unsaved frames and set isFirst to 1. Tabs 5 to 8 do neither, and 8 also leaves
// ScreenTabActive as it is. Tab 9 is the only row that shows the editor, and it sets isFirst to 0
// and ScreenTabActive to 1.
constexpr FunctionTab kFunctionTabs[] = {
    {1, true, 1, "kDeviceDengOptionControlName>isFirst = true", 0, false},
    {2, true, 1, "kDeviceKeyOptionControlName>isFirst = true", 0, false},
    {3, true, 1, "kDeviceMacroOptionControlName>isFirst = true", 0, false},
    {4, true, 1, "kDeviceSystemOptionControlName>isFirst = true", 0, false},
    {5, false, -1, nullptr, 0, false},
    {6, false, -1, nullptr, 0, false},
    {7, false, -1, nullptr, 0, false},
    {8, false, -1, nullptr, -1, false},
    {9, false, 0, "kDeviceViewScreenOptionControlName>isFirst = false;", 1, true},
};

// The function tab of the screen page: the row that shows the editor.
constexpr int ScreenTabOf(const FunctionTab* first, const FunctionTab* last) {
    // Returns the first row with showsScreen. If none has it, the result is 0, which the
    // static_assert below rejects at compile time.
    for (; first != last; ++first)
        if (first->showsScreen) return first->tab;
    return 0;
}
// Derived from the table at compile time, so moving the screen row to another number also moves
// the tab the guard falls back to.
constexpr int kScreenTab = ScreenTabOf(std::begin(kFunctionTabs), std::end(kFunctionTabs));
static_assert(kScreenTab != 0, "one function tab shows the screen editor");

CProgressUI* AsProgress(CControlUI* control) {
    // GetInterface with "Progress" gives null for controls that are not progress-type. A
    // non-slider sender therefore reads as value 0.
    return control != nullptr ? static_cast<CProgressUI*>(control->GetInterface(L"Progress")) : nullptr;
}

int SliderValue(const TNotifyUI& msg) {
    const CProgressUI* slider = AsProgress(msg.pSender);
    return slider != nullptr ? slider->GetValue() : 0;
}

// Text read as a decimal number the way a typed value is: leading blanks, a
// sign and the digits up to the first other character; no digits give 0.
int LeadingNumber(const CDuiString& text) {
    // Tracing "  -42abc": the two blanks are skipped, the minus is taken, 42 is read, and reading
    // stops at the a, giving -42. "abc" gives 0 and an empty text gives 0.
    const wchar_t* p = text.GetData();
    while (*p == L' ' || *p == L'\t') ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    long long value = 0;
    // The running value saturates at 2^40, so a long run of digits cannot overflow. The clamp then
    // fits the result into int: "99999999999" gives 2147483647.
    for (; *p >= L'0' && *p <= L'9'; ++p) value = std::min<long long>(value * 10 + (*p - L'0'), 1LL << 40);
    return static_cast<int>(std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

// A label of the colour sliders: "R 255".
void ShowChannel(CMainWnd& w, const wchar_t* label, const wchar_t* letter, int value) {
    if (CControlUI* c = w.GetPaintManager()->FindControl(label)) {
        // The text is the letter, a space and the value, e.g. "G 128".
        c->SetText((std::wstring(letter) + L" " + std::to_wstring(value)).c_str());
    }
}

// Builds a member name from a prefix and an index: ("plenta_DPI_slider_", 3) gives
// plenta_DPI_slider_3.
CDuiString Member(const wchar_t* prefix, int index) { return CDuiString((prefix + std::to_wstring(index)).c_str()); }

// A page operation followed by the commit, or the commit and the write.
void OperateAndCommit(CMainWnd& w, CCorvaneUSBDevice* page, P operation, int index) {
    // RunPageOperation receives the page even when it is null. Only the commit is skipped for a
    // null page.
    w.RunPageOperation(page, operation, index);
    if (page != nullptr) page->SaveProfile();
}
// Used where a change must reach the device at once, such as DPI stages, polling rates and the
// keyboard flags. OperateAndCommit leaves out the device write.
void OperateCommitAndWrite(CMainWnd& w, CCorvaneUSBDevice* page, P operation, int index) {
    w.RunPageOperation(page, operation, index);
    if (page != nullptr) page->SaveAndWriteProfile();
}

}  // namespace

// Switches the current device to a function tab with the steps of its row:
// the guard for unsaved screen frames, isFirst and its log line,
// ScreenTabActive, the switch, and the screen editor shown or closed.
void CMainWnd::SwitchFunctionTab(int tab) {
    // Scans every row and keeps the last match. An unknown tab returns before any state changes.
    const FunctionTab* row = nullptr;
    for (const FunctionTab& t : kFunctionTabs) {
        if (t.tab == tab) row = &t;
    }
    if (row == nullptr) return;
    // The guard trips when the frames are unsaved or the undo position is not zero, and only for
    // rows marked guard.
    if (row->guard && (ScreenFramesUnsaved != 0 || ScreenUndoPosition != 0)) {
        // The click chose the new tab in the bar already: until the user
        // confirms that the screen page may go, the bar shows it.
        SelectProfileBarTab(GetCurrentDevice(), kScreenTab);
        // Any answer other than 1 keeps the screen tab selected in both the bar and the function
        // view, and leaves both flags set. Answer 1 discards the unsaved state and lets the switch
        // go on.
        if (ShowMainMessage(L"message_text_33", 1, 1) != 1) {
            SelectFunctionTab(kScreenTab);
            return;
        }
        ScreenFramesUnsaved = 0;
        ScreenUndoPosition = 0;
    }
    // Rows with -1 leave isFirst as it is and write no log line.
    if (row->isFirst >= 0) {
        isFirst = static_cast<std::uint8_t>(row->isFirst);
        WriteLog(row->log);
    }
    if (row->screenTab >= 0) ScreenTabActive = row->screenTab;
    // The switch comes after the flags are set. Tab 9 then shows the editor and its frames page,
    // and every other listed tab closes the current keyboard's editor.
    SelectFunctionTab(tab);
    if (row->showsScreen) {
        ShowScreenEditor();
        ShowScreenFramesPage();
    } else {
        CloseScreenEditor();
    }
}

// Every runner is called in turn, whether or not an earlier one matched: the families, the first
// chain, the second chain, and last the key-picker check.
void CMainWnd::OnNotifySelectChanged(TNotifyUI& msg) {
    static const std::vector<FamilyRow> families = {
        {L"DPI_enable_check_", Needs::Mouse, Bound::DpiStage,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) {
             OperateCommitAndWrite(w, p, P::DpiStageEnable, n);
         }},
        {L"DPI_select_check_", Needs::Mouse, Bound::DpiStage,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) {
             OperateCommitAndWrite(w, p, P::DpiStageSelect, n);
         }},
        {L"polling_rate_option_", Needs::Mouse, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) {
             // The same prefix appears in two rows. Their Needs values differ, so the mouse row
             // and the keyboard row each run their own polling-rate operation.
             OperateCommitAndWrite(w, p, P::MousePollingRate, n);
         }},
        {L"polling_rate_option_", Needs::Keyboard, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) {
             OperateCommitAndWrite(w, p, P::KeyboardPollingRate, n);
         }},
        {L"repeat_delay_check_", Needs::Keyboard, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) { OperateAndCommit(w, p, P::RepeatDelay, n); }},
        {L"mouse_device_seting_option_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnMouseSettingOption(n); }},
        {L"shoot_gun_op_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnGunSelected(n); }},
        {L"bullet_op_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnBulletSelected(n); }},
        {L"magic_option_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnMagicVoiceSelected(n); }},
        {L"6533_eq_option_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnEqPresetSelected(n); }},
        {L"key_ComBox_check_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnModifierCheck(n); }},
        {L"frame_option_", Needs::Keyboard, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) {
             // After a frame is selected, an editor window the user closed is opened again if the
             // screen tab is active.
             w.RunPageOperation(p, P::SelectFrame, n);
             w.ReopenClosedScreenEditor();
         }},
    };
    static const std::vector<NameRow> first = {
        {{L"pointer_precision_check"},
         Needs::Mouse,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateAndCommit(w, p, P::PointerPrecision, 0); }},
        {{L"scrolls_page_check"},
         Needs::Mouse,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateAndCommit(w, p, P::ScrollByPage, 0); }},
        {{L"winlockflag_option"},
         Needs::Keyboard,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateCommitAndWrite(w, p, P::WinLock, 0); }},
        {{L"wflag_option"},
         Needs::Keyboard,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateCommitAndWrite(w, p, P::WFlag, 0); }},
        {{L"6flag_option"},
         Needs::Keyboard,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateCommitAndWrite(w, p, P::Key6Flag, 0); }},
        {{L"synchro_device_select"}, Needs::Never, [](CMainWnd&, CCorvaneUSBDevice*, int, TNotifyUI&) {}},
    };
    static const std::vector<NameRow> second = {
        {{L"device_select"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnDeviceSelected(); }},
        {{L"deng_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(1); }},
        {{L"frame_option"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) {
             // frame_option selects screen page 0 and reopens a closed editor, while
             // uploading_option selects page 1 without reopening it.
             w.SelectScreenPage(0);
             w.ReopenClosedScreenEditor();
         }},
        {{L"uploading_option"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SelectScreenPage(1); }},
        {{L"key_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(2); }},
        {{L"macro_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(3); }},
        {{L"system_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(4); }},
        {{L"cursor_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(5); }},
        {{L"6533_voice_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(6); }},
        {{L"magic_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(7); }},
        {{L"Virtual7.1_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(8); }},
        {{L"screen_Op_tab"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SwitchFunctionTab(9); }},
        {{L"deng_FXL_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnDirectionCheck(1); }},
        {{L"deng_FXR_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnDirectionCheck(0); }},
        {{L"deng_7color_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnSevenColorCheck(); }},
        {{L"bullet_x_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnBulletXCheck(); }},
        {{L"bullet_y_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnBulletYCheck(); }},
        {{L"magic_enable_option"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnMagicVoiceToggle(); }},
        {{L"virtual_surround_option"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnVirtualSurroundToggle(); }},
        {{L"6533_MicIn_option"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnMicInToggle(); }},
        {{L"6533_MicMoniter_option"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnMicMonitorToggle(); }},
        {{L"deng_7audiocolor_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.ApplyAudioLightSetting(); }},
        {{L"audio_BkColor_check", L"audio_FgColor_check"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.ReapplyAudioLightSetting(); }},
    };
    dispatch::RunFamily(*this, families, msg);
    dispatch::RunChain(*this, first, msg);
    dispatch::RunChain(*this, second, msg);

    // The key picker of the key-assignment page.
    if (msg.pSender == nullptr) return;
    const CDuiString name = msg.pSender->GetName();
    // FamilyIndex gives the index after the prefix. Indexes of 126 or more are rejected, and so is
    // any name that does not equal the prefix followed by that index in plain decimal.
    const std::optional<int> key = name_routing::FamilyIndex(name, L"keyboard_key_");
    if (!key || *key >= kPickerKeyCount || name.CompareNoCase(Member(L"keyboard_key_", *key)) != 0) return;
    CCorvaneUSBDevice* page = GetCurrentDevice();
    // The key is selected only on keyboard and mouse pages. ApplyKeyAssignment runs for every
    // valid picker name, even when there is no current device.
    if (page != nullptr && (page->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard ||
                            page->GetDeviceType() == CCorvaneUSBDevice::kTypeMouse)) {
        SelectKeySetKey(page, *key);
    }
    ApplyKeyAssignment();
}

// Handles values set when a slider is released. The families and the chain are both always run
// with the message.
void CMainWnd::OnNotifyValueChanged(TNotifyUI& msg) {
    static const std::vector<FamilyRow> families = {
        {L"DPI_slider_", Needs::Mouse, Bound::DpiStage,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) {
             OperateCommitAndWrite(w, p, P::DpiSliderReleased, n);
         }},
        {L"6533_eq_hz_slider_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI&) { w.OnEqBandChanged(n); }},
    };
    static const std::vector<NameRow> chain = {
        {{L"pointer_speed_slider"},
         Needs::Mouse,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateAndCommit(w, p, P::PointerSpeed, 0); }},
        {{L"scroll_speed_slider"},
         Needs::Mouse,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateAndCommit(w, p, P::ScrollSpeed, 0); }},
        {{L"double_click_slider"},
         Needs::Mouse,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateAndCommit(w, p, P::DoubleClickSpeed, 0); }},
        {{L"repeat_rate_slider"},
         Needs::Keyboard,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateAndCommit(w, p, P::RepeatRate, 0); }},
        {{L"deng_light_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnBrightnessChanged(); }},
        {{L"deng_speed_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnSpeedChanged(); }},
        {{L"6533_MicIn_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnMicInVolume(); }},
        {{L"6533_MicMoniter_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnMicMonitorVolume(); }},
        {{L"R_light_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI& m) {
             // Only the R label's text changes here; nothing is stored. The value is read from the
             // sender and is 0 when the sender is not a progress control.
             ShowChannel(w, L"R_light_label", L"R", SliderValue(m));
         }},
        {{L"G_light_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI& m) {
             ShowChannel(w, L"G_light_label", L"G", SliderValue(m));
         }},
        {{L"B_light_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI& m) {
             ShowChannel(w, L"B_light_label", L"B", SliderValue(m));
         }},
        {{L"key_shake_slider"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnKeyShakeChanged(); }},
    };
    dispatch::RunFamily(*this, families, msg);
    dispatch::RunChain(*this, chain, msg);
}

// A slider being dragged only redraws its edit; nothing is stored.
void CMainWnd::OnNotifyMoveValueChanged(TNotifyUI& msg) {
    static const std::vector<FamilyRow> families = {
        {L"plenta_DPI_slider_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI& m) {
             // Mirrors the dragged slider into the edit of the same index without a range check.
             // The 200 to 6500 clamp applies only when that edit is applied.
             if (CControlUI* edit = w.GetPaintManager()->FindControl(Member(L"plenta_DPI_edit_", n))) {
                 edit->SetText(std::to_wstring(SliderValue(m)).c_str());
             }
         }},
        {L"DPI_slider_", Needs::Mouse, Bound::DpiStage,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) { w.RunPageOperation(p, P::DpiSliderMoving, n); }},
    };
    dispatch::RunFamily(*this, families, msg);
}

namespace {

// The number fields of the pages: each applies its value when it loses the
// focus and when the user presses Enter in it. The DPI stages of a mouse page
// (and of a mouse dialog that no supported mouse shows).
const std::vector<FamilyRow>& NumberFieldFamilies() {
    // Shared by the Enter and focus-loss handlers, so a field added here is applied on both.
    static const std::vector<FamilyRow> rows = {
        {L"plenta_DPI_edit_", Needs::Always, Bound::Any,
         [](CMainWnd& w, CCorvaneUSBDevice*, int n, TNotifyUI& m) {
             // The edit is rewritten with the clamped number, and the slider of the same index
             // follows it. Typing "9000x" shows 6500 and moves that slider to 6500.
             const int dpi = std::clamp(LeadingNumber(m.pSender->GetText()), kPlentaDpiMin, kPlentaDpiMax);
             m.pSender->SetText(std::to_wstring(dpi).c_str());
             if (CProgressUI* slider = AsProgress(w.GetPaintManager()->FindControl(Member(L"plenta_DPI_slider_", n)))) {
                 slider->SetValue(dpi);
             }
         }},
        {L"DPI_edit_", Needs::Mouse, Bound::DpiStage,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int n, TNotifyUI&) { OperateCommitAndWrite(w, p, P::DpiEditLeft, n); }},
    };
    return rows;
}

// The lighting's colour and the music's, the keyboard's debounce and screen
// frame interval, the recoil bullet, a macro step's delay and the counts of
// the key editor.
const std::vector<NameRow>& NumberFields() {
    static const std::vector<NameRow> rows = {
        {{L"deng_edit_R"}, Needs::Always, [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnRedEdit(); }},
        {{L"deng_edit_G"}, Needs::Always, [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnGreenEdit(); }},
        {{L"deng_edit_B"}, Needs::Always, [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnBlueEdit(); }},
        {{L"deng_audioedit_R"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnAudioEditColor(0); }},
        {{L"deng_audioedit_G"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnAudioEditColor(1); }},
        {{L"deng_audioedit_B"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.OnAudioEditColor(2); }},
        {{L"frame_interval_time_edit"},
         Needs::Keyboard,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) {
             // The page stores and commits the interval; the device follows.
             w.RunPageOperation(p, P::FrameIntervalEdit, 0);
             // Unlike key_shake_edit, this row writes only the current profile block after the
             // operation rather than calling SaveAndWriteProfile.
             p->WriteCurrentProfileBlock();
         }},
        {{L"key_shake_edit"},
         Needs::Keyboard,
         [](CMainWnd& w, CCorvaneUSBDevice* p, int, TNotifyUI&) { OperateCommitAndWrite(w, p, P::KeyShakeEdit, 0); }},
        {{L"bullet_x_eidt", L"bullet_y_eidt", L"bullet_delay_eidt"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SaveBullet(); }},
        {{L"macro_delay"}, Needs::Always, [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.SaveMacro(); }},
        {{L"keyset_mouseswing_num_edit", L"keyset_mouseswing_delay_edit", L"keyset_mouseswing_speed_edit",
          L"keyset_mousewheel_num_edit", L"keyset_mousewheel_delay_edit", L"keyset_mousewheel_speed_edit",
          L"keyset_mousefire_interval_edit", L"keyset_mousefire_num_edit", L"keyset_macro_cycle_edit"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) { w.ApplyKeyAssignment(); }},
    };
    return rows;
}

// True when the sender is a number field and its row ran.
bool ApplyNumberField(CMainWnd& w, TNotifyUI& msg) {
    // The chain is tried only when no family row ran.
    return dispatch::RunFamily(w, NumberFieldFamilies(), msg) || dispatch::RunChain(w, NumberFields(), msg);
}

}  // namespace

// The field keeps the focus: the focus leaving it later applies it again
// only when its text changed since.
void CMainWnd::OnNotifyReturn(TNotifyUI& msg) {
    // Enter in a field that m_enteredField reports unchanged does nothing. A field whose row ran
    // is remembered after it is applied.
    if (m_enteredField.Unchanged(msg.pSender)) return;
    if (ApplyNumberField(*this, msg)) m_enteredField.Remember(msg.pSender);
}

void CMainWnd::OnNotifyKillFocus(TNotifyUI& msg) {
    // A number field left as Enter applied it has nothing new to apply.
    if (!m_enteredField.TakeUnchanged(msg.pSender)) ApplyNumberField(*this, msg);
    // The fields that take their text only on leaving: Enter there is no
    // value to apply.
    static const std::vector<NameRow> leaving = {
        {{L"keyset_keyboard_text_edit"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) {
             // Focus leaving the key text edit sends WM_KEY_CAPTURE to the main window through
             // SendMessageW, so it is handled before this call returns.
             win::SendMessageW(w.GetHWND(), WM_KEY_CAPTURE, 0, 0);
         }},
        {{L"device_profile_name_edit"},
         Needs::Always,
         [](CMainWnd& w, CCorvaneUSBDevice*, int, TNotifyUI&) {
             if (CControlUI* edit = w.GetPaintManager()->FindControl(L"device_profile_name_edit")) {
                 // The tooltip is set to the edit's current text each time focus leaves the
                 // profile name edit.
                 edit->SetToolTip(edit->GetText());
             }
         }},
    };
    dispatch::RunChain(*this, leaving, msg);
}
