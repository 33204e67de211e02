/*
 * Keeps an ordered list of child controls plus two optional scroll bars, and drives them through
 * ownership, layout, painting, hit-testing and scrolling. Adding a child hands it to the paint
 * manager or just sets its parent. Removing goes through ReleaseChild, which detaches the child,
 * deletes it at once or queues it for the manager's delayed cleanup. Every change to the list
 * drops the manager's name map and asks for a layout, and SetPos then places children inside
 * GetClientPos. Scrolling moves the bars, then reruns SetPos so floating children are placed with
 * the scroll offset subtracted. DoPaint walks the list first to last, while hit-testing walks it
 * last to first.
 */
#include "platform/ui/container.h"

#include "platform/ui/paint_manager.h"
#include "platform/ui/render_engine.h"

#include <algorithm>

namespace DuiLib {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    m_bDelayedDestroy = false;  // the children go with their container
    RemoveAll();
    // The scroll bars are not in m_items, so RemoveAll never reaches them and they are deleted
    // here directly.
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

LPCTSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

// Names compare case-insensitively. The static_cast picks the matching base subobject, so callers
// asking for "IContainer" get a pointer adjusted for the second base class. Other names fall
// through to CControlUI.
LPVOID CContainerUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
    if (DuiCompareNoCase(n, L"Container") == 0) return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(n);
}

// Any index outside 0..count-1, negatives included, yields nullptr. RemoveAt relies on this to
// reject bad indices before erasing.
CControlUI* CContainerUI::GetItemAt(int i) const {
    if (i < 0 || i >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(i)];
}

// Compares pointers only, so it finds direct children alone and returns -1 for anything deeper in
// the tree.
int CContainerUI::GetItemIndex(CControlUI* c) const {
    auto it = std::find(m_items.begin(), m_items.end(), c);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// iIndex is the final position after the move and must lie in 0..count-1. For example, with 4
// children, moving the one at 0 to 3 erases it (3 left) and inserts it at 3, which is the end. A
// control that is not a child is refused.
bool CContainerUI::SetItemIndex(CControlUI* c, int iIndex) {
    int from = GetItemIndex(c);
    if (from < 0 || iIndex < 0 || iIndex >= GetCount()) return false;
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + iIndex, c);
    // Child order changed, so any name lookup cached by the manager is dropped before the relayout
    // request.
    if (m_pManager) m_pManager->InvalidateNameMap();
    NeedUpdate();
    return true;
}

// Appending is insertion at the current count, the one index AddAt accepts beyond the last child.
bool CContainerUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }

bool CContainerUI::AddAt(CControlUI* c, int iIndex) {
    // Refuses null, indices outside 0..count, and a control that is already a child, so a pointer
    // can appear in m_items only once.
    if (!c || iIndex < 0 || iIndex > GetCount() || GetItemIndex(c) >= 0) return false;
    // With a manager, the child is registered through InitControls with this container as its
    // parent. Without one, only the parent is set, and bInit false keeps Init from running.
    if (m_pManager)
        m_pManager->InitControls(c, this);
    else
        c->SetManager(nullptr, this, false);
    if (IsVisible() || !m_bInternVisible || !m_bVisible) c->SetInternVisible(IsVisible());
    m_items.insert(m_items.begin() + iIndex, c);
    if (m_pManager) m_pManager->InvalidateNameMap();
    NeedUpdate();
    return true;
}

void CContainerUI::ReleaseChild(CControlUI* c, bool bDoNotDestroy) {
    if (bDoNotDestroy || !m_bAutoDestroy) {
        // Kept alive, it no longer has this container above it: not for the
        // events it passes up, nor for whether it is enabled.
        if (c->GetParent() == this) c->SetManager(c->GetManager(), nullptr, false);
        return;
    }
    // With delayed destroy and a manager, deletion is handed to the manager for later, so a child
    // removed while its own event is running is not freed under that call. Otherwise it is deleted
    // immediately.
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->AddDelayedCleanup(c);
    else
        delete c;
}

bool CContainerUI::Remove(CControlUI* c, bool bDoNotDestroy) {
    int i = GetItemIndex(c);
    if (i < 0) return false;
    return RemoveAt(i, bDoNotDestroy);
}

