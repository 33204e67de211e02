/*
 * Implements list rows and the list that owns them. A row finds its owner through the "IListOwner"
 * interface. Both row classes share RowEvent, which turns clicks, double clicks, Return and hover
 * into selection, activation and hot state, and hands the keys and wheel it does not use to the
 * owner. The list keeps the selection as a vector of row indices plus a current index. Every
 * insert, removal and reorder renumbers the rows and shifts those indices to match. Rows draw with
 * the colours, images, font and padding of the owner's TListInfoUI, which the list fills from the
 * "item…" markup attributes.
 */
#include "platform/ui/list.h"

#include "platform/ui/combo.h"
#include "platform/ui/input_state.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/render_engine.h"
#include "platform/ui/virtual_keys.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Gives null for a null control or for one that is not a list item.
IListItemUI* AsItem(CControlUI* c) { return c ? static_cast<IListItemUI*>(c->GetInterface(L"ListItem")) : nullptr; }
}  // namespace

// Returns true only when it took the attribute, so the list knows to stop there; unknown names
// return false and go on to the list's own attributes.
bool TListInfoUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    auto is = [n](const wchar_t* name) { return DuiCompareNoCase(n, name) == 0; };
    if (is(L"itemfont"))
        nFont = ParseIntUI(v);
    else if (is(L"itemalign")) {
        CDuiString s(v);
        uTextStyle &= ~(DT_CENTER | DT_RIGHT);
        if (s.Find(L"center") >= 0)
            uTextStyle |= DT_CENTER;
        else if (s.Find(L"right") >= 0)
            uTextStyle |= DT_RIGHT;
    } else if (is(L"itemendellipsis")) {
        // A false value leaves the ellipsis bit as it is.
        if (ParseBoolUI(v)) uTextStyle |= DT_END_ELLIPSIS;
    } else if (is(L"itemtextpadding"))
        rcTextPadding = ParseRectUI(v);
    else if (is(L"itemtextcolor"))
        dwTextColor = ParseColorUI(v);
    else if (is(L"itembkcolor"))
        dwBkColor = ParseColorUI(v);
    else if (is(L"itembkimage"))
        sBkImage = v;
    else if (is(L"itemselectedtextcolor"))
        dwSelectedTextColor = ParseColorUI(v);
    else if (is(L"itemselectedbkcolor"))
        dwSelectedBkColor = ParseColorUI(v);
    else if (is(L"itemselectedimage"))
        sSelectedImage = v;
    else if (is(L"itemhottextcolor"))
        dwHotTextColor = ParseColorUI(v);
    else if (is(L"itemhotbkcolor"))
        dwHotBkColor = ParseColorUI(v);
    else if (is(L"itemhotimage"))
        sHotImage = v;
    else if (is(L"itemdisabledtextcolor"))
        dwDisabledTextColor = ParseColorUI(v);
    else if (is(L"itemdisabledbkcolor"))
        dwDisabledBkColor = ParseColorUI(v);
    else if (is(L"itemlinecolor"))
        dwLineColor = ParseColorUI(v);
    else if (is(L"itemshowhtml"))
        bShowHtml = ParseBoolUI(v);
    else
        return false;
    return true;
}

// ---- shared row behaviour -------------------------------------------------------

