// The notification dispatch of the main window: every row of the type, click,
// selection, value and focus tables reaches its operation with its argument,
// under its device condition, in its order.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/utf8.h"
#include "platform/ui/edit.h"
#include "platform/ui/resource_manager.h"
#include "shell/controls/process_state.h"
#include "tests/shell/dispatch_fixture.h"

namespace dispatchtest {
namespace {

using Calls = std::vector<std::string>;

// Zero has two readings: passed to UseDevice it is the kind for no device, and in Row::needs or
// NumberField::needs it marks a row that acts under every kind, none included.
constexpr int kNone = 0;
constexpr int kKeyboard = CCorvaneUSBDevice::kTypeKeyboard;
constexpr int kMouse = CCorvaneUSBDevice::kTypeMouse;
constexpr int kPad = CCorvaneUSBDevice::kTypeMousePad;

// These are the tails that Then appends after a setting's own call. Each string must match the
// fake's log text exactly, so a change in how the fake formats Commit or Write breaks every row
// that uses them.
const Calls kCommit = {"Commit"};
const Calls kCommitWrite = {"Commit", "Write(0,0,1,1920x1080)"};

// `a` is taken by value, so the copy is extended and returned and the shared constants stay
// untouched. For example, Then({"ScrollSpeed(0)"}, kCommit) gives {"ScrollSpeed(0)", "Commit"}.
Calls Then(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row: what a notification reaches. `needs` is the device kind the row
// acts for (0: any device or none); it is tried with every kind.
struct Row {
    // Types compare exactly, so a row typed "Click" expects nothing where "click" acts.
    const wchar_t* type;
    const wchar_t* name;
    // When this is nonzero and differs from the kind given to UseDevice, the row expects an empty
    // log, with not even the Commit or Write tail.
    int needs;
    // This is the whole ordered log that one notification must leave behind, compared with
    // EXPECT_EQ, so an extra or reordered call fails the row.
    Calls calls;
};

// A number field of the pages: the call that applies it, what follows that
// call, and the device kind it needs (0: any).
struct NumberField {
    // The field name is used both as the control name in the dispatch rows and as the name of the
    // edit built in the Enter test.
    const wchar_t* name;
    int needs;
    // The Enter test counts this exact string in the log to learn how many times the field was
    // applied.
    const char* apply;
    // These calls are expected right after `apply` in the dispatch rows. frame_interval_time_edit
    // is followed by Write with no Commit, while the other device fields get both.
    Calls after;
};

// The table feeds two tests. AllRows turns each entry into a killfocus row and a return row, and
// the Enter test runs every case against every entry, so a field added here is checked by both.
const NumberField kNumberFields[] = {
    {L"deng_edit_R", 0, "OnRedEdit()", {}},
    {L"deng_edit_G", 0, "OnGreenEdit()", {}},
    {L"deng_edit_B", 0, "OnBlueEdit()", {}},
    {L"deng_audioedit_R", 0, "OnAudioEditColor(0)", {}},
    {L"deng_audioedit_G", 0, "OnAudioEditColor(1)", {}},
    {L"deng_audioedit_B", 0, "OnAudioEditColor(2)", {}},
    {L"DPI_edit_0", kMouse, "DpiEditLeft(0)", kCommitWrite},
    {L"DPI_edit_4", kMouse, "DpiEditLeft(4)", kCommitWrite},
    {L"key_shake_edit", kKeyboard, "KeyShakeEdit(0)", kCommitWrite},
    {L"frame_interval_time_edit", kKeyboard, "FrameIntervalEdit(0)", {"Write(0,0,1,1920x1080)"}},
    {L"bullet_x_eidt", 0, "SaveBullet()", {}},
    {L"bullet_y_eidt", 0, "SaveBullet()", {}},
    {L"bullet_delay_eidt", 0, "SaveBullet()", {}},
    {L"macro_delay", 0, "SaveMacro()", {}},
    {L"keyset_mouseswing_num_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mouseswing_delay_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mouseswing_speed_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mousewheel_num_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mousewheel_delay_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mousewheel_speed_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mousefire_interval_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_mousefire_num_edit", 0, "ApplyKeyAssignment()", {}},
    {L"keyset_macro_cycle_edit", 0, "ApplyKeyAssignment()", {}},
};

// The rows are built in three steps: the literal list, the key-assignment combos that only apply,
// and then two rows for each number field. Order among rows does not matter, because the test
// clears the log before each notification.
std::vector<Row> AllRows() {
    // Case matters for some names and not for others. MACRO_BTN_SAVE saves just like
    // macro_btn_save, while Profile_fun_spread_btn, Macro_inset_moveleftkey_btn and
    // macro_inset_movedownkey_BTN expect nothing. The family rows also expect nothing for a
    // non-digit suffix, a negative index, an eleven-digit index, or an index past the family such
    // as DPI_color_option_5 or DPI_slider_5. The windowsize row on root expects nothing here
    // because the display-fit flag is not set.
    std::vector<Row> rows = {
        // Click: families.
        {L"click", L"color_option_3", 0, {"OnColorOptionClick(3)"}},
        {L"click", L"audiocolor_option_2", 0, {"OnAudioColorOption(2)"}},
        {L"click", L"windowdeviceset_1", 0, {"OpenSystemSettings(1)"}},
        {L"click", L"DPI_color_option_4", 0, {"PickDpiColor(4)"}},
        // Click: names.
        {L"click", L"nodevice_ok_btn", 0, {}},
        {L"click", L"default_btn", 0, {"ConfirmRestoreDefaults()"}},
        {L"click", L"device_add_btn", 0, {"OnAddProfile()"}},
        {L"click", L"device_sub_btn", 0, {"OnDeleteProfile()"}},
        {L"click", L"device_export_btn", 0, {"OnExportProfile()"}},
        {L"click", L"device_import_btn", 0, {"OnImportProfile()"}},
        {L"click", L"device_copy_btn", 0, {"OnCopyProfile()"}},
        {L"click", L"device_reset_btn", 0, {"OnResetProfile()"}},
        {L"click", L"device_profile_edit_save_btn", 0, {"OnSaveProfileName()"}},
        {L"click", L"key_butt_keysave", 0, {"ApplyKeyAssignment()"}},
        {L"click", L"key_butt_keydefalut", 0, {"ShowDefaultKeyAssignment()"}},
        {L"click", L"key_butt_keycancel", 0, {"CancelKeyAssignment()"}},
        {L"click", L"key_butt_prosave", 0, {"SaveKeyAssignments()"}},
        {L"click", L"macro_btn_starredio", 0, {"OnStartRecordClick()"}},
        {L"click", L"macro_btn_stopredio", 0, {"OnStopRecordClick()"}},
        {L"click", L"macro_btn_name_add", 0, {"OnAddMacro()"}},
        {L"click", L"macro_btn_name_sub", 0, {"OnDeleteMacro()"}},
        {L"click", L"macro_btn_name_edit", 0, {"OnRenameMacro()"}},
        {L"click", L"macro_btn_save", 0, {"SaveMacro()"}},
        {L"click", L"MACRO_BTN_SAVE", 0, {"SaveMacro()"}},
        {L"click", L"macro_btn_cancel", 0, {"CancelMacroEdit()"}},
        {L"click", L"macro_btn_export", 0, {"OnExportMacro()"}},
        {L"click", L"macro_btn_import", 0, {"OnImportMacro()"}},
        {L"click", L"macro_btn_up", 0, {"MoveMacroActionUp()"}},
        {L"click", L"macro_btn_down", 0, {"MoveMacroActionDown()"}},
        {L"click", L"macro_btn_uptop", 0, {"MoveMacroActionToTop()"}},
        {L"click", L"macro_btn_downbottom", 0, {"MoveMacroActionToBottom()"}},
        {L"click", L"macro_btn_delete", 0, {"DeleteMacroAction()"}},
        {L"click", L"macro_btn_deleteall", 0, {"DeleteAllMacroActions()"}},
        {L"click", L"shootdate_save_btn", 0, {"OnSaveShootData()"}},
        {L"click", L"shootdate_reset_btn", 0, {"OnResetShootData()"}},
        {L"click", L"shootdate_import_btn", 0, {"OnImportShootData()"}},
        {L"click", L"shootdate_export_btn", 0, {"OnExportShootData()"}},
        {L"click", L"bullet_selected_prev", 0, {"OnBulletStep(0)"}},
        {L"click", L"bullet_selected_next", 0, {"OnBulletStep(1)"}},
        {L"click", L"custom_bright_color_btn", 0, {"OnCustomColorButton(1)"}},
        {L"click", L"custom_off_color_btn", 0, {"OnCustomColorButton(0)"}},
        {L"click", L"deng_same_mode", 0, {"OnSameModeClick()"}},
        {L"click", L"hs_EQ_btn_save", 0, {"OnSaveCustomEq()"}},
        {L"click", L"hs_EQ_btn_delete", 0, {"OnDeleteCustomEq()"}},
        {L"click", L"profile_fun_spread_btn", 0, {"ToggleProfileMenu()"}},
        {L"click", L"Profile_fun_spread_btn", 0, {}},
        {L"click", L"PROFILE_FUN_SPREAD_BTN", 0, {}},
        {L"click", L"macro_inset_moveleftkey_btn", 0, {"OnMacroMoveX(1)", "SaveMacro()"}},
        {L"click", L"Macro_inset_moveleftkey_btn", 0, {}},
        {L"click", L"macro_inset_moverightkey_btn", 0, {"OnMacroMoveX(0)", "SaveMacro()"}},
        {L"click", L"macro_inset_moveupkey_btn", 0, {"OnMacroMoveY(1)", "SaveMacro()"}},
        {L"click", L"macro_inset_movedownkey_btn", 0, {"OnMacroMoveY(0)", "SaveMacro()"}},
        {L"click", L"macro_inset_movedownkey_BTN", 0, {}},
        {L"click", L"device_select_prev", 0, {"SelectPrevDevice()"}},
        {L"click", L"device_select_next", 0, {"SelectNextDevice()"}},
        {L"click", L"Close_bkColor_btn", 0, {"ClearAudioBackground()"}},
        {L"click", L"music_setting_btn", 0, {"ShowMusicWindow()"}},
        {L"click", L"uploading_frame_btn", kKeyboard, {"UploadCurrentFrame(0)"}},
        {L"click", L"uploading_all_frame_btn", kKeyboard, {"UploadAllFrames(0)"}},
        {L"click", L"add_frame_btn", kKeyboard, {"AddFrame(0)"}},
        {L"click", L"import_pictrue_btn", 0, {"ImportScreenPicture()"}},
        {L"click", L"import_gif_btn", 0, {"ImportScreenAnimation()"}},
        {L"click", L"reversal_frame_btn", kKeyboard, {"InvertFrame(0)"}},
        {L"click", L"reversal_all_frame_btn", kKeyboard, {"InvertAllFrames(0)"}},
        {L"click", L"delete_frame_btn", kKeyboard, {"DeleteFrame(0)"}},
        {L"click", L"clear_frame_btn", kKeyboard, {"ClearFrame(0)"}},
        {L"click",
         L"clear_all_frame_btn",
         kKeyboard,
         {"ClearFloatingWindows()", "ClearAllFrames(0)", "ShowScreenEditor()"}},
        {L"click", L"save_frame_btn", kKeyboard, {"SaveFrame(0)", "Message(save_erro_text,1,1)"}},
        {L"click", L"save_all_frame_btn", kKeyboard, {"SaveAllFrames(0)", "Message(save_erro_text,1,1)"}},
        {L"click", L"screen_undo_btn", kKeyboard, {"UndoCanvas(0)"}},
        {L"click", L"save_to_bin", kKeyboard, {"DumpUploadImage(0)"}},
        {L"click", L"save_pictrue_btn", 0, {"ExportScreenPicture()"}},
        {L"click", L"save_gif_btn", 0, {"ExportScreenVideo()"}},
        {L"click", L"Pen_Color_Opation", 0, {"PickScreenPenColor()"}},
        {L"click", L"Bkground_Color_Opation", 0, {"PickScreenBackgroundColor()"}},
        // The decisions: no family member unless digits follow the prefix.
        {L"click", L"key_x", 0, {}},
        {L"click", L"key_-1", 0, {}},
        {L"click", L"DPI_color_option_5", 0, {}},
        {L"click", L"color_option_99999999999", 0, {}},
        // Item selection.
        {L"itemselect", L"light_combo_modeSelect", 0, {"OnLightModeSelected()"}},
        {L"itemselect", L"light_combo_custommodeSelect", 0, {"OnCustomModeSelected()"}},
        {L"itemselect", L"keyset_function_combo", 0, {"OnKeyFunctionSelected()", "ApplyKeyAssignment()"}},
        {L"itemselect", L"keyset_macro_over_combo", 0, {"OnMacroRepeatSelected()", "ApplyKeyAssignment()"}},
        {L"itemselect", L"macro_name_list", 0, {"OnMacroSelected()"}},
        {L"itemselect", L"custom_eq_name_combo", 0, {"OnCustomEqSelected()"}},
        {L"itemselect", L"light_combo_ZZCCmodeSelect", 0, {"OnZZCCModeSelected()"}},
        {L"itemselect", L"light_combo_audiomodeSelect", 0, {"ApplyAudioLightSetting()"}},
        {L"itemselect", L"Screen_tool_combo_Select", kKeyboard, {"ScreenToolSelected(0)"}},
        {L"itemselect", L"Pixel_size_combo_Select", kKeyboard, {"PixelSizeSelected(0)"}},
        {L"itemselect", L"screen_mode_combo_Select", kKeyboard, {"ScreenModeSelected(0)"}},
        {L"itemactivate", L"macro_action", 0, {"ShowMacroActionMenu(macro_action)"}},
        {L"colorchanged", L"deng_Color_Pallet", 0, {"OnPaletteColorChanged()"}},
        {L"colorchanged", L"deng_audioColor_Pallet", 0, {"OnAudioPaletteColor()"}},
        {L"click_select_end", L"device_key_light", 0, {"ApplyKeySelectionLight(device_key_light)"}},
        {L"click_select_end", L"mouse_device_key_light", 0, {"ApplyMouseKeySelectionLight(mouse_device_key_light)"}},
        {L"windowsize", L"root", 0, {}},
        {L"msenter", L"default_btn", 0, {}},
        {L"msleave", L"default_btn", 0, {}},
        {L"itemclick", L"default_btn", 0, {}},
        {L"textchanged", L"default_btn", 0, {}},
        {L"click_wpremove", L"default_btn", 0, {}},
        {L"click_wpedit", L"default_btn", 0, {}},
        {L"click_wpadd", L"default_btn", 0, {}},
        {L"click_wpselect", L"default_btn", 0, {}},
        {L"Click", L"default_btn", 0, {}},  // types compare exactly
        // Selection changes: families.
        {L"selectchanged", L"DPI_enable_check_2", kMouse, Then({"DpiStageEnable(2)"}, kCommitWrite)},
        {L"selectchanged", L"DPI_select_check_2", kMouse, Then({"DpiStageSelect(2)"}, kCommitWrite)},
        {L"selectchanged", L"DPI_select_check_5", 0, {}},
        {L"selectchanged", L"mouse_device_seting_option_2", 0, {"OnMouseSettingOption(2)"}},
        {L"selectchanged", L"shoot_gun_op_6", 0, {"OnGunSelected(6)"}},
        {L"selectchanged", L"bullet_op_3", 0, {"OnBulletSelected(3)"}},
        {L"selectchanged", L"magic_option_4", 0, {"OnMagicVoiceSelected(4)"}},
        {L"selectchanged", L"6533_eq_option_1", 0, {"OnEqPresetSelected(1)"}},
        {L"selectchanged", L"key_ComBox_check_2", 0, {"OnModifierCheck(2)"}},
        {L"selectchanged", L"frame_option_7", kKeyboard, {"SelectFrame(7)"}},
        // Selection changes: first chain.
        {L"selectchanged", L"pointer_precision_check", kMouse, Then({"PointerPrecision(0)"}, kCommit)},
        {L"selectchanged", L"scrolls_page_check", kMouse, Then({"ScrollByPage(0)"}, kCommit)},
        {L"selectchanged", L"synchro_device_select", 0, {}},
        // Selection changes: second chain (the tab rows are tested below).
        {L"selectchanged", L"device_select", 0, {"OnDeviceSelected()"}},
        {L"selectchanged", L"frame_option", 0, {"SelectScreenPage(0)"}},
        {L"selectchanged", L"uploading_option", 0, {"SelectScreenPage(1)"}},
        {L"selectchanged", L"deng_FXL_check", 0, {"OnDirectionCheck(1)"}},
        {L"selectchanged", L"deng_FXR_check", 0, {"OnDirectionCheck(0)"}},
        {L"selectchanged", L"deng_7color_check", 0, {"OnSevenColorCheck()"}},
        {L"selectchanged", L"bullet_x_check", 0, {"OnBulletXCheck()"}},
        {L"selectchanged", L"bullet_y_check", 0, {"OnBulletYCheck()"}},
        {L"selectchanged", L"magic_enable_option", 0, {"OnMagicVoiceToggle()"}},
        {L"selectchanged", L"6533_MicIn_option", 0, {"OnMicInToggle()"}},
        {L"selectchanged", L"6533_MicMoniter_option", 0, {"OnMicMonitorToggle()"}},
        {L"selectchanged", L"deng_7audiocolor_check", 0, {"ApplyAudioLightSetting()"}},
        {L"selectchanged", L"audio_BkColor_check", 0, {"ReapplyAudioLightSetting()"}},
        {L"selectchanged", L"audio_FgColor_check", 0, {"ReapplyAudioLightSetting()"}},
        // Value changes.
        {L"valuechanged", L"DPI_slider_3", kMouse, Then({"DpiSliderReleased(3)"}, kCommitWrite)},
        {L"valuechanged", L"DPI_slider_5", 0, {}},
        {L"valuechanged", L"6533_eq_hz_slider_9", 0, {"OnEqBandChanged(9)"}},
        {L"valuechanged", L"pointer_speed_slider", kMouse, Then({"PointerSpeed(0)"}, kCommit)},
        {L"valuechanged", L"scroll_speed_slider", kMouse, Then({"ScrollSpeed(0)"}, kCommit)},
        {L"valuechanged", L"double_click_slider", kMouse, Then({"DoubleClickSpeed(0)"}, kCommit)},
        {L"valuechanged", L"deng_light_slider", 0, {"OnBrightnessChanged()"}},
        {L"valuechanged", L"deng_speed_slider", 0, {"OnSpeedChanged()"}},
        {L"valuechanged", L"6533_MicIn_slider", 0, {"OnMicInVolume()"}},
        {L"valuechanged", L"6533_MicMoniter_slider", 0, {"OnMicMonitorVolume()"}},
        {L"valuechanged", L"key_shake_slider", 0, {"OnKeyShakeChanged()"}},
        {L"movevaluechanged", L"DPI_slider_0", kMouse, {"DpiSliderMoving(0)"}},
        {L"movevaluechanged", L"DPI_slider_-1", 0, {}},
        // Focus: the fields that act only on leaving (the number fields
        // are below).
        {L"setfocus", L"keyset_keyboard_text_edit", 0, {"SetKeyCaptureHook(1)"}},
        {L"killfocus", L"keyset_keyboard_text_edit", 0, {"SetKeyCaptureHook(0)"}},
        {L"return", L"keyset_keyboard_text_edit", 0, {}},
        {L"return", L"device_profile_name_edit", 0, {}},
    };
    // These are all the key-assignment combos. Each one whose row is not written out above only
    // applies the assignment.
    for (const wchar_t* name :
         {L"keyset_function_combo", L"keyset_mousekey_combo", L"keyset_mouseswing_combo", L"keyset_mousewheel_combo",
          L"keyset_mousedpi_combo", L"keyset_media_combo", L"keyset_system_combo", L"keyset_macro_combo",
          L"keyset_macro_over_combo", L"keyset_gunkey_combo", L"keyset_combokey_combo"}) {
        // These two names already have rows above, where a select call comes before the apply.
        // Pushing them here as well would add a second row for the same notification that expects
        // a different log, and one of the two would always fail.
        if (std::wstring(name) == L"keyset_function_combo" || std::wstring(name) == L"keyset_macro_over_combo")
            continue;
        // The row needs any device, so it is checked under all four kinds with the same single
        // call.
        rows.push_back({L"itemselect", name, 0, {"ApplyKeyAssignment()"}});
    }
    // The number fields apply on leaving and on Enter alike.
    for (const wchar_t* type : {L"killfocus", L"return"})
        for (const NumberField& field : kNumberFields)
            rows.push_back({type, field.name, field.needs, Then({field.apply}, field.after)});
    // Only indices 0 and 4 of the DPI edit family are listed as acting. Index 5 is past the
    // family, so neither leaving it nor pressing Enter may log anything.
    rows.push_back({L"killfocus", L"DPI_edit_5", 0, {}});
    rows.push_back({L"return", L"DPI_edit_5", 0, {}});
    return rows;
}

// Every row is tried under all four kinds. For example, uploading_frame_btn needs kKeyboard, so it
// expects {"UploadCurrentFrame(0)"} with kKeyboard and an empty log with kNone, kMouse and kPad.
TEST_F(DispatchTest, EveryRowReachesItsOperationUnderItsDeviceCondition) {
    for (const Row& row : AllRows()) {
        for (int kind : {kNone, kKeyboard, kMouse, kPad}) {
            UseDevice(kind);
            // Clearing before each Send keeps calls from the previous row or kind out of the
            // comparison.
            wnd_->Clear();
            Send(row.type, row.name);
            // The expectation is all or nothing: the full log when the kind matches or the row
            // needs none, and otherwise an empty one.
            const bool acts = row.needs == 0 || row.needs == kind;
            EXPECT_EQ(wnd_->calls, acts ? row.calls : Calls{})
                << win::ToUtf8(row.type) << " " << win::ToUtf8(row.name) << " with device kind " << kind;
        }
    }
}

// Enter applies a number field, which keeps the focus; the focus leaving it
// (or Enter again) applies it once more only when its text changed since.
TEST_F(DispatchTest, ANumberFieldIsAppliedAgainOnlyWhenItChangedSinceEnter) {
    // Each case is a sequence of steps on one number field, and the expected number of times its
    // apply call is logged.
    struct Case {
        const char* name;
        std::vector<const wchar_t*> steps;  // notifications; "type": the user changes the text
        // Only the apply string is counted, so the Commit and Write tails of the device fields do
        // not affect the count.
        int applies;
    };
    // Enter applies the field and absorbs the next leave once, while the text is unchanged. In the
    // last case, Enter applies (1), the first leave is absorbed, and the second leave applies
    // again (2). In "Enter, typed, left" the text changes from "20" to "200", so the leave applies
    // (2).
    const Case cases[] = {
        {"left", {L"killfocus"}, 1},
        {"Enter", {L"return"}, 1},
        {"Enter, left", {L"return", L"killfocus"}, 1},
        {"Enter twice", {L"return", L"return"}, 1},
        {"Enter, typed, left", {L"return", L"type", L"killfocus"}, 2},
        {"Enter, typed, Enter, left", {L"return", L"type", L"return", L"killfocus"}, 2},
        {"Enter, left, left again after a visit", {L"return", L"killfocus", L"killfocus"}, 2},
    };
    // The vector owned by the test holds every edit built here, so each pointer passed to SendFrom
    // stays valid until the test ends rather than only for its case.
    std::vector<std::unique_ptr<CEditUI>> edits;
    for (const NumberField& field : kNumberFields) {
        for (const Case& c : cases) {
            SCOPED_TRACE(win::ToUtf8(field.name) + ": " + c.name);
            // Using the field's own kind makes its condition hold. A field with needs 0 runs under
            // kNone, which still acts by the dispatch table.
            UseDevice(field.needs);
            wnd_->Clear();
            // Each case gets a fresh edit starting from the text "20", so text typed in one case
            // never leaks into the next.
            CEditUI* edit = edits.emplace_back(std::make_unique<CEditUI>()).get();
            edit->SetName(field.name);
            edit->SetText(L"20");
            for (const wchar_t* step : c.steps) {
                // "type" is never sent as a notification. It only sets the text to "200" between
                // notifications, which is the change that lets a leave after Enter apply again.
                if (std::wstring(step) == L"type")
                    edit->SetText(L"200");
                else
                    SendFrom(edit, step);
            }
            // Under SCOPED_TRACE, a wrong count names both the field and the case.
            EXPECT_EQ(std::count(wnd_->calls.begin(), wnd_->calls.end(), field.apply), c.applies);
        }
    }
}

// The polling-rate option is dispatched by device kind rather than gated by one kind. Here `needs`
// holds the kind to use and `calls` is the full expectation: the mouse and keyboard each get their
// own call with Commit and Write, and the pad and no device get nothing.
TEST_F(DispatchTest, ReportRateRowsFollowTheDeviceKind) {
    const Row cases[] = {
        {L"selectchanged", L"polling_rate_option_3", kMouse, Then({"MousePollingRate(3)"}, kCommitWrite)},
        {L"selectchanged", L"polling_rate_option_3", kKeyboard, Then({"KeyboardPollingRate(3)"}, kCommitWrite)},
        {L"selectchanged", L"polling_rate_option_3", kPad, {}},
        {L"selectchanged", L"polling_rate_option_3", kNone, {}},
    };
    for (const Row& c : cases) {
        UseDevice(c.needs);
        wnd_->Clear();
        Send(c.type, c.name);
        EXPECT_EQ(wnd_->calls, c.calls) << "kind " << c.needs;
    }
}

// A key index must be below the current page's key count: 0 to 103 on the keyboard and 0 to 7 on
// the mouse. With no device there is no page and nothing is logged. KEY_7 reaches the family
// despite the case, while key_butt_keysave goes to the name table even though it shares the
// prefix.
TEST_F(DispatchTest, KeyFamilyTakesOnlyKeysOfTheCurrentPage) {
    struct Case {
        const wchar_t* name;
        int kind;
        Calls calls;
    } cases[] = {
        {L"key_7", kKeyboard, {"OnDeviceKeyClick(7)"}},
        {L"KEY_7", kMouse, {"OnDeviceKeyClick(7)"}},
        {L"key_7", kNone, {}},
        {L"key_103", kKeyboard, {"OnDeviceKeyClick(103)"}},
        {L"key_104", kKeyboard, {}},  // the keyboard page has 104 keys
        {L"key_8", kMouse, {}},       // and the mouse page 8
        {L"key_x", kKeyboard, {}},
        {L"key_-1", kKeyboard, {}},
        {L"key_butt_keysave", kKeyboard, {"ApplyKeyAssignment()"}},
    };
    for (const Case& c : cases) {
        UseDevice(c.kind);
        wnd_->Clear();
        Send(L"click", c.name);
        EXPECT_EQ(wnd_->calls, c.calls) << win::ToUtf8(c.name) << " kind " << c.kind;
    }
}

// The picker selects a key only with a keyboard or mouse, but it applies the assignment under
// every kind. Indices run from 0 to 125. An index of 126, or a zero-padded index such as 040, logs
// nothing at all, not even the apply.
TEST_F(DispatchTest, KeyPickerSelectsOnKeyboardAndMousePagesThenAppliesAlways) {
    struct Case {
        const wchar_t* name;
        int kind;
        Calls calls;
    } cases[] = {
        {L"keyboard_key_40", kMouse, {"SelectKeySetKey(40)", "ApplyKeyAssignment()"}},
        {L"keyboard_key_0", kKeyboard, {"SelectKeySetKey(0)", "ApplyKeyAssignment()"}},
        {L"keyboard_key_125", kKeyboard, {"SelectKeySetKey(125)", "ApplyKeyAssignment()"}},
        {L"keyboard_key_40", kPad, {"ApplyKeyAssignment()"}},
        {L"keyboard_key_40", kNone, {"ApplyKeyAssignment()"}},
        {L"keyboard_key_126", kKeyboard, {}},
        {L"keyboard_key_040", kKeyboard, {}},
    };
    for (const Case& c : cases) {
        UseDevice(c.kind);
        wnd_->Clear();
        Send(L"selectchanged", c.name);
        EXPECT_EQ(wnd_->calls, c.calls) << win::ToUtf8(c.name) << " kind " << c.kind;
    }
}

TEST_F(DispatchTest, CloseButtonHidesToTheTrayAndStops) {
    // The three pages are locals, and the window's lists hold only pointers to them, which is why
    // the lists are emptied before the test returns.
    FakePage mouse(kMouse, &wnd_->calls), keyboard(kKeyboard, &wnd_->calls), pad(kPad, &wnd_->calls);
    // Every page starts with its power shown set to 1, so any difference in GetWindowHidden
    // afterwards comes from the close handling alone.
    for (FakePage* p : {&mouse, &keyboard, &pad}) p->SetShowPower(1);
    wnd_->Mice().push_back(&mouse);
    wnd_->Keyboards().push_back(&keyboard);
    wnd_->MousePads().push_back(&pad);
    ASSERT_TRUE(wnd_->IsVisible());

    // After the upper-case close name, the mouse and keyboard pages report hidden as 1 while the
    // pad page stays at 0. The window logs exactly two calls and is no longer visible.
    Send(L"click", L"CLOSEBTN");
    EXPECT_EQ(wnd_->calls, (Calls{"CloseChildWindows()", "HideScreenEditor()"}));
    EXPECT_FALSE(wnd_->IsVisible());
    EXPECT_EQ(mouse.GetWindowHidden(), 1);
    EXPECT_EQ(keyboard.GetWindowHidden(), 1);
    EXPECT_EQ(pad.GetWindowHidden(), 0);
    EXPECT_EQ(isFirst.load(), 1);

    // The skin's own close button: the window stays, hidden.
    wnd_->ShowWindow(true, true);
    wnd_->Clear();
    // This close is sent with the third argument true. Pump lets queued window messages run before
    // the test checks that the HWND still exists and that the window is hidden.
    Send(L"click", L"closebtn", true);
    mainwndtest::Pump();
    EXPECT_TRUE(win::IsWindow(wnd_->GetHWND()));
    EXPECT_FALSE(wnd_->IsVisible());
    EXPECT_EQ(wnd_->calls, (Calls{"CloseChildWindows()", "HideScreenEditor()"}));
    // Emptying the lists keeps the window from holding pointers to the pages after they go out of
    // scope.
    wnd_->Mice().clear();
    wnd_->Keyboards().clear();
    wnd_->MousePads().clear();
}

// Minimising hides the screen editor exactly once, and restore clears the iconic state.
TEST_F(DispatchTest, CaptionButtonsAreTheSkinsOwn) {
    Send(L"click", L"minbtn", true);
    EXPECT_TRUE(wnd_->IsIconic());
    EXPECT_EQ(wnd_->Count("HideScreenEditor()"), 1);
    Send(L"click", L"restorebtn", true);
    EXPECT_FALSE(wnd_->IsIconic());
    wnd_->Clear();
    // A control of the same name that is not the caption button does nothing.
    Send(L"click", L"minbtn");
    Send(L"click", L"skinbtn");
    EXPECT_TRUE(wnd_->calls.empty());
    EXPECT_FALSE(wnd_->IsIconic());
    // The skin and settings buttons act only when sent with true. They log, in this order,
    // ShowSkinPicker and ShowSettingsWindow(0), after the unflagged sends above logged nothing.
    Send(L"click", L"skinbtn", true);
    Send(L"click", L"setbtn", true);
    EXPECT_EQ(wnd_->calls, (Calls{"ShowSkinPicker()", "ShowSettingsWindow(0)"}));
}

// Each click flips GetLightingEnabled between 1 and 0 and sets the switch text from the loaded
// language. Every case starts and ends with lighting on.
TEST_F(DispatchTest, LightingSwitchTogglesWithTextsOfTheLanguage) {
    CControlUI* lightSwitch = Find(L"control_light_status");
    ASSERT_NE(lightSwitch, nullptr);
    ASSERT_EQ(wnd_->GetLightingEnabled(), 1);
    struct Case {
        const wchar_t* language;
        const wchar_t* off;
        const wchar_t* on;
    } cases[] = {
        {L"lan_en.xml", L"Lighting not controlled", L"Lighting controlled"},
        {L"lan_cn.xml", L"不控制灯光", L"控制灯光"},
    };
    for (const Case& c : cases) {
        // Lighting is on at the start of each case, so loading a language must put that language's
        // on text on the switch before any click.
        ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(c.language));
        EXPECT_EQ(lightSwitch->GetText(), c.on);
        SendFrom(lightSwitch, L"click");
        EXPECT_EQ(wnd_->GetLightingEnabled(), 0);
        EXPECT_EQ(lightSwitch->GetText(), c.off);
        SendFrom(lightSwitch, L"click");
        EXPECT_EQ(wnd_->GetLightingEnabled(), 1);
        EXPECT_EQ(lightSwitch->GetText(), c.on);
    }
    // A language change alone re-translates the shown state.
    SendFrom(lightSwitch, L"click");
    // The click before this leaves lighting off with the Chinese text shown. Loading English alone
    // must then show the English off text.
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"lan_en.xml"));
    EXPECT_EQ(lightSwitch->GetText(), L"Lighting not controlled");
}