bool CContainerUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
    CControlUI* c = GetItemAt(iIndex);
    if (!c) return false;
    // The child leaves m_items before ReleaseChild, so a deleted control is never reachable
    // through the list.
    m_items.erase(m_items.begin() + iIndex);
    if (m_pManager) m_pManager->InvalidateNameMap();
    ReleaseChild(c, bDoNotDestroy);
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    // Swapping the list out first leaves m_items empty before any child is released, so anything a
    // release triggers sees no stale pointers. Each child passes bDoNotDestroy false, so only
    // m_bAutoDestroy decides whether it survives.
    std::vector<CControlUI*> items;
    items.swap(m_items);
    if (m_pManager) m_pManager->InvalidateNameMap();
    for (CControlUI* c : items) ReleaseChild(c, false);
    NeedUpdate();
}

void CContainerUI::DoEvent(TEventUI& event) {
    // A container that ignores the mouse sends mouse events (types strictly between the two
    // markers) straight to its parent, skipping both wheel scrolling and its own handling.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent) m_pParent->DoEvent(event);
        return;
    }
    // The wheel drives the vertical bar when it is shown and enabled, otherwise the horizontal
    // one. wParam 0 means up or left, and any other value means down or right. With neither bar
    // usable, the base DoEvent passes the wheel up to the parent.
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
            if (event.wParam == 0)
                LineUp();
            else
                LineDown();
            return;
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
            if (event.wParam == 0)
                LineLeft();
            else
                LineRight();
            return;
        }
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetVisible(bool bVisible) {
    if (m_bVisible == bVisible) return;
    CControlUI::SetVisible(bVisible);
    // Children get this container's effective visibility as their inherited flag, so hiding the
    // container hides the subtree and leaves the children's own flags untouched.
    for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible) {
    // There is no early return, so the inherited flag is pushed down even when unchanged,
    // recursing through nested containers.
    CControlUI::SetInternVisible(bVisible);
    for (CControlUI* c : m_items) c->SetInternVisible(IsVisible());
}

// The base walks the subtree through the virtual FindControl, which reaches this container's
// children and refreshes their enabled-above state.
void CContainerUI::SetEnabled(bool bEnable) { CControlUI::SetEnabled(bEnable); }

// Inset and padding are stored unscaled and scaled by the manager's DPI on every read.
RECT CContainerUI::GetInset() const { return Scaled(m_rcInset); }
void CContainerUI::SetInset(RECT rc) {
    m_rcInset = rc;
    NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return Scaled(m_iChildPadding); }
void CContainerUI::SetChildPadding(int p) {
    // Negative padding is stored as 0.
    m_iChildPadding = p < 0 ? 0 : p;
    NeedUpdate();
}

// Starts at iIndex clamped into the list (in a list of 10, -5 becomes 0 and 99 becomes 9). It then
// steps one way until it finds a child that answers the ListItem interface and is visible and
// enabled. It returns -1 on an empty list or when it runs off the end.
int CContainerUI::FindSelectable(int iIndex, bool bForward) const {
    if (GetCount() == 0) return -1;
    iIndex = std::clamp(iIndex, 0, GetCount() - 1);
    for (int i = iIndex; i >= 0 && i < GetCount(); i += bForward ? 1 : -1) {
        CControlUI* c = GetItemAt(i);
        if (c->GetInterface(L"ListItem") && c->IsVisible() && c->IsEnabled()) return i;
    }
    return -1;
}

// Example: item (0,0,200,100), inset 5 on every side, no trim and a visible vertical bar 8 thick
// give (5,5,187,95). Only the left and right trim are applied here.
RECT CContainerUI::GetClientPos() const {
    RECT rc = m_rcItem;
    RECT in = GetInset();
    rc.left += in.left;
    rc.top += in.top;
    rc.right -= in.right;
    rc.bottom -= in.bottom;
    rc.left += m_rcTrim.left;
    rc.right -= m_rcTrim.right;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) rc.right -= m_pVerticalScrollBar->GetThickness();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetThickness();
    return rc;
}

void CContainerUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    // With no children, only this control's own rectangle changes.
    if (m_items.empty()) return;
    RECT inner = GetClientPos();
    // Every non-floating child starts at the client area's top-left, less its padding. A positive
    // estimate sets its width or height, clamped to min and max, while a zero estimate keeps all
    // the room. Max is raised to min when smaller, so std::clamp gets ordered bounds. For example,
    // estimate 300 with min 50 and max 200 gives 200.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* c = m_items[static_cast<size_t>(i)];
        if (!c->IsVisible()) continue;
        if (c->IsFloat()) {
            // Floating children ignore padding and client area, taking their place from
            // SetFloatPos instead.
            SetFloatPos(i);
            continue;
        }
        RECT pad = c->GetPadding();
        RECT r = {inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom};
        SIZE sz = c->EstimateSize({r.right - r.left, r.bottom - r.top});
        if (sz.cx > 0)
            r.right = r.left + std::clamp<long>(sz.cx, c->GetMinWidth(), std::max(c->GetMinWidth(), c->GetMaxWidth()));
        if (sz.cy > 0)
            r.bottom =
                r.top + std::clamp<long>(sz.cy, c->GetMinHeight(), std::max(c->GetMinHeight(), c->GetMaxHeight()));
        c->SetPos(r, false);
    }
}