template <typename Row>
static void RowEvent(Row* row, TEventUI& event, CPaintManagerUI* pm, IListOwnerUI* owner, UINT& state,
                     void (*base)(Row*, TEventUI&)) {
    // Each handled case returns. Only the other events reach `base`, the row class's own base
    // DoEvent passed in, so one body serves both row classes.
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (row->IsEnabled()) {
                // The click notification goes out before the selection changes.
                if (pm) pm->SendNotify(row, DUI_MSGTYPE_ITEMCLICK);
                // With Ctrl held in a multi-select list, a click toggles this row alone and leaves
                // the rest of the selection.
                if (owner && owner->IsMultiSelect() && IsKeyDownUI(kVkControl)) {
                    if (row->IsSelected())
                        owner->UnSelectItem(row->GetIndex());
                    else
                        owner->SelectMultiItem(row->GetIndex(), true);
                } else if (row->IsSelected() && dynamic_cast<CComboUI*>(owner) != nullptr) {
                    // An open drop list shows its marked row as chosen
                    // before it is: a click there chooses it (and closes).
                    owner->SelectItem(row->GetIndex(), true, true);
                } else {
                    // Select on the row calls back into the owner's SelectItem, which clears the
                    // other rows and sends the selection notification.
                    row->Select(true, true);
                }
                row->Invalidate();
            }
            return;
        case UIEVENT_DBLCLICK:
            if (row->IsEnabled()) {
                row->Activate();
                row->Invalidate();
            }
            return;
        case UIEVENT_KEYDOWN:
            // Return activates the row. Other keys go to the owner, so the arrow keys move the
            // list's selection while a row has the focus.
            if (row->IsEnabled() && event.wParam == kVkReturn) {
                row->Activate();
                row->Invalidate();
                return;
            }
            if (owner) owner->DoEvent(event);
            return;
        case UIEVENT_SCROLLWHEEL:
            // The wheel goes to the owner, which scrolls.
            if (owner) owner->DoEvent(event);
            return;
        case UIEVENT_MOUSEENTER:
            if (row->IsEnabled()) {
                state |= UISTATE_HOT;
                row->Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            // The hot state is cleared even for a disabled row, so a row turned off while hot does
            // not stay drawn as hot.
            state &= ~UISTATE_HOT;
            row->Invalidate();
            return;
        default:
            break;
    }
    base(row, event);
}

LPCTSTR CListElementUI::GetClass() const { return L"ListElementUI"; }
LPVOID CListElementUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (DuiCompareNoCase(n, L"ListElement") == 0) return this;
    return CControlUI::GetInterface(n);
}

void CListElementUI::SetOwner(CControlUI* pOwner) {
    m_pOwnerControl = pOwner;
    // The owner control is kept even when it has no "IListOwner" interface; only the owner
    // interface is then null.
    m_pOwner = pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(L"IListOwner")) : nullptr;
}

bool CListElementUI::Select(bool bSelect, bool bTriggerEvent) {
    // The check is the row's own enabled flag. Asking for the state the row already has succeeds
    // without telling the owner.
    if (!IsEnabledFlag()) return false;
    if (bSelect == m_bSelected) return true;
    m_bSelected = bSelect;
    // Only selecting tells the owner; deselecting just clears the flag here.
    if (bSelect && m_pOwner) m_pOwner->SelectItem(m_iIndex, true, bTriggerEvent);
    Invalidate();
    return true;
}

bool CListElementUI::SelectMulti(bool bSelect) {
    if (!IsEnabledFlag()) return false;
    // Sets the flag without telling the owner. The list uses this for rows it records in its own
    // selection, which avoids a call back into it.
    m_bSelected = bSelect;
    Invalidate();
    return true;
}

bool CListElementUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    return true;
}

void CListElementUI::SetVisible(bool bVisible) {
    CControlUI::SetVisible(bVisible);
    // Hiding a selected row clears the list's whole selection through SelectItem(-1).
    if (!IsVisible() && m_bSelected) {
        m_bSelected = false;
        if (m_pOwner) m_pOwner->SelectItem(-1);
    }
}

void CListElementUI::DoEvent(TEventUI& event) {
    // Mouse events on a row whose mouse input is off go to the owner, so the list still scrolls
    // and reacts as if the row were not there.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    RowEvent<CListElementUI>(this, event, m_pManager, m_pOwner, m_uButtonState,
                             [](CListElementUI* r, TEventUI& e) { r->CControlUI::DoEvent(e); });
}

