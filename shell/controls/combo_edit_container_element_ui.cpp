/*
 * A list row whose content is built from a skin on init and which notes when the user has changed
 * it. After building, it looks up three named children. It sets m_bModified on any selection
 * change and on Return from the delay edit. It handles mouse and key input as a list row: double
 * click and Return activate it, a press selects it (or toggles it under Control in a multi-select
 * owner), and release reports an item click. Events it does not handle go to the owning list, or
 * to the base classes when there is no owner.
 */
#include "shell/controls/combo_edit_container_element_ui.h"

#include "platform/ui/dialog_builder.h"
#include "platform/ui/input_state.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/virtual_keys.h"

using namespace DuiLib;

CControlUI* CComboEditContainerElementUI::CreateInstance() { return new CComboEditContainerElementUI(); }

LPCTSTR CComboEditContainerElementUI::GetClass() const { return kClassName; }

LPVOID CComboEditContainerElementUI::GetInterface(LPCTSTR pstrName) {
    // A null name skips the comparison and is answered by the base class.
    if (pstrName && CDuiString(pstrName) == kClassName) return this;
    return CListContainerElementUI::GetInterface(pstrName);
}

void CComboEditContainerElementUI::DoInit() {
    CDialogBuilder builder;
    CControlUI* content = builder.Create(kSkin, nullptr, nullptr, m_pManager, nullptr);
    // Clearing the row and the pointers first means a second DoInit neither keeps old children nor
    // points at removed ones; if the skin fails to build, all three pointers stay null.
    RemoveAll();
    m_pText1 = m_pText2 = m_pDelayEdit = nullptr;
    if (content) Add(content);
    // Looked up inside this row: every row has controls of these names.
    m_pText1 = FindSubControl(L"text1");
    m_pText2 = FindSubControl(L"text2");
    m_pDelayEdit = FindSubControl(L"delay_edit");
}

void CComboEditContainerElementUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
    const CDuiString name(pstrName ? pstrName : L"");
    // The row's state pictures are dropped, and every other attribute goes straight to the
    // container, bypassing the list element's own handling.
    if (name == L"normalimage" || name == L"hotimage" || name == L"selectedimage") return;
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CComboEditContainerElementUI::Notify(TNotifyUI& msg) {
    // A selection change from any sender counts; Return counts only when the delay edit sent it.
    if (msg.sType == DUI_MSGTYPE_SELECTCHANGED ||
        (msg.sType == DUI_MSGTYPE_RETURN && m_pDelayEdit && msg.pSender == m_pDelayEdit))
        m_bModified = true;
}

void CComboEditContainerElementUI::DoEvent(TEventUI& event) {
    // When there is no owner, the container flag picks the base class: the container for mouse
    // events while the mouse is off, the plain control otherwise.
    auto toOwner = [this](TEventUI& e, bool container) {
        if (m_pOwner)
            m_pOwner->DoEvent(e);
        else if (container)
            CContainerUI::DoEvent(e);
        else
            CControlUI::DoEvent(e);
    };
    // With mouse input off, every mouse event strictly between the bounds is passed on untouched.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        toOwner(event, true);
        return;
    }
    switch (event.Type) {
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                Activate();
                Invalidate();
            }
            return;
        case UIEVENT_KEYDOWN:
            if (IsEnabled() && event.wParam == kVkReturn) {
                Activate();
                Invalidate();
                if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled()) {
                // Control-click in a multi-select owner toggles this row on its own; any other
                // press selects it.
                if (m_pOwner && m_pOwner->IsMultiSelect() && IsKeyDownUI(kVkControl)) {
                    if (IsSelected())
                        m_pOwner->UnSelectItem(GetIndex());
                    else
                        m_pOwner->SelectMultiItem(GetIndex(), true);
                } else {
                    Select(true, true);
                }
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (IsEnabled() && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
            return;
        // Mouse moves are swallowed, so neither the owner nor a base class sees them.
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            // Leave is handled even when the row is disabled, so a row disabled while hot still
            // loses its hot state.
            if (m_uButtonState & UISTATE_HOT) {
                m_uButtonState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_TIMER:
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
            return;
        case UIEVENT_CONTEXTMENU:
            if (IsContextMenuUsed()) {
                if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
                return;
            }
            // Without a context menu, the event goes on to the owner.
            break;
        default:
            break;
    }
    toOwner(event, false);
}