// The recording flag is read straight from the window's field: it is 1 after start and 0 after
// stop.
TEST_F(DispatchTest, MacroRecordingFlagFollowsStartAndStop) {
    Send(L"click", L"macro_btn_starredio");
    EXPECT_EQ(wnd_->m_nRecording, 1);
    Send(L"click", L"macro_btn_stopredio");
    EXPECT_EQ(wnd_->m_nRecording, 0);
}

// FitToScreen runs only for the exact name root while the display-fit flag is set, and it clears
// the flag. Through the sequence root (flag 0), other, the flag set, other, ROOT and root, only
// the last send fits, and it leaves the flag at 0.
TEST_F(DispatchTest, RootResizeFitsOnceAfterADisplayChange) {
    Send(L"windowsize", L"root");
    Send(L"windowsize", L"other");
    wnd_->SetDisplayFitFlag(1);
    Send(L"windowsize", L"other");
    EXPECT_TRUE(wnd_->calls.empty());
    Send(L"windowsize", L"ROOT");
    Send(L"windowsize", L"root");
    EXPECT_EQ(wnd_->calls, (Calls{"FitToScreen()"}));
    EXPECT_EQ(wnd_->GetDisplayFitFlag(), 0);
}

// Choices are not applied at once. Two quick choices lead to a single ApplySelectedProfile once
// the pump lets the timer fire, and a third choice leads to one more, for exactly two.
TEST_F(DispatchTest, ProfileChoiceAppliesOnlyTheLastWithinTheDelay) {
    Send(L"itemselect", L"device_profile_combo");
    Send(L"itemselect", L"device_profile_combo");
    EXPECT_TRUE(wnd_->calls.empty());
    // The test stops here if PumpUntil returns false, because then the check that follows would
    // mean nothing.
    ASSERT_TRUE(mainwndtest::PumpUntil([&] { return !wnd_->calls.empty(); }));
    // A third choice arms the timer anew and is applied once more.
    Send(L"itemselect", L"device_profile_combo");
    ASSERT_TRUE(mainwndtest::PumpUntil([&] { return wnd_->calls.size() >= 2; }));
    EXPECT_EQ(wnd_->calls, (Calls{"ApplySelectedProfile()", "ApplySelectedProfile()"}));
}

