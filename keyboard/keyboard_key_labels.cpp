// The keys of the keyboard picture: their tooltips and key-set marks from the
// key list, the selection of a key for editing and the operations that
// replace the key lists.
#include <string>

#include "keyboard/corvane_keyboard_device.h"

#include "keyboard/key_position_table.h"
#include "pages/key_search.h"
#include "pages/key_set_control_ui.h"
#include "link/base/key_tables.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/resource_manager.h"
#include "shell/controls/device_key_button_ui.h"

using namespace DuiLib;

// Builds the key buttons' labels from their assigned functions. KeyLabelText picks a translated
// name by the function's code, from the key tables or the macro names. UpdateKeyLabel puts that
// name into the button's tooltip beside the default name of the key's position. UpdateKeyLabels
// walks the current page of the key list, so entry i labels button i. Names are translated through
// the hidden "text_test" label when it exists, else the resource manager.
CDuiString CCorvaneKeyboardDevice::Translate(const wchar_t* key) {
    if (!key) return CDuiString();
    CControlUI* label = FindSubControl(L"text_test");
    if (!label) return CResourceManager::GetInstance()->GetText(key);
    // The label is switched to resource text before the key is set, so GetText hands back the
    // looked-up text rather than the key.
    label->SetResourceText(true);
    label->SetText(key);
    return label->GetText();
}

CDuiString CCorvaneKeyboardDevice::TranslateName(size_t index) { return Translate(KeyNameAt(index)); }

void CCorvaneKeyboardDevice::UpdateKeyLabel(int position, const CDuiString& text) {
    // A position outside the buttons, or one without a button, is ignored without any change.
    if (position < 0 || size_t(position) >= m_keyButtons.size() || !m_keyButtons[size_t(position)]) return;
    CDeviceKeyButtonUI* button = m_keyButtons[size_t(position)];
    CDuiString defaultName;
    // The default name is that of the first KeyTable row whose function equals the position's
    // function; a position beyond KeyPositionTable, or one that no row matches, gets an empty
    // default name.
    if (size_t(position) < KeyPositionTable.size()) {
        for (size_t row = 0; row < kKeyTableCount; ++row) {
            if (KeyTable[row].function == KeyPositionTable[size_t(position)]) {
                defaultName = TranslateName(kKeyNameBase + row);
                break;
            }
        }
    }
    button->SetUserToolTitle(defaultName);
    // The key-set mark is hidden (1) when the assigned name equals the default name, ignoring
    // case; for example, default "A" and assigned "a" hide it.
    button->SetKeySetMarkHidden(defaultName.CompareNoCase(text.GetData()) == 0 ? 1 : 0);
    // The tooltip reads: default name, then the translated "Key_Set", then the assigned name.
    button->SetUserToolText(defaultName + Translate(L"Key_Set") + text);
}

bool CCorvaneKeyboardDevice::KeyLabelText(const KeyFunction& f, CDuiString* text) {
    auto firstByParams = [&](const KeyCodeEntry* table, size_t count, size_t base) {
        const int row = FindRowByParams(table, count, f);
        if (row < 0) return false;
        *text = TranslateName(base + size_t(row));
        return true;
    };
    // Every row whose parameter 1 matches relabels; the last one stands.
    auto lastByParam1 = [&](const KeyCodeEntry* table, size_t count, size_t base) {
        bool found = false;
        for (size_t row = 0; row < count; ++row) {
            if (table[row].function.param1 != f.param1) continue;
            *text = TranslateName(base + row);
            found = true;
        }
        return found;
    };
    auto firstMouseFunction = [&](bool withParam2) {
        for (size_t row = 0; row < kMouseFunctionTableCount; ++row) {
            const KeyFunction& r = MouseFunctionTable[row].function;
            // Without withParam2 only the code and parameter 1 must match, so the first row
            // sharing them wins whatever its parameter 2.
            if (r.code == f.code && r.param1 == f.param1 && (!withParam2 || r.param2 == f.param2)) {
                *text = TranslateName(kMouseFunctionNameBase + row);
                return true;
            }
        }
        return false;
    };
    switch (f.code) {
        case kFunctionMouseButton:
            return lastByParam1(MouseKeyTable, kMouseKeyTableCount, kMouseKeyNameBase);
        case kFunctionSwing:
            *text = TranslateName(kSwingNameBase + ((f.param2 & 0x80) ? 1 : 0));
            return true;
        case kFunctionWheel:
            *text = TranslateName(kWheelNameBase + ((f.param2 & 0x80) ? 1 : 0));
            return true;
        case kFunctionDpiStep:
            return lastByParam1(DpiKeyTable, kDpiKeyTableCount, kDpiNameBase);
        case kFunctionFire:
            *text = TranslateName(kFireName);
            return true;
        case kFunctionDpiShift:
            // Any DPI-shift function takes the name of the first table row with that code; its
            // parameters are not compared.
            for (size_t row = 0; row < kMouseFunctionTableCount; ++row) {
                if (MouseFunctionTable[row].function.code != kFunctionDpiShift) continue;
                *text = TranslateName(kMouseFunctionNameBase + row);
                return true;
            }
            return false;
        case kFunctionNone:
        case kFunctionKeyboardKey:
            return KeyboardKeyText(f, text);
        case kFunctionShortcut:
            return firstByParams(ShortcutKeyTable, kShortcutKeyTableCount, kShortcutNameBase);
        case kFunctionShowWindow:
            return firstMouseFunction(true);
        case kFunctionConsumer:
            return firstByParams(MediaKeyTable, kMediaKeyTableCount, kMediaNameBase);
        case kFunctionSystem:
            return firstByParams(SystemKeyTable, kSystemKeyTableCount, kSystemNameBase);
        case kFunctionMacro:
        case kFunctionMacroRepeat:
            // Parameter 1 indexes the macro names; an index past the end returns false and leaves
            // the text as it was.
            if (m_macroNames.empty() || f.param1 >= m_macroNames.size()) return false;
            *text = m_macroNames[f.param1];
            return true;
        case kFunctionDeviceKey:
        case kFunctionMKey:
            // Device and M keys first try the mouse functions by code and parameter 1, then an
            // exact match in KeyTable.
            if (firstMouseFunction(false)) return true;
            for (size_t row = 0; row < kKeyTableCount; ++row) {
                if (!(KeyTable[row].function == f)) continue;
                *text = TranslateName(kKeyNameBase + row);
                return true;
            }
            return false;
        // These codes give no label, so UpdateKeyLabels leaves those buttons' tooltips as they
        // were.
        case 0x15:
        case 0x21:
        case 0x50:
        case 0x60:
        case kFunctionCombo:
        case 0xC0:
            return false;
        default:
            // A function without a label rule is shown as switched off, in the
            // user's language.
            *text = Translate(L"close_text");
            return true;
    }
}