void CContainerUI::Move(SIZE off, bool bNeedInvalidate) {
    CControlUI::Move(off, bNeedInvalidate);
    // Hidden children are not moved and keep their old rectangle until the next SetPos.
    for (CControlUI* c : m_items)
        if (c->IsVisible()) c->Move(off, false);
}

// Fixed XY is measured from this container's outer rectangle, not its client area, minus the
// scroll offset. For example, container left 100, x 20 and horizontal scroll 30 give left 90. The
// size is the fixed width and height, so a float with neither set gets an empty rectangle.
void CContainerUI::SetFloatPos(int iIndex) {
    CControlUI* c = GetItemAt(iIndex);
    if (!c || !c->IsFloat()) return;
    SIZE xy = c->GetFixedXY();
    SIZE scroll = GetScrollPos();
    RECT r;
    r.left = m_rcItem.left + xy.cx - scroll.cx;
    r.top = m_rcItem.top + xy.cy - scroll.cy;
    r.right = r.left + c->GetFixedWidth();
    r.bottom = r.top + c->GetFixedHeight();
    c->SetPos(r, false);
}

// Returns false to end the whole paint walk once pStopControl is reached, and true otherwise.
// rcTemp is the part of rcPaint inside this control. Children paint in list order, so later ones
// draw over earlier ones.
bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    RECT rcTemp;
    if (!IntersectRectUI(rcTemp, rcPaint, m_rcItem)) return true;
    // This control's own background, images and border are drawn before any child.
    if (!CControlUI::DoPaint(hDC, rcPaint, pStopControl)) return false;
    if (!m_items.empty()) {
        RECT inner = GetClientPos();
        RECT childPaint;
        // childPaint is the dirty area cut down to the client rectangle. When it is empty, only
        // floating children can still paint.
        bool any = IntersectRectUI(childPaint, rcTemp, inner);
        for (CControlUI* c : m_items) {
            // Meeting the stop control among the children ends painting before it or anything
            // after it is drawn.
            if (c == pStopControl) return false;
            if (!c->IsVisible()) continue;
            RECT area;
            // Floating children may draw over the inset; others stay inside it.
            if (c->IsFloat()) {
                if (!IntersectRectUI(area, rcTemp, c->GetPos())) continue;
                // Each child's clip is saved and restored around its own paint, so no clip leaks
                // to the next sibling.
                cairo_save(hDC);
                cairo_rectangle(hDC, rcTemp.left, rcTemp.top, rcTemp.right - rcTemp.left, rcTemp.bottom - rcTemp.top);
                cairo_clip(hDC);
                bool go = c->DoPaint(hDC, rcTemp, pStopControl);
                cairo_restore(hDC);
                if (!go) return false;
                continue;
            }
            if (!any || !IntersectRectUI(area, childPaint, c->GetPos())) continue;
            cairo_save(hDC);
            cairo_rectangle(hDC, childPaint.left, childPaint.top, childPaint.right - childPaint.left,
                            childPaint.bottom - childPaint.top);
            cairo_clip(hDC);
            bool go = c->DoPaint(hDC, childPaint, pStopControl);
            cairo_restore(hDC);
            if (!go) return false;
        }
    }
    // Scroll bars paint last, over the children, against the full rcPaint rather than the client
    // area.
    for (CScrollBarUI* sb : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
        if (sb && sb->IsVisible() && !sb->DoPaint(hDC, rcPaint, pStopControl)) return false;
    return true;
}

void CContainerUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    auto is = [n](const wchar_t* name) { return DuiCompareNoCase(n, name) == 0; };
    if (is(L"inset"))
        SetInset(ParseRectUI(v));
    else if (is(L"mousechild"))
        SetMouseChildEnabled(ParseBoolUI(v));
    else if (is(L"vscrollbar"))
        EnableScrollBar(ParseBoolUI(v), m_pHorizontalScrollBar != nullptr);
    else if (is(L"hscrollbar"))
        EnableScrollBar(m_pVerticalScrollBar != nullptr, ParseBoolUI(v));
    else if (is(L"vscrollbarstyle")) {
        // A style attribute first forces its bar into existence, so the attribute list always has
        // a bar to apply to.
        m_sVerticalScrollBarStyle = v;
        EnableScrollBar(true, m_pHorizontalScrollBar != nullptr);
        m_pVerticalScrollBar->ApplyAttributeList(v);
    } else if (is(L"hscrollbarstyle")) {
        m_sHorizontalScrollBarStyle = v;
        EnableScrollBar(m_pVerticalScrollBar != nullptr, true);
        m_pHorizontalScrollBar->ApplyAttributeList(v);
    } else if (is(L"childpadding"))
        SetChildPadding(ParseIntUI(v));
    else if (is(L"childalign")) {
        // Any value other than "center" or "right" gives DT_LEFT.
        CDuiString s(v);
        SetChildAlign(s == L"center" ? DT_CENTER : s == L"right" ? DT_RIGHT : DT_LEFT);
    } else if (is(L"childvalign")) {
        CDuiString s(v);
        // "vcenter" and "center" both mean vertical centring, and anything else other than
        // "bottom" gives DT_TOP.
        SetChildVAlign(s == L"vcenter" || s == L"center" ? DT_VCENTER : s == L"bottom" ? DT_BOTTOM : DT_TOP);
    } else if (is(L"scrollstepsize"))
        SetScrollStepSize(ParseIntUI(v));
    else if (is(L"autodestroy"))
        SetAutoDestroy(ParseBoolUI(v));
    else
        CControlUI::SetAttribute(n, v);
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    // Children and both bars get the manager before this control does. The bars were created with
    // no parent and take this container as parent here.
    for (CControlUI* c : m_items) c->SetManager(pManager, this, bInit);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(pManager, this, bInit);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
    if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    // For a hit test, pData points at a POINT. A point outside m_rcItem misses the whole subtree.
    // With children mouse-disabled, only a scroll bar or this control itself can be hit.
    if ((uFlags & UIFIND_HITTEST) != 0) {
        POINT pt = *static_cast<POINT*>(pData);
        if (!PtInRectUI(m_rcItem, pt)) return nullptr;
        if (!m_bMouseChildEnabled) {
            CControlUI* r = nullptr;
            for (CScrollBarUI* sb : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
                if (!r && sb) r = sb->FindControl(Proc, pData, uFlags);
            return r ? r : CControlUI::FindControl(Proc, pData, uFlags);
        }
    }
    if (uFlags & UIFIND_ME_FIRST) {
        // The hit-test flag is removed because the point was already checked against m_rcItem. The
        // base check for mouse-enabled is therefore skipped as well.
        CControlUI* me = CControlUI::FindControl(Proc, pData, uFlags & ~UIFIND_HITTEST);
        if (me) return me;
    }
    // Scroll bars are searched before children, so a bar wins over content beneath it.
    for (CScrollBarUI* sb : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (!sb) continue;
        CControlUI* r = sb->FindControl(Proc, pData, uFlags);
        if (r) return r;
    }
    if (uFlags & UIFIND_HITTEST) {
        POINT pt = *static_cast<POINT*>(pData);
        RECT inner = GetClientPos();
        // Topmost first: later children are drawn over earlier ones.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            CControlUI* c = *it;
            // A non-floating child is reachable only when the point lies in the client rectangle,
            // while floating children can be hit anywhere in the container.
            if (!c->IsFloat() && !PtInRectUI(inner, pt)) continue;
            CControlUI* r = c->FindControl(Proc, pData, uFlags);
            if (r) return r;
        }
    } else {
        // Without a hit test every child is visited in list order. A Proc that always returns
        // null, like the ones in control.cpp, turns this into a walk of the whole subtree.
        for (size_t i = 0; i < m_items.size(); ++i) {
            CControlUI* r = m_items[i]->FindControl(Proc, pData, uFlags);
            if (r) return r;
        }
    }
    // Without ME_FIRST this control is tested last, after the scroll bars and children.
    if (!(uFlags & UIFIND_ME_FIRST)) return CControlUI::FindControl(Proc, pData, uFlags);
    return nullptr;
}

CControlUI* CContainerUI::FindSubControl(LPCTSTR name) {
    if (!name) return nullptr;
    // The name travels through pData and is compared with each control's name. The first match in
    // FindControl's search order is returned.
    return FindControl(
        [](CControlUI* c, LPVOID d) { return c->GetName() == static_cast<const wchar_t*>(d) ? c : nullptr; },
        const_cast<wchar_t*>(name), UIFIND_ALL);
}

// ---- scrolling ----------------------------------------------------------------

SIZE CContainerUI::GetScrollPos() const {
    // A hidden bar counts as position 0, so only a shown bar shifts floating children.
    SIZE s{0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) s.cy = m_pVerticalScrollBar->GetScrollPos();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) s.cx = m_pHorizontalScrollBar->GetScrollPos();
    return s;
}