TListInfoUI* CListElementUI::ListInfo() const { return m_pOwner ? m_pOwner->GetListInfo() : nullptr; }

// The background is chosen in this order: disabled, then selected, then hot, then normal. A
// disabled row keeps the normal image. The line colour draws a 1-pixel rule along the row's bottom
// edge.
static void PaintRow(HDC hDC, CControlUI* row, TListInfoUI* info, bool selected, UINT state) {
    if (!info) return;
    const RECT& rc = row->GetPos();
    DWORD bk = info->dwBkColor;
    const CDuiString* img = &info->sBkImage;
    if (!row->IsEnabled())
        bk = info->dwDisabledBkColor;
    else if (selected) {
        bk = info->dwSelectedBkColor;
        img = &info->sSelectedImage;
    } else if (state & UISTATE_HOT) {
        bk = info->dwHotBkColor;
        img = &info->sHotImage;
    }
    if (bk) CRenderEngine::DrawColor(hDC, rc, bk);
    if (!img->IsEmpty()) row->DrawImage(hDC, *img);
    if (info->dwLineColor)
        CRenderEngine::DrawColor(hDC, {rc.left, rc.bottom - 1, rc.right, rc.bottom}, info->dwLineColor);
}

void CListElementUI::DrawRowBackground(HDC hDC) { DrawItemBk(hDC, m_rcItem); }

void CListElementUI::DrawItemBk(HDC hDC, const RECT&) { PaintRow(hDC, this, ListInfo(), m_bSelected, m_uButtonState); }

void CListElementUI::PaintBkColor(HDC hDC) {
    CControlUI::PaintBkColor(hDC);
    DrawRowBackground(hDC);
}

DWORD CListElementUI::RowTextColor() const {
    TListInfoUI* info = ListInfo();
    // Without an owner the text is opaque black.
    if (!info) return 0xFF000000;
    if (!IsEnabled()) return info->dwDisabledTextColor;
    if (m_bSelected) return info->dwSelectedTextColor;
    if (m_uButtonState & UISTATE_HOT) return info->dwHotTextColor;
    return info->dwTextColor;
}

LPCTSTR CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }
LPVOID CListLabelElementUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"ListLabelElement") == 0) return this;
    return CListElementUI::GetInterface(n);
}

SIZE CListLabelElementUI::EstimateSize(SIZE szAvailable) {
    SIZE s = CControlUI::EstimateSize(szAvailable);
    // The height is estimated only when no fixed height is set. For example, a font height of 16
    // with text padding of 2 above and 2 below gives 16 + 8 + 2 + 2 = 28. With no manager or font,
    // 14 stands in for the font height, giving 22 before padding.
    if (s.cy == 0) {
        TListInfoUI* info = ListInfo();
        TFontInfo* f = m_pManager ? m_pManager->GetFontInfo(info ? info->nFont : -1) : nullptr;
        RECT p = info ? Scaled(info->rcTextPadding) : RECT{};
        s.cy = (f ? f->tmHeight : 14) + 8 + p.top + p.bottom;
    }
    return s;
}

std::optional<CControlUI::ShownText> CListLabelElementUI::GetShownText() {
    if (GetText().IsEmpty()) return std::nullopt;
    TListInfoUI* info = ListInfo();
    const RECT p = info ? Scaled(info->rcTextPadding) : RECT{};
    return ShownText{
        {m_rcItem.left + p.left, m_rcItem.top + p.top, m_rcItem.right - p.right, m_rcItem.bottom - p.bottom},
        RowTextColor()};
}

void CListLabelElementUI::PaintText(HDC hDC) {
    const std::optional<ShownText> shown = GetShownText();
    if (!shown) return;
    TListInfoUI* info = ListInfo();
    RECT rc = shown->area;
    // Without an owner, the row draws one line centred vertically in the default font.
    UINT style = info ? info->uTextStyle : (DT_VCENTER | DT_SINGLELINE);
    int font = info ? info->nFont : -1;
    if (info && info->bShowHtml) {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, GetText(), shown->color, nullptr, nullptr, links, font, style);
    } else {
        CRenderEngine::DrawText(hDC, m_pManager, rc, GetText(), shown->color, font, style);
    }
}

