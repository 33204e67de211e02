/*
 * Shows a popup menu window built from a skin that uses the menu and menu element controls below.
 * Releasing the mouse on an enabled element, or pressing Enter on it, sends "itemclick" with
 * wParam 1. The window's Notify turns that into a MenuCmd posted to the main window, then destroys
 * every open menu. A shared registry lists the menu windows: each window adds itself once it is
 * created and removes itself on WM_DESTROY and in its destructor. Losing activation or pressing
 * Escape closes the window.
 */
#include "platform/ui/menu.h"

#include "platform/os/messages.h"
#include "platform/ui/dialog_builder.h"
#include "platform/ui/popup_place.h"
#include "platform/ui/render_engine.h"
#include "platform/ui/ui_log.h"
#include "platform/ui/virtual_keys.h"

#include <algorithm>
#include <cwchar>

using namespace win;

namespace DuiLib {

namespace {

// A function-local static, so the registry exists before first use; it holds each menu window from
// a successful Create in Init until WM_DESTROY or destruction.
std::vector<CMenuWnd*>& Menus() {
    static std::vector<CMenuWnd*> menus;
    return menus;
}

// Copies at most cap - 1 characters and always ends with a terminator, so longer text is cut; with
// cap 256 at most 255 characters are kept.
void CopyText(wchar_t* out, size_t cap, const CDuiString& text) {
    std::wcsncpy(out, text.GetData(), cap - 1);
    out[cap - 1] = L'\0';
}

// Menu skins name their own element types.
class MenuBuilderCallback : public IDialogBuilderCallback {
public:
    // Gives nullptr for any class name other than the two menu types.
    CControlUI* CreateControl(LPCTSTR cls) override {
        if (DuiCompareNoCase(cls, L"Menu") == 0) return new CMenuUI;
        if (DuiCompareNoCase(cls, L"MenuElement") == 0) return new CMenuElementUI;
        return nullptr;
    }
};

}  // namespace

LPCTSTR CMenuUI::GetClass() const { return L"MenuUI"; }
LPVOID CMenuUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"Menu") == 0) return this;
    return CListUI::GetInterface(n);
}

// Width is the widest visible child, at least the fixed width and at least 120, plus insets;
// height is the sum of the visible children. Children 100 and 80 wide and 26 high with inset 2 on
// all sides give 124 by 56.
SIZE CMenuUI::EstimateSize(SIZE avail) {
    int w = GetFixedWidth() > 0 ? GetFixedWidth() : 0, h = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* c = GetItemAt(i);
        if (!c->IsVisible()) continue;
        SIZE s = c->EstimateSize(avail);
        h += s.cy;
        w = std::max<int>(w, s.cx);
    }
    RECT in = GetInset();
    return {std::max(w, 120) + in.left + in.right, h + in.top + in.bottom};
}

LPCTSTR CMenuElementUI::GetClass() const { return L"MenuElementUI"; }
LPVOID CMenuElementUI::GetInterface(LPCTSTR n) {
    if (DuiCompareNoCase(n, L"MenuElement") == 0) return this;
    return CListContainerElementUI::GetInterface(n);
}

// Unset height defaults to Scaled(26); unset width is the single-line text width plus Scaled(40),
// and stays 0 without a manager.
SIZE CMenuElementUI::EstimateSize(SIZE) {
    SIZE s = {GetFixedWidth(), GetFixedHeight()};
    if (s.cy == 0) s.cy = Scaled(26);
    if (s.cx == 0 && m_pManager)
        s.cx = CRenderEngine::GetTextSize(nullptr, m_pManager, GetText(), m_iFont, DT_SINGLELINE).cx + Scaled(40);
    return s;
}