SIZE CContainerUI::GetScrollRange() const {
    SIZE s{0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) s.cy = m_pVerticalScrollBar->GetScrollRange();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) s.cx = m_pHorizontalScrollBar->GetScrollRange();
    return s;
}

void CContainerUI::SetScrollPos(SIZE szPos, bool) {
    // The positions read back from the bars are compared, not szPos. A request that changes no bar
    // position therefore triggers no relayout or repaint.
    SIZE old = GetScrollPos();
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) m_pVerticalScrollBar->SetScrollPos(szPos.cy);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
    SIZE now = GetScrollPos();
    if (now.cx == old.cx && now.cy == old.cy) return;
    SetPos(m_rcItem, true);
    Invalidate();
}

// Steps by GetScrollStepSize, which gives 8 when no positive step was set.
void CContainerUI::LineUp() {
    SIZE s = GetScrollPos();
    s.cy -= GetScrollStepSize();
    SetScrollPos(s);
}
void CContainerUI::LineDown() {
    SIZE s = GetScrollPos();
    s.cy += GetScrollStepSize();
    SetScrollPos(s);
}
void CContainerUI::LineLeft() {
    SIZE s = GetScrollPos();
    s.cx -= GetScrollStepSize();
    SetScrollPos(s);
}
void CContainerUI::LineRight() {
    SIZE s = GetScrollPos();
    s.cx += GetScrollStepSize();
    SetScrollPos(s);
}
// A page is the client height, which already excludes the inset and a visible horizontal bar. For
// example, client 100 tall at position 250 goes to 150.
void CContainerUI::PageUp() {
    SIZE s = GetScrollPos();
    RECT c = GetClientPos();
    s.cy -= c.bottom - c.top;
    SetScrollPos(s);
}
void CContainerUI::PageDown() {
    SIZE s = GetScrollPos();
    RECT c = GetClientPos();
    s.cy += c.bottom - c.top;
    SetScrollPos(s);
}
void CContainerUI::HomeUp() {
    SIZE s = GetScrollPos();
    s.cy = 0;
    SetScrollPos(s);
}
// The bottom is the vertical bar's range, or 0 when that bar is hidden.
void CContainerUI::EndDown() {
    SIZE s = GetScrollPos();
    s.cy = GetScrollRange().cy;
    SetScrollPos(s);
}

// Each axis is handled on its own: a missing bar is created or a present one deleted. New bars
// start hidden, with this container as owner and no parent, until ProcessScrollBar finds overflow.
void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal) {
    if (bEnableVertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        m_pVerticalScrollBar->SetManager(m_pManager, nullptr, false);
        m_pVerticalScrollBar->SetVisible(false);
    } else if (!bEnableVertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    if (bEnableHorizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetManager(m_pManager, nullptr, false);
        m_pHorizontalScrollBar->SetVisible(false);
    } else if (!bEnableHorizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    }
    NeedUpdate();
}

// A bar is shown when the required size exceeds rc, with the overflow as its range. For example,
// content 500 tall in 300 gives range 200. The bar sits just outside rc, in a strip of its
// thickness to the right or below. When content fits, a shown bar is reset to position 0 and
// hidden, so the content is not left scrolled.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
    if (m_pVerticalScrollBar) {
        int avail = rc.bottom - rc.top;
        bool need = cyRequired > avail;
        if (need) {
            int t = m_pVerticalScrollBar->GetThickness();
            m_pVerticalScrollBar->SetVisible(true);
            m_pVerticalScrollBar->SetScrollRange(cyRequired - avail);
            m_pVerticalScrollBar->SetPos({rc.right, rc.top, rc.right + t, rc.bottom}, false);
        } else if (m_pVerticalScrollBar->IsVisible()) {
            m_pVerticalScrollBar->SetScrollPos(0);
            m_pVerticalScrollBar->SetVisible(false);
        }
    }
    if (m_pHorizontalScrollBar) {
        int avail = rc.right - rc.left;
        bool need = cxRequired > avail;
        if (need) {
            int t = m_pHorizontalScrollBar->GetThickness();
            m_pHorizontalScrollBar->SetVisible(true);
            m_pHorizontalScrollBar->SetScrollRange(cxRequired - avail);
            m_pHorizontalScrollBar->SetPos({rc.left, rc.bottom, rc.right, rc.bottom + t}, false);
        } else if (m_pHorizontalScrollBar->IsVisible()) {
            m_pHorizontalScrollBar->SetScrollPos(0);
            m_pHorizontalScrollBar->SetVisible(false);
        }
    }
}

}  // namespace DuiLib
