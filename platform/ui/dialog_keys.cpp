// The paint manager's dialog keys: Return presses the window's default
// button and Escape its cancel button, as the skin names them.

#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/virtual_keys.h"

namespace DuiLib {

namespace {

bool IsPushButton(CControlUI* c) { return c->GetInterface(L"Button") != nullptr && !c->GetInterface(L"Option"); }

}  // namespace

CControlUI* CPaintManagerUI::FirstPressable(const CDuiString& names) const {
    int start = 0;
    while (start <= names.GetLength()) {
        int end = names.Find(L',', start);
        if (end < 0) end = names.GetLength();
        CDuiString name = names.Mid(start, end - start);
        name.Trim();
        start = end + 1;
        if (name.IsEmpty()) continue;
        CControlUI* c = FindControl(name);
        if (c != nullptr && c->IsVisible() && c->IsEnabled()) return c;
    }
    return nullptr;
}

bool CPaintManagerUI::FocusKeepsKey(WPARAM vk) const {
    CControlUI* focus = m_pFocus;
    if (focus == nullptr) return false;
    if (auto* combo = static_cast<CComboUI*>(focus->GetInterface(L"Combo")); combo && combo->IsDropped()) return true;
    if (vk != kVkReturn) return false;
    if (auto* edit = static_cast<CRichEditUI*>(focus->GetInterface(L"RichEdit")); edit && edit->IsWantReturn())
        return true;
    // A push button the user moved the focus to is the one Return presses,
    // as Space does.
    return IsPushButton(focus) && focus->IsVisible() && focus->IsEnabled();
}

bool CPaintManagerUI::PressDialogButton(WPARAM vk) {
    if (vk != kVkReturn && vk != kVkEscape) return false;
    if (FocusKeepsKey(vk)) return false;
    CControlUI* button = vk == kVkReturn ? GetDefaultButton() : GetCancelButton();
    if (button == nullptr) return false;
    // The focus moves first, as on a click: an edit that takes its value
    // when it loses the focus has done so before the button acts.
    SetFocus(button);
    if (button->GetManager() != this || !IsInTree(button)) return true;
    button->Activate();
    return true;
}

void CPaintManagerUI::SetFirstFocus() {
    if (CControlUI* button = GetDefaultButton()) {
        SetFocus(button);
        return;
    }
    // A dialog without a default button starts with no focus rather than
    // on its caption's first button, which Return would press.
    if (HasDialogKeys()) return;
    SetNextTabControl();
}

}  // namespace DuiLib
