#pragma once

// CComboUI: shows the selected row's text; a click opens a drop-down window
// with the rows (it closes when it loses the focus or a row is chosen).
// Selecting sends "itemselect" (wParam new, lParam old index) unless told
// not to. In the open list Up and Down move a mark over the rows and choose
// nothing: Return or a click chooses (the marked or the clicked row), and
// Escape or a close in any other way leaves the choice the list opened
// with. With the list closed, Up and Down on the focused combo choose the
// row above or below at once. A combo that goes off (itself or with a
// container above it) closes its open list.

#include "platform/ui/container.h"
#include "platform/ui/list.h"

namespace DuiLib {

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

    CDuiString GetText() const override;
    // The rows live in the drop-down, not on the combo's page: hiding the
    // page (or the combo) must not hide them, or a combo on a page that is
    // not shown could take no selection.
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;

    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
    void RemoveAll() override;

    bool Activate() override;
    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    // As SelectItem; the notification goes out only when bNotify is set.
    bool SelectItem1(int iIndex, bool bTakeFocus, bool bNotify);
    // Selects the next choosable row above (step < 0) or below the current
    // one, keeping an open list open.
    void SelectNeighbour(int step);
    // The row the open list marks (shown as the chosen one while the list
    // is open); the current row when the list opens, -1 while it is closed.
    int GetMarkedRow() const { return m_iMarked; }
    // Moves the open list's mark to the next choosable row above (step < 0)
    // or below; nothing is chosen.
    void MoveMark(int step);
    // Chooses the marked row (as a click on it would) and closes the list.
    void ChooseMarked();
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE sz) { m_szDropBox = sz; }
    bool IsDropped() const { return m_pWindow != nullptr; }
    CComboWnd* GetDropWindow() const { return m_pWindow; }
    void CloseDropWindow();

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    // The current row's text in the closed combo.
    std::optional<ShownText> GetShownText() override;

protected:
    void EnableChanged() override;

private:
    friend class CComboWnd;
    void Reindex();
    // The next choosable row from `from` in the direction of `step`, or -1.
    int ChoosableFrom(int from, int step) const;
    void ShowMarked(int index, bool marked);
    // The list closed: the rows show the choice again.
    void EndMark();

    CComboWnd* m_pWindow = nullptr;
    int m_iCurSel = -1;
    int m_iMarked = -1;
    RECT m_rcTextPadding{};
    SIZE m_szDropBox{0, 150};
    UINT m_uButtonState = 0;
    int m_iFont = -1;
    DWORD m_dwTextColor = 0;
    CDuiString m_sNormalImage, m_sHotImage, m_sPushedImage, m_sFocusedImage, m_sDisabledImage;
    TListInfoUI m_ListInfo;
};

}  // namespace DuiLib