LPCTSTR CListTextElementUI::GetClass() const { return L"ListTextElementUI"; }
LPVOID CListTextElementUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"ListTextElement") == 0) return this;
    return CListLabelElementUI::GetInterface(n);
}

CDuiString CListTextElementUI::GetText(int i) const {
    // A column outside the stored range reads as an empty string.
    if (i < 0 || i >= static_cast<int>(m_aTexts.size())) return {};
    return m_aTexts[static_cast<size_t>(i)];
}

void CListTextElementUI::SetText(int i, LPCTSTR t) {
    // Column indices are limited to 0..255, and the vector grows to hold the new column. Column 0
    // is also stored as the control's main text, so GetText() and GetShownText see it.
    if (i < 0 || i > 255) return;
    if (static_cast<size_t>(i) >= m_aTexts.size()) m_aTexts.resize(static_cast<size_t>(i) + 1);
    m_aTexts[static_cast<size_t>(i)] = t;
    if (i == 0) m_sText = t;
    Invalidate();
}

void CListTextElementUI::PaintText(HDC hDC) {
    if (m_aTexts.empty()) {
        CListLabelElementUI::PaintText(hDC);
        return;
    }
    TListInfoUI* info = ListInfo();
    int n = static_cast<int>(m_aTexts.size());
    // Columns share the width equally by integer division. For example, 301 pixels over 3 columns
    // gives 100 each, and the last pixel is left blank. Only the left and right padding apply
    // inside each column.
    int w = GetWidth() / n;
    for (int i = 0; i < n; ++i) {
        RECT rc = {m_rcItem.left + i * w, m_rcItem.top, m_rcItem.left + (i + 1) * w, m_rcItem.bottom};
        RECT p = info ? Scaled(info->rcTextPadding) : RECT{};
        rc.left += p.left;
        rc.right -= p.right;
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_aTexts[static_cast<size_t>(i)], RowTextColor(),
                                info ? info->nFont : -1, info ? info->uTextStyle : (DT_VCENTER | DT_SINGLELINE));
    }
}

// ---- container rows -------------------------------------------------------------

LPCTSTR CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }
LPVOID CListContainerElementUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (DuiCompareNoCase(n, L"ListContainerElement") == 0) return this;
    return CHorizontalLayoutUI::GetInterface(n);
}

void CListContainerElementUI::SetOwner(CControlUI* pOwner) {
    m_pOwnerControl = pOwner;
    m_pOwner = pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(L"IListOwner")) : nullptr;
}

// Follows the same rules as CListElementUI::Select: only selecting tells the owner.
bool CListContainerElementUI::Select(bool bSelect, bool bTriggerEvent) {
    if (!IsEnabledFlag()) return false;
    if (bSelect == m_bSelected) return true;
    m_bSelected = bSelect;
    if (bSelect && m_pOwner) m_pOwner->SelectItem(m_iIndex, true, bTriggerEvent);
    Invalidate();
    return true;
}

bool CListContainerElementUI::SelectMulti(bool bSelect) {
    if (!IsEnabledFlag()) return false;
    m_bSelected = bSelect;
    Invalidate();
    return true;
}

bool CListContainerElementUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    return true;
}

void CListContainerElementUI::SetVisible(bool bVisible) {
    // Hiding a selected container row clears the list's selection, as for the plain row.
    CContainerUI::SetVisible(bVisible);
    if (!IsVisible() && m_bSelected) {
        m_bSelected = false;
        if (m_pOwner) m_pOwner->SelectItem(-1);
    }
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    // Mouse events go to the owner while mouse input is off, so clicks on child controls that are
    // not handled fall through to the list.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    RowEvent<CListContainerElementUI>(this, event, m_pManager, m_pOwner, m_uButtonState,
                                      [](CListContainerElementUI* r, TEventUI& e) { r->CContainerUI::DoEvent(e); });
}

