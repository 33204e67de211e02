#include "platform/ui/combo.h"

#include "platform/os/messages.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/popup_place.h"
#include "platform/ui/render_engine.h"
#include "platform/ui/scroll_into_view.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

#include <algorithm>

using namespace win;

namespace DuiLib {

namespace {
// An open list at most this tall (unscaled) unless the skin gives its own.
constexpr int kDefaultDropHeight = 300;
constexpr DWORD kDropBackground = 0xFF262B33;
constexpr DWORD kDropBorder = 0xFF3A404C;
IListItemUI* AsItem(CControlUI* c) { return c ? static_cast<IListItemUI*>(c->GetInterface(L"ListItem")) : nullptr; }
}  // namespace

// The drop-down window: the combo's rows, borrowed into its own layout
// while it is open.
class CComboWnd : public CWindowWnd {
public:
    explicit CComboWnd(CComboUI* owner) : m_pOwner(owner) {}

    void Open() {
        CPaintManagerUI* ownerPm = m_pOwner->GetManager();
        CWindowWnd* ownerWnd = ownerPm ? ownerPm->GetWindow() : nullptr;
        RECT anchor = m_pOwner->GetPos();
        RECT win = ownerWnd ? ownerWnd->GetWindowRect() : RECT{};
        SIZE box = m_pOwner->GetDropBoxSize();
        int width = box.cx > 0 ? box.cx : anchor.right - anchor.left;
        int rows = 0;
        for (int i = 0; i < m_pOwner->GetCount(); ++i) {
            CControlUI* c = m_pOwner->GetItemAt(i);
            if (!c->IsVisible()) continue;
            SIZE s = c->EstimateSize({width, 0});
            rows += s.cy > 0 ? s.cy : 22;
        }
        // The box's height is given unscaled, like every size in a skin.
        const int maxHeight = ownerPm ? ownerPm->GetDPIObj()->Scale(box.cy > 0 ? box.cy : kDefaultDropHeight)
                                      : (box.cy > 0 ? box.cy : kDefaultDropHeight);
        int height = std::max(1, std::min(rows + 2, maxHeight));
        // Below the box, else above it, else shortened to the larger side
        // (the list scrolls), always inside the work area of its monitor.
        const RECT box_on_screen{win.left + anchor.left, win.top + anchor.top, win.left + anchor.right,
                                 win.top + anchor.bottom};
        const RECT place = PlacePopupOnScreen(box_on_screen, {width, height}).rect;
        width = place.right - place.left;
        height = place.bottom - place.top;
        // The rows keep the owner's scale in the drop window (set before the
        // window exists, so that nothing is resized by it).
        if (ownerPm) m_pm.SetDPI(ownerPm->GetDPIObj()->GetDPI());
        Create(ownerWnd ? ownerWnd->GetHWND() : nullptr, L"", UI_WS_POPUP, UI_WS_EX_TOOLWINDOW | UI_WS_EX_TOPMOST,
               place.left, place.top, width, height);
        m_pm.Init(m_hWnd);
        m_pm.SetWindow(this);
        m_pLayout = new CVerticalLayoutUI;
        m_pLayout->SetAutoDestroy(false);
        m_pLayout->EnableScrollBar(true, false);
        // The list takes its rows' background, so that a dark list is dark
        // below its last row too.
        const TListInfoUI* info = m_pOwner->GetListInfo();
        m_pLayout->SetBkColor(info && info->dwBkColor ? info->dwBkColor : kDropBackground);
        m_pLayout->SetBorderColor(kDropBorder);
        m_pLayout->SetBorderSize(1);
        m_pLayout->SetInset({1, 1, 1, 1});
        for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pLayout->Add(m_pOwner->GetItemAt(i));
        m_pm.AttachDialog(m_pLayout);
        // The rows are placed before the list scrolls to the current one: a
        // layout of no size yet would scroll it just out of sight.
        m_pLayout->SetPos({0, 0, width, height}, false);
        ShowWindow(true, true);
        ScrollIntoView(m_pOwner->GetCurSel());
        m_pm.Invalidate();
    }

    // Scrolls by whole rows (negative: up).
    void ScrollRows(int rows) {
        if (!m_pLayout) return;
        SIZE pos = m_pLayout->GetScrollPos();
        pos.cy += rows * RowHeight();
        m_pLayout->SetScrollPos(pos);
    }

    // The row under the pointer shows as the others do until the pointer
    // moves again: the keys moved the mark away from it.
    void ClearHover() { m_pm.ClearHover(); }

    // Scrolls the list so that row `index` is whole in view.
    void ScrollIntoView(int index) {
        if (m_pLayout && index >= 0 && index < m_pOwner->GetCount())
            DuiLib::ScrollIntoView(m_pLayout, m_pOwner->GetItemAt(index));
    }