// align and textpadding are accepted and dropped, so the base class never sees them.
void CMenuElementUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    if (DuiCompareNoCase(n, L"textcolor") == 0)
        m_dwTextColor = ParseColorUI(v);
    else if (DuiCompareNoCase(n, L"hottextcolor") == 0)
        m_dwHotTextColor = ParseColorUI(v);
    else if (DuiCompareNoCase(n, L"hotbkcolor") == 0)
        m_dwHotBkColor = ParseColorUI(v);
    else if (DuiCompareNoCase(n, L"font") == 0)
        m_iFont = ParseIntUI(v);
    else if (DuiCompareNoCase(n, L"checked") == 0)
        m_bChecked = ParseBoolUI(v);
    else if (DuiCompareNoCase(n, L"align") == 0 || DuiCompareNoCase(n, L"textpadding") == 0) {
    } else
        CListContainerElementUI::SetAttribute(n, v);
}

// The hot colour is used only when the row is enabled, unselected, hot and the colour is nonzero;
// every other case uses the base drawing.
void CMenuElementUI::DrawItemBk(HDC hDC, const RECT& rcItem) {
    if (IsEnabled() && !m_bSelected && (m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor);
    else
        CListContainerElementUI::DrawItemBk(hDC, rcItem);
}

// Empty text gives nothing to paint, which also hides the check mark. Disabled rows use a fixed
// grey, and a nonzero hot colour overrides the colour. The text starts Scaled(24) in, clear of the
// mark drawn from 8 to 20.
std::optional<CControlUI::ShownText> CMenuElementUI::GetShownText() {
    if (GetText().IsEmpty()) return std::nullopt;
    DWORD color = IsEnabled() ? m_dwTextColor : 0xFFA0A0A0;
    if (IsEnabled() && (m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) color = m_dwHotTextColor;
    return ShownText{{m_rcItem.left + Scaled(24), m_rcItem.top, m_rcItem.right, m_rcItem.bottom}, color};
}

void CMenuElementUI::PaintText(HDC hDC) {
    const std::optional<ShownText> shown = GetShownText();
    if (!shown) return;
    const CDuiString text = GetText();
    RECT rc = shown->area;
    const DWORD color = shown->color;
    CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont, DT_SINGLELINE | DT_VCENTER);
    if (m_bChecked) {
        RECT mark = {m_rcItem.left + Scaled(8), m_rcItem.top, m_rcItem.left + Scaled(20), m_rcItem.bottom};
        CRenderEngine::DrawText(hDC, m_pManager, mark, L"\u2713", color, m_iFont, DT_SINGLELINE | DT_VCENTER);
    }
}

// A button-up outside the row falls through to the base handler. Press and double-click only
// select the row, with no event, so no choice is made until release.
void CMenuElementUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled() && PtInRectUI(m_rcItem, event.ptMouse)) {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK, 1, 0);
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN && event.wParam == kVkReturn && IsEnabled()) {
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMCLICK, 1, 0);
        return;
    }
    if (event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_DBLCLICK) {
        Select(true, false);
        return;
    }
    CListContainerElementUI::DoEvent(event);
}

CMenuWnd::CMenuWnd() = default;

CMenuWnd::~CMenuWnd() {
    auto& m = Menus();
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
}

std::vector<CMenuWnd*> CMenuWnd::OpenMenus() { return Menus(); }