void CListContainerElementUI::PaintBkColor(HDC hDC) {
    CControlUI::PaintBkColor(hDC);
    DrawItemBk(hDC, m_rcItem);
}

void CListContainerElementUI::DrawItemBk(HDC hDC, const RECT&) {
    PaintRow(hDC, this, m_pOwner ? m_pOwner->GetListInfo() : nullptr, m_bSelected, m_uButtonState);
}

// ---- the list --------------------------------------------------------------------

CListUI::CListUI() { EnableScrollBar(true, false); }

LPCTSTR CListUI::GetClass() const { return L"ListUI"; }
LPVOID CListUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"List") == 0) return this;
    if (DuiCompareNoCase(n, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(n);
}

// Renumbers every row from `from` to the end; a negative start counts from 0.
void CListUI::Reindex(int from) {
    for (int i = std::max(0, from); i < GetCount(); ++i)
        if (IListItemUI* it = AsItem(GetItemAt(i))) it->SetIndex(i);
}

bool CListUI::Add(CControlUI* c) { return AddAt(c, GetCount()); }

// After the base insert, the new row gets this list as owner and later rows are renumbered. Stored
// selection indices at or past the insertion point move up by one. For example, a selection of {2,
// 5} with an insert at 3 becomes {2, 6}.
bool CListUI::AddAt(CControlUI* c, int iIndex) {
    if (!CVerticalLayoutUI::AddAt(c, iIndex)) return false;
    if (IListItemUI* it = AsItem(c)) it->SetOwner(this);
    Reindex(iIndex);
    for (int& s : m_aSelItems)
        if (s >= iIndex) ++s;
    if (m_iCurSel >= iIndex) ++m_iCurSel;
    return true;
}

bool CListUI::Remove(CControlUI* c, bool bDoNotDestroy) {
    int i = GetItemIndex(c);
    return i >= 0 && RemoveAt(i, bDoNotDestroy);
}

bool CListUI::RemoveAt(int iIndex, bool bDoNotDestroy) {
    // An index with no row fails here before the base is asked.
    if (!GetItemAt(iIndex)) return false;
    if (!CVerticalLayoutUI::RemoveAt(iIndex, bDoNotDestroy)) return false;
    Reindex(iIndex);
    std::vector<int> sel;
    // The removed row's index leaves the selection and later ones move down. For example, {1, 3,
    // 4} with row 3 removed becomes {1, 3}.
    for (int s : m_aSelItems) {
        if (s == iIndex) continue;
        sel.push_back(s > iIndex ? s - 1 : s);
    }
    m_aSelItems = sel;
    if (m_iCurSel == iIndex)
        m_iCurSel = -1;
    else if (m_iCurSel > iIndex)
        --m_iCurSel;
    return true;
}

void CListUI::RemoveAll() {
    // The selection is cleared before the base removes and may destroy the rows.
    m_iCurSel = -1;
    m_aSelItems.clear();
    CVerticalLayoutUI::RemoveAll();
}

bool CListUI::SetItemIndex(CControlUI* c, int iIndex) {
    int from = GetItemIndex(c);
    // Any index may shift when a row moves, so the selection is rebuilt from the rows' own flags.
    // The current index becomes the lowest selected row, not the one that was current before.
    if (!CVerticalLayoutUI::SetItemIndex(c, iIndex)) return false;
    Reindex(0);
    m_aSelItems.clear();
    m_iCurSel = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (IListItemUI* it = AsItem(GetItemAt(i)); it && it->IsSelected()) {
            m_aSelItems.push_back(i);
            if (m_iCurSel < 0) m_iCurSel = i;
        }
    (void)from;
    return true;
}

void CListUI::SetMultiSelect(bool b) {
    m_bMultiSel = b;
    // Leaving multi-select keeps only the current row, without a notification.
    if (!b && m_aSelItems.size() > 1) SelectItem(m_iCurSel, false, false);
}

bool CListUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent) {
    int old = m_iCurSel;
    // Choosing the only selected row again changes nothing but re-marking the row, and sends no
    // notification.
    if (iIndex == m_iCurSel && m_aSelItems.size() == 1) {
        if (IListItemUI* it = AsItem(GetItemAt(iIndex)); it && !it->IsSelected()) it->SelectMulti(true);
        return true;
    }
    // The target row is skipped so its mark stays while the others are cleared.
    for (int s : m_aSelItems)
        if (s != iIndex)
            if (IListItemUI* it = AsItem(GetItemAt(s))) it->SelectMulti(false);
    m_aSelItems.clear();
    m_iCurSel = -1;
    // A negative index leaves the selection empty and returns false without a notification. An
    // index that cannot be chosen below also leaves it empty.
    if (iIndex < 0) return false;
    CControlUI* c = GetItemAt(iIndex);
    IListItemUI* it = AsItem(c);
    // The selection is the list's own state: it stands while a container
    // above the list is turned off; only a row turned off itself cannot be
    // chosen.
    if (!it || !c->IsVisible() || !c->IsEnabledFlag()) return false;
    it->SelectMulti(true);
    m_iCurSel = iIndex;
    m_aSelItems.push_back(iIndex);
    EnsureVisible(iIndex);
    if (bTakeFocus) c->SetFocus();
    // The notification carries the new current index and the previous one.
    if (bTriggerEvent && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, m_iCurSel, old);
    return true;
}