    LPCTSTR GetWindowClassName() const override { return L"ComboWnd"; }

    // Closes the list after the user chose or left it with a key: the
    // keyboard goes back to the window of the combo, wherever the pointer
    // is (a list that closes because another window took the focus leaves
    // the focus there).
    void CloseToOwner() {
        m_bFocusOwner = true;
        Close();
    }

    // The combo went off with its list open: the list takes no more input
    // and closes. The close is posted, not done here: the combo may go off
    // while the list itself handles a click (a choice whose page turns the
    // combo's container off), and that handling must not return into a
    // window that is gone.
    void Withdraw() {
        Enable(false);
        CloseToOwner();
    }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_ACTIVATE && wParam == WA_INACTIVE) {
            Close();
            return 0;
        }
        if (uMsg == WM_KEYDOWN && wParam == kVkEscape) {
            CloseToOwner();
            return 0;
        }
        if (uMsg == WM_KEYDOWN && wParam == kVkReturn) {
            m_pOwner->ChooseMarked();
            return 0;
        }
        if (uMsg == WM_KEYDOWN && (wParam == kVkUp || wParam == kVkDown)) {
            m_pOwner->MoveMark(wParam == kVkUp ? -1 : 1);
            return 0;
        }
        if (uMsg == WM_DESTROY) {
            // Give the rows back before the layout goes. The pointer is no
            // longer over any of them: a row left hot would open hot again.
            if (m_pLayout) {
                for (int i = 0; i < m_pOwner->GetCount(); ++i) {
                    CControlUI* row = m_pOwner->GetItemAt(i);
                    TEventUI leave;
                    leave.Type = UIEVENT_MOUSELEAVE;
                    leave.pSender = row;
                    row->DoEvent(leave);
                    row->SetManager(m_pOwner->GetManager(), m_pOwner, false);
                }
                m_pLayout->RemoveAll();
            }
            m_pOwner->m_pWindow = nullptr;
            m_pOwner->EndMark();
            m_pOwner->m_uButtonState &= ~UISTATE_PUSHED;
            m_pOwner->Invalidate();
            CPaintManagerUI* ownerPm = m_pOwner->GetManager();
            if (m_bFocusOwner && ownerPm && ownerPm->GetWindow()) ownerPm->GetWindow()->Activate();
        }
        LRESULT res = 0;
        if (m_pm.MessageHandler(uMsg, wParam, lParam, res)) return res;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

    void OnFinalMessage(HWND) override { delete this; }

private:
    int RowHeight() const {
        for (int i = 0; i < m_pOwner->GetCount(); ++i) {
            const RECT r = m_pOwner->GetItemAt(i)->GetPos();
            if (m_pOwner->GetItemAt(i)->IsVisible() && r.bottom > r.top) return r.bottom - r.top;
        }
        return 22;
    }

    CComboUI* m_pOwner;
    bool m_bFocusOwner = false;
    CPaintManagerUI m_pm;
    CVerticalLayoutUI* m_pLayout = nullptr;
};

CComboUI::CComboUI() {
    m_ListInfo.uTextStyle = DT_VCENTER | DT_SINGLELINE;
    // As wide as the combo, as tall as kDefaultDropHeight allows, unless the
    // skin says otherwise.
    m_szDropBox = {0, 0};
}

CComboUI::~CComboUI() {
    if (m_pWindow) {
        CComboWnd* w = m_pWindow;
        m_pWindow = nullptr;
        if (HWND h = w->GetHWND()) DestroyWindow(h);
    }
}

LPCTSTR CComboUI::GetClass() const { return L"ComboUI"; }
LPVOID CComboUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"Combo") == 0) return this;
    if (DuiCompareNoCase(n, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(n);
}

CDuiString CComboUI::GetText() const {
    if (m_iCurSel < 0) return {};
    CControlUI* c = GetItemAt(m_iCurSel);
    return c ? c->GetText() : CDuiString();
}

void CComboUI::EnableChanged() {
    if (IsEnabled()) return;
    m_uButtonState = 0;
    // The rows of an open list lie in the list's window, outside the
    // combo's containers: left open, they would still take a click.
    if (m_pWindow) m_pWindow->Withdraw();
}

void CComboUI::Reindex() {
    for (int i = 0; i < GetCount(); ++i)
        if (IListItemUI* it = AsItem(GetItemAt(i))) it->SetIndex(i);
}

bool CComboUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }

void CComboUI::SetVisible(bool bVisible) { CControlUI::SetVisible(bVisible); }

void CComboUI::SetInternVisible(bool bVisible) { CControlUI::SetInternVisible(bVisible); }