void CMenuWnd::Init(CMenuElementUI*, LPCTSTR xml, POINT point, CPaintManagerUI* pMain,
                    std::map<CDuiString, bool>* pCheckInfo, DWORD align) {
    // The receiver may be null when no main manager is given; Choose then posts nothing.
    m_hReceiver = pMain ? pMain->GetPaintWindow() : nullptr;
    m_pCheckInfo = pCheckInfo;
    // Created 1 by 1 at the point and resized after layout. A failed Create returns before
    // registering.
    Create(m_hReceiver, L"", UI_WS_POPUP, UI_WS_EX_TOOLWINDOW | UI_WS_EX_TOPMOST, point.x, point.y, 1, 1);
    if (!m_hWnd) return;
    Menus().push_back(this);
    m_pm.Init(m_hWnd);
    m_pm.SetWindow(this);
    MenuBuilderCallback callback;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, nullptr, &callback, &m_pm);
    // The window is already registered, so closing it here lets WM_DESTROY remove it from the
    // registry.
    if (!root) {
        ReportUIProblem(CDuiString(L"menu skin cannot be built: ") + builder.GetLastError());
        Close();
        return;
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    // Marks are applied by control name. Names that are not found, or that name a control that is
    // not a menu element, are skipped.
    if (m_pCheckInfo) {
        for (auto& entry : *m_pCheckInfo) {
            auto* item = static_cast<CMenuElementUI*>(m_pm.FindControl(entry.first));
            if (item && item->GetInterface(L"MenuElement")) item->SetChecked(entry.second);
        }
    }
    // Measured with ample room; a fixed size on the root overrides the measurement.
    SIZE s = root->EstimateSize({9999, 9999});
    if (root->GetFixedWidth() > 0) s.cx = root->GetFixedWidth();
    if (root->GetFixedHeight() > 0) s.cy = root->GetFixedHeight();
    // On the sides of the point the alignment names where it fits, else
    // below or above as there is room (a menu taller than that scrolls),
    // inside the work area of the point's monitor.
    const PopupPlace place = PlacePopupOnScreen({point.x, point.y, point.x, point.y}, s,
                                                (align & eMenuAlignment_Bottom) ? PopupSide::kAbove : PopupSide::kBelow,
                                                (align & eMenuAlignment_Right) ? PopupAlign::kEnd : PopupAlign::kStart);
    SetWindowRect(place.rect);
    ShowWindow(true, true);
    m_pm.Invalidate();
}

void CMenuWnd::DestroyMenu() {
    // Iterates a copy because each DestroyWindow reaches WM_DESTROY, which erases from the
    // registry.
    std::vector<CMenuWnd*> open = Menus();
    for (CMenuWnd* m : open)
        if (m->GetHWND()) DestroyWindow(m->GetHWND());
}

void CMenuWnd::Choose(CMenuElementUI* item) {
    if (m_hReceiver && IsWindow(m_hReceiver)) {
        // The posted message owns the MenuCmd; it is deleted here only when posting fails. The
        // text fields keep at most 255, 1023 and 1023 characters.
        auto* cmd = new MenuCmd{};
        CopyText(cmd->szName, 256, item->GetName());
        CopyText(cmd->szUserData, 1024, item->GetUserData());
        CopyText(cmd->szText, 1024, item->GetText());
        cmd->bChecked = item->GetChecked() ? TRUE : FALSE;
        if (!PostMessageW(m_hReceiver, WM_MENU_COMMAND_UI, reinterpret_cast<WPARAM>(cmd), 0)) delete cmd;
    }
    DestroyMenu();
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    // wParam 1 matches what CMenuElementUI sends, so other itemclick notifications are ignored.
    if (msg.sType == DUI_MSGTYPE_ITEMCLICK && msg.wParam == 1 && msg.pSender) {
        auto* item = static_cast<CMenuElementUI*>(msg.pSender->GetInterface(L"MenuElement"));
        if (item) Choose(item);
    }
}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_ACTIVATE && wParam == WA_INACTIVE) {
        Close();
        return 0;
    }
    if (uMsg == WM_KEYDOWN && wParam == kVkEscape) {
        Close();
        return 0;
    }
    if (uMsg == WM_DESTROY) {
        auto& m = Menus();
        m.erase(std::remove(m.begin(), m.end(), this), m.end());
    }
    LRESULT res = 0;
    // Messages go to the paint manager first, once it has a window, and otherwise to the base
    // window.
    if (m_pm.GetPaintWindow() && m_pm.MessageHandler(uMsg, wParam, lParam, res)) return res;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWnd::OnFinalMessage(HWND) {
    // The program owns menu objects and deletes them; nothing to free here.
    m_pm.RemoveNotifier(this);
}

}  // namespace DuiLib