bool CListUI::SelectMultiItem(int iIndex, bool bTakeFocus) {
    // In a single-select list this replaces the selection instead of adding to it.
    if (!m_bMultiSel) return SelectItem(iIndex, bTakeFocus);
    CControlUI* c = GetItemAt(iIndex);
    IListItemUI* it = AsItem(c);
    if (!it || !c->IsVisible() || !c->IsEnabledFlag()) return false;
    // A row already in the selection is not added twice, and false is returned with no change.
    if (std::find(m_aSelItems.begin(), m_aSelItems.end(), iIndex) != m_aSelItems.end()) return false;
    it->SelectMulti(true);
    m_aSelItems.push_back(iIndex);
    int old = m_iCurSel;
    m_iCurSel = iIndex;
    EnsureVisible(iIndex);
    if (bTakeFocus) c->SetFocus();
    // Unlike SelectItem, this always notifies.
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, m_iCurSel, old);
    return true;
}

bool CListUI::UnSelectItem(int iIndex, bool bOthers) {
    // With bOthers, every row but iIndex is cleared, and iIndex stays selected and current only if
    // it already was.
    if (bOthers) {
        for (int s : m_aSelItems)
            if (s != iIndex)
                if (IListItemUI* it = AsItem(GetItemAt(s))) it->SelectMulti(false);
        bool had = std::find(m_aSelItems.begin(), m_aSelItems.end(), iIndex) != m_aSelItems.end();
        m_aSelItems.clear();
        if (had) m_aSelItems.push_back(iIndex);
        m_iCurSel = had ? iIndex : -1;
        return true;
    }
    // The current index becomes the most recently added row still selected. For example, {2, 5, 7}
    // with 7 removed makes 5 current. No notification is sent.
    auto pos = std::find(m_aSelItems.begin(), m_aSelItems.end(), iIndex);
    if (pos == m_aSelItems.end()) return false;
    if (IListItemUI* it = AsItem(GetItemAt(iIndex))) it->SelectMulti(false);
    m_aSelItems.erase(pos);
    m_iCurSel = m_aSelItems.empty() ? -1 : m_aSelItems.back();
    return true;
}