// The R, G and B labels are added to the window, but the sliders that drive them are locals
// carrying only a name and a value. The labels must show the channel letter and the value, as in
// "R 77".
TEST_F(DispatchTest, ColourLabelsAndPlentaPairMirrorTheirValues) {
    auto* red = AddControl<CLabelUI>(L"R_light_label");
    auto* green = AddControl<CLabelUI>(L"G_light_label");
    auto* blue = AddControl<CLabelUI>(L"B_light_label");
    auto* plentaEdit = AddControl<CEditUI>(L"plenta_DPI_edit_1");
    auto* plentaSlider = AddControl<CSliderUI>(L"plenta_DPI_slider_1");
    // A maximum of 10000 keeps the values used below, up to 6500, within the slider's range.
    plentaSlider->SetMaxValue(10000);

    struct Channel {
        const wchar_t* slider;
        CLabelUI* label;
        const wchar_t* text;
    } channels[] = {
        {L"R_light_slider", red, L"R 77"}, {L"G_light_slider", green, L"G 77"}, {L"B_light_slider", blue, L"B 77"}};
    for (const Channel& c : channels) {
        CSliderUI slider;
        slider.SetName(c.slider);
        slider.SetValue(77);
        SendFrom(&slider, L"valuechanged");
        EXPECT_EQ(c.label->GetText(), c.text);
    }

    plentaSlider->SetValue(3200);
    // Moving the slider copies its value as text into the plenta edit of the same index.
    SendFrom(plentaSlider, L"movevaluechanged");
    EXPECT_EQ(plentaEdit->GetText(), L"3200");

    // Typed, then left or Enter pressed.
    struct Typed {
        const wchar_t* text;
        const wchar_t* how;
        const wchar_t* shown;
        // This is the slider value the edit must have set after the text was applied.
        int slider;
    } typed[] = {{L"50", L"killfocus", L"200", 200},   {L"99999", L"killfocus", L"6500", 6500},
                 {L"abc", L"killfocus", L"200", 200},  {L"1600dpi", L"killfocus", L"1600", 1600},
                 {L"99999", L"return", L"6500", 6500}, {L"2400dpi", L"return", L"2400", 2400}};
    // Typed text is read and kept between 200 and 6500, then written back to both controls. For
    // example, "50" becomes 200, "99999" becomes 6500, "abc" becomes 200, and "1600dpi" becomes
    // 1600, whether the field is left or Enter is pressed.
    for (const Typed& t : typed) {
        SCOPED_TRACE(win::ToUtf8(t.text) + " " + win::ToUtf8(t.how));
        plentaEdit->SetText(t.text);
        SendFrom(plentaEdit, t.how);
        EXPECT_EQ(plentaEdit->GetText(), t.shown);
        EXPECT_EQ(plentaSlider->GetValue(), t.slider);
    }
    // Left after Enter, unchanged: the slider is not set again.
    plentaSlider->SetValue(800);
    SendFrom(plentaEdit, L"killfocus");
    EXPECT_EQ(plentaSlider->GetValue(), 800);
    EXPECT_TRUE(wnd_->calls.empty());
}

// Leaving the profile name field copies its current text into its tooltip.
TEST_F(DispatchTest, ProfileNameEditShowsItsTextAsToolTip) {
    auto* edit = AddControl<CEditUI>(L"device_profile_name_edit");
    edit->SetText(L"Evening games");
    SendFrom(edit, L"killfocus");
    EXPECT_EQ(edit->GetToolTip(), L"Evening games");
}

}  // namespace
}  // namespace dispatchtest