bool CComboUI::AddAt(CControlUI* c, int iIndex) {
    if (!CContainerUI::AddAt(c, iIndex)) return false;
    c->SetInternVisible(true);
    if (IListItemUI* it = AsItem(c)) it->SetOwner(this);
    Reindex();
    if (m_iCurSel >= iIndex) ++m_iCurSel;
    if (m_iMarked >= iIndex) ++m_iMarked;
    return true;
}

bool CComboUI::Remove(CControlUI* c, bool bDoNotDestroy) {
    int i = GetItemIndex(c);
    return i >= 0 && RemoveAt(i, bDoNotDestroy);
}

bool CComboUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
    CloseDropWindow();
    if (!CContainerUI::RemoveAt(iIndex, bDoNotDestroy)) return false;
    Reindex();
    if (m_iCurSel == iIndex)
        m_iCurSel = -1;
    else if (m_iCurSel > iIndex)
        --m_iCurSel;
    return true;
}

void CComboUI::RemoveAll() {
    CloseDropWindow();
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

void CComboUI::CloseDropWindow() {
    if (m_pWindow && m_pWindow->GetHWND()) DestroyWindow(m_pWindow->GetHWND());
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pWindow) return true;
    m_iMarked = m_iCurSel;
    m_pWindow = new CComboWnd(this);
    m_pWindow->Open();
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    Invalidate();
    return true;
}

bool CComboUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent) {
    if (m_pWindow && bTakeFocus) m_pWindow->CloseToOwner();
    if (iIndex >= GetCount()) return false;  // no such row: nothing changes
    if (m_pWindow) {
        // A choice made while the list is open takes the mark with it.
        if (m_iMarked != m_iCurSel) ShowMarked(m_iMarked, false);
        m_iMarked = iIndex;
        if (iIndex == m_iCurSel) ShowMarked(m_iCurSel, true);
    }
    if (iIndex == m_iCurSel) return true;
    int old = m_iCurSel;
    if (IListItemUI* prev = AsItem(GetItemAt(m_iCurSel))) prev->SelectMulti(false);
    if (iIndex < 0 || GetCount() == 0) {
        m_iCurSel = -1;
        Invalidate();
        return false;
    }
    CControlUI* c = GetItemAt(iIndex);
    IListItemUI* it = AsItem(c);
    // The choice is the combo's own state: it stands while a container
    // above the combo is turned off (the user cannot change it then, the
    // program can); only a row turned off itself cannot be chosen.
    if (!it || !c->IsVisible() || !c->IsEnabledFlag()) {
        m_iCurSel = -1;
        Invalidate();
        return false;
    }
    m_iCurSel = iIndex;
    it->SelectMulti(true);
    if (bTakeFocus) SetFocus();
    Invalidate();
    if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, m_iCurSel, old);
    return true;
}

int CComboUI::ChoosableFrom(int from, int step) const {
    const int count = GetCount();
    if (count == 0 || step == 0) return -1;
    // Rows that cannot be chosen (hidden, disabled) are passed over.
    const int first = from < 0 ? (step > 0 ? 0 : count - 1) : from + step;
    for (int i = first; i >= 0 && i < count; i += step) {
        CControlUI* c = GetItemAt(i);
        if (c->IsVisible() && c->IsEnabledFlag() && AsItem(c)) return i;
    }
    return -1;
}

void CComboUI::SelectNeighbour(int step) {
    const int next = ChoosableFrom(m_iCurSel, step);
    if (next >= 0) SelectItem(next);
}

void CComboUI::ShowMarked(int index, bool marked) {
    if (index < 0 || index >= GetCount()) return;
    if (IListItemUI* row = AsItem(GetItemAt(index))) row->SelectMulti(marked);
}

void CComboUI::MoveMark(int step) {
    if (!m_pWindow) return;
    const int next = ChoosableFrom(m_iMarked, step);
    if (next < 0) return;
    ShowMarked(m_iMarked, false);
    m_iMarked = next;
    ShowMarked(m_iMarked, true);
    // Only the marked row stands out (the hover would stay on the row the
    // list scrolls away from under the pointer).
    m_pWindow->ClearHover();
    m_pWindow->ScrollIntoView(m_iMarked);
}

void CComboUI::ChooseMarked() {
    if (!m_pWindow) return;
    const int marked = m_iMarked;
    if (marked >= 0)
        SelectItem(marked, true, true);
    else
        m_pWindow->CloseToOwner();
}

void CComboUI::EndMark() {
    if (m_iMarked != m_iCurSel) ShowMarked(m_iMarked, false);
    ShowMarked(m_iCurSel, true);
    m_iMarked = -1;
}