void CListUI::SelectAllItems() {
    // Works only in multi-select. It takes each visible row whose own flag is enabled, makes the
    // first of them current, and sends no notification.
    if (!m_bMultiSel) return;
    m_aSelItems.clear();
    for (int i = 0; i < GetCount(); ++i)
        if (IListItemUI* it = AsItem(GetItemAt(i)); it && GetItemAt(i)->IsVisible() && GetItemAt(i)->IsEnabledFlag()) {
            it->SelectMulti(true);
            m_aSelItems.push_back(i);
        }
    m_iCurSel = m_aSelItems.empty() ? -1 : m_aSelItems.front();
}

void CListUI::UnSelectAllItems() {
    for (int s : m_aSelItems)
        if (IListItemUI* it = AsItem(GetItemAt(s))) it->SelectMulti(false);
    m_aSelItems.clear();
    m_iCurSel = -1;
}

void CListUI::EnsureVisible(int iIndex) {
    CControlUI* c = GetItemAt(iIndex);
    // Nothing scrolls while a layout is pending or the row has no position yet, since the
    // positions are not final.
    if (!c || m_bUpdateNeeded || IsRectEmptyUI(c->GetPos())) return;
    RECT view = GetClientPos();
    RECT item = c->GetPos();
    int dy = 0;
    // Scrolls just far enough to bring the nearer edge into view. For example, a view top of 100
    // and a row top of 80 gives dy = -20. A row taller than the view is aligned by its top.
    if (item.top < view.top)
        dy = item.top - view.top;
    else if (item.bottom > view.bottom)
        dy = item.bottom - view.bottom;
    if (dy) Scroll(0, dy);
}

void CListUI::Scroll(int dx, int dy) {
    // Moves relative to the current scroll position.
    if (dx == 0 && dy == 0) return;
    SIZE s = GetScrollPos();
    SetScrollPos({s.cx + dx, s.cy + dy});
}

void CListUI::InitListCtrl() {
    // Repaints every row and scrolls back to the top.
    for (CControlUI* c : m_items) c->Invalidate();
    SetScrollPos({0, 0});
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN) {
        int n = GetCount();
        const WPARAM key = event.wParam;
        // The keys move the selection: the row the pointer rests on shows
        // as the others do until the pointer moves.
        if (m_pManager &&
            (key == kVkUp || key == kVkDown || key == kVkPrior || key == kVkNext || key == kVkHome || key == kVkEnd))
            m_pManager->ClearHover(this);
        switch (key) {
            case kVkUp:
                // Up does nothing with no selection (current index -1) or at the first row.
                if (m_iCurSel > 0) SelectItem(FindSelectable(m_iCurSel - 1, false), true);
                return;
            case kVkDown:
                // With no selection, current + 1 is 0, so Down starts the search from the first
                // row.
                SelectItem(FindSelectable(m_iCurSel + 1, true), true);
                return;
            case kVkPrior:
                PageUp();
                return;
            case kVkNext:
                PageDown();
                return;
            case kVkHome:
                SelectItem(FindSelectable(0, true), true);
                return;
            case kVkEnd:
                // End searches backward from the last row.
                SelectItem(FindSelectable(n - 1, false), true);
                return;
            default:
                break;
        }
    }
    // All other events, and keys not handled above, go to the layout base.
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    // The "item…" attributes set the shared row look, so the whole list repaints.
    if (m_ListInfo.SetAttribute(n, v)) {
        Invalidate();
        return;
    }
    // The header attributes are accepted and ignored, so they are not passed to the layout base.
    if (DuiCompareNoCase(n, L"multiselect") == 0)
        SetMultiSelect(ParseBoolUI(v));
    else if (DuiCompareNoCase(n, L"header") == 0 || DuiCompareNoCase(n, L"headerbkimage") == 0) {
    } else
        CVerticalLayoutUI::SetAttribute(n, v);
}

}  // namespace DuiLib
