/*
 * Implements the lighting page's accessors over the controls of its skin. An accessor finds its
 * control by name through FindSubControl and, for most controls, caches the pointer in a member
 * slot the first time the search succeeds. A missing control leaves setters doing nothing and
 * getters returning -1, 0, an empty string or opaque black. SetLightInfo and SetAudioLightInfo
 * push a whole setting into the combos, sliders, colour edits, palette and colour button, and
 * SetLightInfo then calls ApplyModeLayout. GetAudioLightInfo reads the music setting back on top
 * of the copy SetAudioLightInfo kept. Each colour edit keeps a settled text so that a refresh does
 * not overwrite what the user is typing.
 */
#include "pages/light_control_ui.h"

#include <string>

#include "platform/os/debug_trace.h"
#include "platform/files/utf8.h"
#include "platform/ui/button.h"
#include "platform/ui/color_palette.h"
#include "platform/ui/combo.h"
#include "platform/ui/list.h"
#include "platform/ui/progress.h"

using namespace DuiLib;

namespace {

// The music style at which SetAudioLightInfo disables both colour groups; any other style enables
// them.
constexpr uint8_t kAudioStyleWithoutColour = 3;
constexpr int kModeItemHeight = 30;

// Packs the parts as 0xAARRGGBB with the alpha forced to 0xFF: (255, 128, 0) gives 0xFFFF8000.
DWORD OpaqueColor(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b); }

// Appends n in decimal: ("color_option_", 4) gives "color_option_4".
CDuiString Numbered(const wchar_t* prefix, int n) { return CDuiString(prefix) + std::to_wstring(n).c_str(); }

void Trace(const char* text) { win::OutputDebugStringA(text); }

}  // namespace

CLightControlUI::CLightControlUI() { SetOptionScope(); }
CLightControlUI::~CLightControlUI() = default;

CControlUI* CLightControlUI::CreateInstance() { return new CLightControlUI(); }

// --- Control look-up -------------------------------------------------------------

CControlUI* CLightControlUI::Find(const wchar_t* name) { return FindSubControl(name); }

COptionUI* CLightControlUI::FindOption(const wchar_t* name) {
    CControlUI* c = Find(name);
    return c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
}

// Only a found control is cached. While the slot is null, each call searches again, so a control
// that appears later is still picked up. Once set, the slot is never searched again.
CComboUI* CLightControlUI::Combo(CComboUI*& slot, const wchar_t* name) {
    if (!slot)
        if (CControlUI* c = Find(name)) slot = static_cast<CComboUI*>(c->GetInterface(L"Combo"));
    return slot;
}

CSliderUI* CLightControlUI::Slider(CSliderUI*& slot, const wchar_t* name) {
    if (!slot)
        if (CControlUI* c = Find(name)) slot = static_cast<CSliderUI*>(c->GetInterface(L"Slider"));
    return slot;
}

CControlUI* CLightControlUI::Control(CControlUI*& slot, const wchar_t* name) {
    if (!slot) slot = Find(name);
    return slot;
}

COptionUI* CLightControlUI::Option(COptionUI*& slot, const wchar_t* name) {
    if (!slot) slot = FindOption(name);
    return slot;
}

// Same caching as Combo, with m_pPalette as the slot.
CColorPaletteUI* CLightControlUI::Palette() {
    if (!m_pPalette)
        if (CControlUI* c = Find(L"deng_Color_Pallet"))
            m_pPalette = static_cast<CColorPaletteUI*>(c->GetInterface(L"ColorPalette"));
    return m_pPalette;
}

// --- Mode, sub-mode and custom group ------------------------------------------------

void CLightControlUI::SetLightMode(int mode) {
    CComboUI* combo = Combo(m_pModeCombo, L"light_combo_modeSelect");
    if (!combo) return;
    combo->SelectItem1(mode, false, false);
    // The layout uses the requested mode, not the selection the combo ends up with.
    ApplyModeLayout(m_nDeviceKind, mode);
}