bool CComboUI::SelectItem1(int iIndex, bool bTakeFocus, bool bNotify) {
    return SelectItem(iIndex, bTakeFocus, bNotify);
}

void CComboUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // The rows are laid out by the drop-down window, not here.
    CControlUI::SetPos(rc, bNeedInvalidate);
}

void CComboUI::DoEvent(TEventUI& event) {
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent) m_pParent->DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            Invalidate();
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_PUSHED;
                Activate();
            }
            return;
        case UIEVENT_BUTTONUP:
            if (!m_pWindow) m_uButtonState &= ~UISTATE_PUSHED;
            Invalidate();
            return;
        case UIEVENT_KEYDOWN:
            // The keys reach the combo itself when its open list has not
            // taken the keyboard; they act as in the list.
            if (event.wParam == kVkUp || event.wParam == kVkDown) {
                if (m_pWindow)
                    MoveMark(event.wParam == kVkUp ? -1 : 1);
                else
                    SelectNeighbour(event.wParam == kVkUp ? -1 : 1);
                return;
            }
            if (m_pWindow && event.wParam == kVkReturn) {
                ChooseMarked();
                return;
            }
            if (m_pWindow && event.wParam == kVkEscape) {
                CloseDropWindow();
                return;
            }
            break;
        case UIEVENT_SCROLLWHEEL:
            if (!IsEnabled()) return;
            if (m_pWindow)
                m_pWindow->ScrollRows(event.wParam == 0 ? -1 : 1);  // the open list scrolls
            else if (GetCount() > 0)
                SelectNeighbour(event.wParam == 0 ? -1 : 1);
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uButtonState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            m_uButtonState &= ~UISTATE_HOT;
            Invalidate();
            return;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CComboUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    auto is = [n](const wchar_t* name) { return DuiCompareNoCase(n, name) == 0; };
    if (m_ListInfo.SetAttribute(n, v)) return;
    if (is(L"textpadding"))
        m_rcTextPadding = ParseRectUI(v);
    else if (is(L"normalimage"))
        m_sNormalImage = v;
    else if (is(L"hotimage"))
        m_sHotImage = v;
    else if (is(L"pushedimage"))
        m_sPushedImage = v;
    else if (is(L"focusedimage"))
        m_sFocusedImage = v;
    else if (is(L"disabledimage"))
        m_sDisabledImage = v;
    else if (is(L"dropboxsize"))
        SetDropBoxSize(ParseSizeUI(v));
    else if (is(L"font"))
        m_iFont = ParseIntUI(v);
    else if (is(L"textcolor"))
        m_dwTextColor = ParseColorUI(v);
    else if (is(L"dropbox") || is(L"align") || is(L"endellipsis")) {
    } else if (is(L"selectedid"))
        SelectItem(ParseIntUI(v), false, false);
    else
        CContainerUI::SetAttribute(n, v);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
    // Hit tests stop at the combo; searches by name see the rows too.
    if (uFlags & UIFIND_HITTEST) return CControlUI::FindControl(Proc, pData, uFlags);
    return CContainerUI::FindControl(Proc, pData, uFlags);
}

bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    return CControlUI::DoPaint(hDC, rcPaint, pStopControl);
}

void CComboUI::PaintStatusImage(HDC hDC) {
    const CDuiString* img = &m_sNormalImage;
    if (!IsEnabled() && !m_sDisabledImage.IsEmpty())
        img = &m_sDisabledImage;
    else if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty())
        img = &m_sPushedImage;
    else if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty())
        img = &m_sHotImage;
    else if (IsFocused() && !m_sFocusedImage.IsEmpty())
        img = &m_sFocusedImage;
    if (!img->IsEmpty()) DrawImage(hDC, *img);
}

std::optional<CControlUI::ShownText> CComboUI::GetShownText() {
    if (GetText().IsEmpty()) return std::nullopt;
    const RECT p = Scaled(m_rcTextPadding);
    const RECT area{m_rcItem.left + p.left, m_rcItem.top + p.top, m_rcItem.right - p.right, m_rcItem.bottom - p.bottom};
    DWORD color = m_dwTextColor ? m_dwTextColor : m_ListInfo.dwTextColor;
    if (!IsEnabled()) color = m_ListInfo.dwDisabledTextColor;
    return ShownText{area, color};
}

void CComboUI::PaintText(HDC hDC) {
    const std::optional<ShownText> shown = GetShownText();
    if (!shown) return;
    RECT rc = shown->area;
    int font = m_iFont >= 0 ? m_iFont : m_ListInfo.nFont;
    CRenderEngine::DrawText(hDC, m_pManager, rc, GetText(), shown->color, font,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

}  // namespace DuiLib