bool CCorvaneKeyboardDevice::KeyboardKeyText(const KeyFunction& f, CDuiString* text) {
    // The order matters: an exact row, then the switched-off text for empty parameters, then the
    // combo table, and only then the joined names.
    const int row = FindRowByParams(KeyTable, kKeyTableCount, f);
    if (row >= 0) {
        *text = TranslateName(kKeyNameBase + size_t(row));
        return true;
    }
    if (f.param1 == 0 && f.param2 == 0) {
        *text = Translate(L"close_text");
        return true;
    }
    for (size_t r = 0; r < kComboKeyTableCount; ++r) {
        if (!(ComboKeyTable[r].function == f)) continue;
        *text = TranslateName(kComboNameBase + r);
        return true;
    }
    // A combination: every row of the code that shares the modifier byte or
    // the key byte adds its name.
    CDuiString joined;
    for (size_t r = 0; r < kKeyTableCount; ++r) {
        const KeyFunction& k = KeyTable[r].function;
        // A row joins when it has the same code and shares at least one parameter. With parameters
        // (X, Y), rows (code, X, 0) and (code, 0, Y) both join, in table order, as "first+second".
        if (k.code != f.code || (k.param1 != f.param1 && k.param2 != f.param2)) continue;
        if (!joined.IsEmpty()) joined += L"+";
        joined += TranslateName(kKeyNameBase + r);
    }
    // Nothing shares either byte, so the caller keeps the old label.
    if (joined.IsEmpty()) return false;
    *text = joined;
    return true;
}

void CCorvaneKeyboardDevice::UpdateKeyLabels() {
    // Entry i of this copy of the page stands for button position i.
    const std::vector<KeyListEntry> keys = m_keys.Page();
    for (size_t i = 0; i < keys.size(); ++i) {
        CDuiString text;
        // Entries without a label keep their previous tooltip.
        if (KeyLabelText(keys[i].current.function, &text)) UpdateKeyLabel(int(i), text);
    }
}

void CCorvaneKeyboardDevice::SelectKey(int position) {
    // Only a key of the list can be edited (a short "KeyList" has fewer).
    if (position < 0 || size_t(position) >= m_keys.Page().size()) return;
    // The base selection runs only after the range check, and the editor then shows that same
    // entry.
    CCorvaneUSBDevice::SelectKey(position);
    if (m_pKeySetControl) {
        m_pKeySetControl->ShowKeySetLayout(true);
        m_pKeySetControl->SetKeyAssignment(m_keys.Page()[size_t(position)]);
    }
    DeselectKeyOptions();
}

void CCorvaneKeyboardDevice::SetSecondaryKeyList(const std::vector<KeyListEntry>& keys) {
    // The list is kept here and in the profile from the same input, so both hold equal lists.
    m_secondaryKeyList = keys;
    m_profile.SetOtherKeyList(keys);
}