int CLightControlUI::GetLightMode() {
    CComboUI* combo = Combo(m_pModeCombo, L"light_combo_modeSelect");
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetCustomMode(int index) {
    if (CComboUI* combo = Combo(m_pCustomCombo, L"light_combo_custommodeSelect"))
        combo->SelectItem1(index, false, false);
}

int CLightControlUI::GetCustomMode() {
    CComboUI* combo = Combo(m_pCustomCombo, L"light_combo_custommodeSelect");
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetZZCCMode(int index) {
    if (CComboUI* combo = Combo(m_pZZCCCombo, L"light_combo_ZZCCmodeSelect")) combo->SelectItem1(index, false, false);
}

int CLightControlUI::GetZZCCMode() {
    CComboUI* combo = Combo(m_pZZCCCombo, L"light_combo_ZZCCmodeSelect");
    return combo ? combo->GetCurSel() : -1;
}

// --- Sliders and colour ------------------------------------------------------------------

void CLightControlUI::SetBrightness(int value) {
    if (CSliderUI* s = Slider(m_pBrightness, L"deng_light_slider")) s->SetValue(value);
}

int CLightControlUI::GetBrightness() {
    CSliderUI* s = Slider(m_pBrightness, L"deng_light_slider");
    // Without the slider this returns 0, which cannot be told apart from a slider standing at 0.
    return s ? s->GetValue() : 0;
}

void CLightControlUI::SetSpeed(int value) {
    if (CSliderUI* s = Slider(m_pSpeed, L"deng_speed_slider")) s->SetValue(value);
}

int CLightControlUI::GetSpeed() {
    CSliderUI* s = Slider(m_pSpeed, L"deng_speed_slider");
    return s ? s->GetValue() : 0;
}

CControlUI* CLightControlUI::ColourFieldControl(ColourField field) {
    // Indexed in the order of ColourField, so it must stay in step with the enum and
    // kColourFields.
    static constexpr const wchar_t* kNames[kColourFields] = {
        L"deng_edit_R", L"deng_edit_G", L"deng_edit_B", L"deng_audioedit_R", L"deng_audioedit_G", L"deng_audioedit_B"};
    // Precondition: field is one of the six enumerators, so i is 0..5 and indexes both arrays.
    const size_t i = size_t(field);
    if (!m_colourFields[i]) {
        m_colourFields[i] = Find(kNames[i]);
        // What the template put in the field is no text of the user's.
        if (m_colourFields[i]) m_settledText[i] = m_colourFields[i]->GetText();
    }
    return m_colourFields[i];
}

void CLightControlUI::ShowColourText(ColourField field, const CDuiString& text) {
    CControlUI* c = ColourFieldControl(field);
    if (!c) return;
    c->SetText(text);
    // Stores the text read back from the control rather than the argument, so RefreshColourText
    // compares against what the field holds.
    m_settledText[size_t(field)] = c->GetText();
}

void CLightControlUI::RefreshColourText(ColourField field, const CDuiString& text) {
    CControlUI* c = ColourFieldControl(field);
    // Skips only a focused field whose text differs from its settled text. With settled "120" and
    // a focused field holding "12", the user's "12" stays; unfocused, it is overwritten. A missing
    // control falls through to ShowColourText, which returns at once.
    if (c && c->IsFocused() && c->GetText() != m_settledText[size_t(field)]) return;
    ShowColourText(field, text);
}

void CLightControlUI::ColourFieldApplied(ColourField field) {
    // Makes the typed text settled, so the next refresh replaces it even while the field keeps the
    // focus.
    if (CControlUI* c = ColourFieldControl(field)) m_settledText[size_t(field)] = c->GetText();
}

void CLightControlUI::SetRedText(const CDuiString& text) { ShowColourText(ColourField::Red, text); }

CDuiString CLightControlUI::GetRedText() {
    CControlUI* c = ColourFieldControl(ColourField::Red);
    return c ? c->GetText() : CDuiString();
}

void CLightControlUI::SetGreenText(const CDuiString& text) { ShowColourText(ColourField::Green, text); }

CDuiString CLightControlUI::GetGreenText() {
    CControlUI* c = ColourFieldControl(ColourField::Green);
    return c ? c->GetText() : CDuiString();
}

void CLightControlUI::SetBlueText(const CDuiString& text) { ShowColourText(ColourField::Blue, text); }

CDuiString CLightControlUI::GetBlueText() {
    CControlUI* c = ColourFieldControl(ColourField::Blue);
    return c ? c->GetText() : CDuiString();
}

void CLightControlUI::SetPaletteColor(DWORD argb) {
    CColorPaletteUI* palette = Palette();
    if (!palette) return;
    palette->SetSelectColor(argb);
    // Runs only when the palette exists; without one the button is left unpainted by this call.
    SetColorButtonColor(argb);
}

DWORD CLightControlUI::GetPaletteColor() {
    CColorPaletteUI* palette = Palette();
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::SetColorButtonColor(DWORD argb) {
    if (CControlUI* c = Control(m_pColorButton, L"deng_colordp_btn")) c->SetBkColor(argb);
}

DWORD CLightControlUI::GetColorOption(int n) {
    CControlUI* c = Find(Numbered(L"color_option_", n));
    // 0 when the swatch is missing, unlike the palette getters, which return opaque black.
    return c ? c->GetBkColor() : 0;
}

void CLightControlUI::SetSevenColor(int flag) {
    // Any non-zero flag checks the box.
    if (COptionUI* o = Option(m_pSevenColor, L"deng_7color_check")) o->Selected(flag != 0, false);
}

bool CLightControlUI::IsSevenColor() {
    COptionUI* o = Option(m_pSevenColor, L"deng_7color_check");
    return o && o->IsSelected();
}

void CLightControlUI::SetDirection(int flag) {
    COptionUI* left = Option(m_pLeftDirection, L"deng_FXL_check");
    COptionUI* right = Option(m_pRightDirection, L"deng_FXR_check");
    // With either option missing, neither is touched, so this call never leaves both or neither
    // selected.
    if (!left || !right) return;
    left->Selected(flag != 0, false);
    right->Selected(flag == 0, false);
}

void CLightControlUI::ShowSameModeOption(bool show) {
    // Shown only when the flag is exactly 1; any other value hides the button even when show is
    // true.
    if (CControlUI* c = Control(m_pSameMode, L"deng_same_mode")) c->SetVisible(show && m_nMultiDevice == 1);
}

void CLightControlUI::SetMultiDeviceFlag(int flag) {
    m_nMultiDevice = flag;
    const int mode = GetLightMode();
    // Re-lays the current mode after the flag changes; skipped when there is no combo or no
    // selection (-1).
    if (mode >= 0) ApplyModeLayout(m_nDeviceKind, mode);
}

// --- Whole settings --------------------------------------------------------------

void CLightControlUI::InitModeList(const std::vector<CDuiString>& names, const std::vector<int32_t>& visible,
                                   int brightnessMax, int speedMax) {
    CComboUI* combo = Combo(m_pModeCombo, L"light_combo_modeSelect");
    if (!combo) return;
    // Clears earlier items so that repeated calls do not pile up.
    combo->RemoveAll();
    for (size_t i = 0; i < names.size(); ++i) {
        auto* item = new CListLabelElementUI();
        item->SetFixedHeight(kModeItemHeight);
        item->SetResourceText(true);
        item->SetText(names[i]);
        item->SetUserData(names[i]);
        // A name without a flag of its own is offered.
        item->SetVisible(i >= visible.size() || visible[i] != 0);
        combo->Add(item);
    }
    CSliderUI* brightness = Slider(m_pBrightness, L"deng_light_slider");
    // Without the brightness slider the speed maximum is not set either.
    if (!brightness) return;
    brightness->SetMaxValue(brightnessMax);
    if (CSliderUI* speed = Slider(m_pSpeed, L"deng_speed_slider")) speed->SetMaxValue(speedMax);
}

void CLightControlUI::SetLightInfo(LightSetting setting) {
    // SetLightMode already lays the page out; the call at the end repeats it once every control
    // holds the new values.
    SetLightMode(setting.mode);
    SetBrightness(setting.brightness);
    SetSpeed(setting.speed);
    // RefreshColourText, not the setters, so a field being typed in keeps the user's text while
    // the palette and button still take the setting's colour.
    RefreshColourText(ColourField::Red, CDuiString(std::to_wstring(setting.red).c_str()));
    RefreshColourText(ColourField::Green, CDuiString(std::to_wstring(setting.green).c_str()));
    RefreshColourText(ColourField::Blue, CDuiString(std::to_wstring(setting.blue).c_str()));
    // Red 10, green 20, blue 30 gives 0xFF0A141E.
    const DWORD color = OpaqueColor(setting.red, setting.green, setting.blue);
    // Both, so the button is painted also when the palette is missing.
    SetPaletteColor(color);
    SetColorButtonColor(color);
    SetSevenColor(setting.colorful);
    SetZZCCMode(setting.subMode);
    SetDirection(setting.direction);
    ApplyModeLayout(m_nDeviceKind, setting.mode);
}

// --- Music lighting -----------------------------------------------------------------

void CLightControlUI::SetAudioLightInfo(const AudioLightSetting& setting) {
    // Kept before any control is touched, so GetAudioLightInfo starts from this setting even when
    // controls are missing.
    m_audioCopy = setting;

    if (CComboUI* combo = Combo(m_pAudioModeCombo, L"light_combo_audiomodeSelect"))
        combo->SelectItem1(setting.mode, false, false);
    else
        Trace(" SetAudioLightInfo control is NULL");
    CControlUI* button = Control(m_pAudioColorButton, L"deng_audiocolordp_btn");
    if (!button) Trace("SetAudioLightInfo colour button is NULL");

    // These options are looked up on every call, not cached.
    COptionUI* background = FindOption(L"audio_BkColor_check");
    COptionUI* foreground = FindOption(L"audio_FgColor_check");
    COptionUI* sevenColor = FindOption(L"deng_7audiocolor_check");

    uint8_t r, g, b;
    // A non-zero colour type shows the foreground colour and enables and sets the seven-colour
    // box. Zero shows the background colour and disables the box, leaving its check as it was.
    if (setting.colorType != 0) {
        r = setting.fgRed, g = setting.fgGreen, b = setting.fgBlue;
        if (background) background->Selected(false, false);
        if (foreground) foreground->Selected(true, false);
        if (sevenColor) {
            sevenColor->SetEnabled(true);
            sevenColor->Selected(setting.sevenColor != 0, false);
        }
    } else {
        r = setting.bkRed, g = setting.bkGreen, b = setting.bkBlue;
        if (background) background->Selected(true, false);
        if (foreground) foreground->Selected(false, false);
        if (sevenColor) sevenColor->SetEnabled(false);
    }

    const ColourField edits[3] = {ColourField::AudioRed, ColourField::AudioGreen, ColourField::AudioBlue};
    const uint8_t parts[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) RefreshColourText(edits[i], CDuiString(std::to_wstring(parts[i]).c_str()));

    const DWORD color = OpaqueColor(r, g, b);
    // The music palette is looked up each time, not cached.
    if (CControlUI* c = Find(L"deng_audioColor_Pallet"))
        if (auto* palette = static_cast<CColorPaletteUI*>(c->GetInterface(L"ColorPalette")))
            palette->SetSelectColor(color);
    if (button) button->SetBkColor(color);

    // Style 3 disables both colour groups; any other style enables them.
    const bool colourGroups = setting.mode != kAudioStyleWithoutColour;
    for (const wchar_t* group : {L"light_audiocolor_layout", L"audiocolorpallet_layout"})
        if (CControlUI* c = Find(group)) c->SetEnabled(colourGroups);
}

AudioLightSetting CLightControlUI::GetAudioLightInfo(int takeColor) {
    CComboUI* combo = Combo(m_pAudioModeCombo, L"light_combo_audiomodeSelect");
    CControlUI* button = Control(m_pAudioColorButton, L"deng_audiocolordp_btn");
    COptionUI* sevenColor = FindOption(L"deng_7audiocolor_check");
    COptionUI* background = FindOption(L"audio_BkColor_check");
    COptionUI* foreground = FindOption(L"audio_FgColor_check");
    // All five controls are required; without any one of them the copy comes back untouched.
    if (!combo || !button || !sevenColor || !background || !foreground) {
        Trace("GetAudioLightInfo control is NULL");
        return m_audioCopy;
    }

    // A combo without a selection leaves the style as it was rather than
    // storing -1 as style 255.
    if (combo->GetCurSel() >= 0) m_audioCopy.mode = uint8_t(combo->GetCurSel());
    m_audioCopy.sevenColor = sevenColor->IsSelected() ? 1 : 0;
    // Only background checked gives type 0; only foreground, or neither, gives 1. With both
    // checked, the type flips from the kept one: a kept 0 becomes 1 and a kept 1 becomes 0.
    const bool backgroundEdited = background->IsSelected() && (m_audioCopy.colorType != 0 || !foreground->IsSelected());
    m_audioCopy.colorType = backgroundEdited ? 0 : 1;

    if (takeColor) {
        const DWORD color = button->GetBkColor();
        // 0xFF1E90C8 gives r 0x1E, g 0x90, b 0xC8; the alpha is dropped.
        const uint8_t r = uint8_t(color >> 16), g = uint8_t(color >> 8), b = uint8_t(color);
        // colorType is 0 or 1 here, set just above.
        if (m_audioCopy.colorType == 1) {
            m_audioCopy.fgRed = r, m_audioCopy.fgGreen = g, m_audioCopy.fgBlue = b;
        } else {
            m_audioCopy.bkRed = r, m_audioCopy.bkGreen = g, m_audioCopy.bkBlue = b;
        }
    }
    // Returned by value; the changes also stay in m_audioCopy for the next call.
    return m_audioCopy;
}

DWORD CLightControlUI::GetLightAudioColor(int n) {
    const CDuiString name = Numbered(L"audiocolor_option_", n);
    // Traces the control's name converted to UTF-8 before the look-up.
    win::OutputDebugStringA((win::ToUtf8(name.str()) + " GetLightAudioColor").c_str());
    CControlUI* c = Find(name);
    // 0 when the swatch is missing.
    return c ? c->GetBkColor() : 0;
}

DWORD CLightControlUI::GetAudioPaletteColor() {
    CControlUI* c = Find(L"deng_audioColor_Pallet");
    auto* palette = c ? static_cast<CColorPaletteUI*>(c->GetInterface(L"ColorPalette")) : nullptr;
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

CDuiString CLightControlUI::GetAudioEditText(int component) {
    const wchar_t* names[3] = {L"deng_audioedit_R", L"deng_audioedit_G", L"deng_audioedit_B"};
    CControlUI* edits[3];
    // All three edits must exist even when one is asked for; a missing edit is traced and yields
    // an empty string.
    for (int i = 0; i < 3; ++i) {
        edits[i] = Find(names[i]);
        if (!edits[i]) {
            Trace("GetLightAudioColor control is NULL");
            return CDuiString();
        }
    }
    // Checked after the look-ups, so an out-of-range component still traces a missing edit first.
    if (component < 0 || component > 2) return CDuiString();
    return edits[component]->GetText();
}
