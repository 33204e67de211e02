// The paint manager's handling of window messages: painting, mouse and
// keyboard input routed to controls, control timers, size changes.

#include "platform/ui/input_state.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/tooltip_window.h"
#include "platform/ui/window.h"

#include "platform/os/clock.h"
#include "platform/os/debug_trace.h"
#include "platform/os/messages.h"

using namespace win;

namespace DuiLib {

namespace {

// The window timer that shows a tooltip after the pointer rested.
constexpr UINT_PTR kToolTipTimer = 0x7DFFFFF0;
constexpr UINT kToolTipDelayMs = 500;

POINT PointFrom(LPARAM lParam) {
    POINT pt;
    pt.x = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    pt.y = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    return pt;
}

// The tip's comings and goings in the debug trace, which the end-to-end
// tests read.
void Trace(const std::wstring& line) {
    if (win::IsDebugTraceEnabled()) win::OutputDebugStringW((line + L"\n").c_str());
}

std::wstring TraceName(const CControlUI* control) {
    const CDuiString name = control->GetName();
    return name.IsEmpty() ? std::wstring(L"(unnamed)") : std::wstring(name.GetData());
}

TEventUI MakeEvent(int type, CControlUI* sender, POINT pt, WPARAM wParam, LPARAM lParam) {
    TEventUI e;
    e.Type = type;
    e.pSender = sender;
    e.ptMouse = pt;
    e.wParam = wParam;
    e.lParam = lParam;
    e.wKeyState = MouseKeyStateUI();
    e.dwTimestamp = GetTickCount();
    return e;
}

// Whether `control` is `root` or lies inside it.
bool IsWithin(const CControlUI* control, const CControlUI* root) {
    for (const CControlUI* c = control; c; c = c->GetParent())
        if (c == root) return true;
    return false;
}

// The control that the wheel turns under the pointer: a disabled one lets
// the wheel on to the nearest enabled container, so a page still scrolls.
CControlUI* EnabledOrAbove(CControlUI* control) {
    while (control && !control->IsEnabled()) control = control->GetParent();
    return control;
}

}  // namespace

void CPaintManagerUI::EnabledChanged(CControlUI* control) {
    if (!control->IsEnabled()) {
        if (IsWithin(m_pFocus, control)) SetFocus(nullptr, false);
        if (IsWithin(m_pEventClick, control)) {
            m_pEventClick = nullptr;
            ReleaseCapture();
        }
        return;
    }
    if (!m_pEventClick && IsWithin(m_pEventHover, control)) {
        TEventUI e = MakeEvent(UIEVENT_MOUSEENTER, m_pEventHover, m_ptLastMousePos, 0, 0);
        DispatchEvent(m_pEventHover, e);
    }
}

void CPaintManagerUI::UpdateHover(POINT pt, WPARAM wParam) {
    CControlUI* newHover = FindControl(pt);
    if (newHover && newHover->GetManager() != this) newHover = nullptr;
    if (newHover != m_pEventHover && m_pEventHover) {
        TEventUI e = MakeEvent(UIEVENT_MOUSELEAVE, newHover, pt, wParam, 0);
        CControlUI* old = m_pEventHover;
        m_pEventHover = nullptr;
        DispatchEvent(old, e);
    }
    if (newHover != m_pEventHover && newHover) {
        m_pEventHover = newHover;
        UpdateToolTip(false);
        ArmToolTip();
        TEventUI e = MakeEvent(UIEVENT_MOUSEENTER, newHover, pt, wParam, 0);
        DispatchEvent(newHover, e);
    }
    if (m_pWindow) {
        const int cursor = HoverCursor();
        if (m_pEventHover) {
            TEventUI e = MakeEvent(UIEVENT_SETCURSOR, m_pEventHover, pt, 0, 0);
            DispatchEvent(m_pEventHover, e);
        }
        m_pWindow->SetCursorShape(cursor);
    }
}

int CPaintManagerUI::HoverCursor() const {
    int cursor = 0;
    for (const CControlUI* c = m_pEventHover; c && !cursor; c = c->GetParent()) cursor = c->GetCursor();
    return cursor;
}

void CPaintManagerUI::CursorChanged(CControlUI* control) {
    // The window's cursor is otherwise set again only as the pointer moves,
    // which a pointer resting over a busy page never does.
    if (!m_pWindow || !m_pEventHover || !IsWithin(m_pEventHover, control)) return;
    m_pWindow->SetCursorShape(HoverCursor());
}

void CPaintManagerUI::ClearHover(CControlUI* within) {
    if (!m_pEventHover) return;
    if (within && !IsWithin(m_pEventHover, within)) return;
    CControlUI* old = m_pEventHover;
    m_pEventHover = nullptr;
    if (m_pToolTipFor == old) UpdateToolTip(false);
    TEventUI e = MakeEvent(UIEVENT_MOUSELEAVE, nullptr, m_ptLastMousePos, 0, 0);
    DispatchEvent(old, e);
}

void CPaintManagerUI::RefreshHover() {
    // A held button keeps the control it went down on.
    if (m_pEventClick || !m_pWindow) return;
    IBackendWindow* backend = m_pWindow->GetBackendWindow();
    int x = 0, y = 0;
    if (backend && m_pWindow->IsEnabled() && backend->PointerOver(x, y)) {
        m_ptLastMousePos = {x, y};
        UpdateHover(m_ptLastMousePos, MouseKeyStateUI());
        return;
    }
    ClearHover();
}

void CPaintManagerUI::ArmToolTip() {
    if (!m_pEventHover || !m_pEventHover->HasToolTip() || !m_hWndPaint) return;
    const std::wstring name = TraceName(m_pEventHover);
    if (ToolTipHeld()) {
        Trace(L"tip: " + name + L" waits for the pointer to move");
        return;
    }
    Trace(L"tip: " + name + L" waits for the pointer to rest");
    win::SetTimer(m_hWndPaint, kToolTipTimer, kToolTipDelayMs, nullptr);
}

void CPaintManagerUI::QuietToolTip() {
    UpdateToolTip(false);
    m_bToolTipQuiet = true;
    m_ptQuietAt = m_ptLastMousePos;
}

void CPaintManagerUI::SendToolTipAway() {
    UpdateToolTip(false);
    m_bToolTipAway = true;
}

void CPaintManagerUI::UpdateToolTip(bool show) {
    if (!show) {
        if (m_hWndPaint) win::KillTimer(m_hWndPaint, kToolTipTimer);
        m_pToolTipFor = nullptr;
        if (m_pToolTip && m_pToolTip->IsVisible()) {
            m_pToolTip->Hide();
            Trace(L"tip: hidden");
        }
        return;
    }
    if (!m_pEventHover || !m_pWindow || ToolTipHeld() || !m_pWindow->IsEnabled()) return;
    if (!m_pEventHover->HasToolTip()) return;
    if (!m_pToolTip) m_pToolTip = std::make_unique<CToolTipWnd>();
    RECT r = m_pWindow->GetWindowRect();
    POINT pointer = {r.left + m_ptLastMousePos.x, r.top + m_ptLastMousePos.y};
    m_pToolTipFor = m_pEventHover;
    m_pToolTip->ShowAt(m_hWndPaint, m_pEventHover->GetUserToolTitle(), m_pEventHover->GetToolTipBody(), pointer, this);
    Trace(L"tip: " + TraceName(m_pEventHover) + L" shown");
}

void CPaintManagerUI::HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    POINT pt = PointFrom(lParam);
    if (uMsg == WM_MOUSEWHEEL && m_pWindow) {
        // Wheel positions come in screen coordinates.
        RECT r = m_pWindow->GetWindowRect();
        pt.x -= r.left;
        pt.y -= r.top;
    }
    const bool moved = uMsg == WM_MOUSEMOVE && (pt.x != m_ptLastMousePos.x || pt.y != m_ptLastMousePos.y);
    if (uMsg != WM_MOUSELEAVE) m_ptLastMousePos = pt;
    // A click (or the wheel) puts the tip away; it comes back only when the
    // pointer has moved and rests again.
    if (uMsg == WM_MOUSELEAVE)
        UpdateToolTip(false);
    else if (uMsg != WM_MOUSEMOVE)
        QuietToolTip();
    switch (uMsg) {
        case WM_MOUSEMOVE: {
            const CControlUI* hovered = m_pEventHover;
            const bool wasHeld = ToolTipHeld();
            // Tips come back once the pointer is away from where the click
            // put them away: the window may have learnt the pointer's new
            // place before its motion came (an activation looks it up).
            if (!m_pEventClick) {
                if (moved) m_bToolTipAway = false;
                if (pt.x != m_ptQuietAt.x || pt.y != m_ptQuietAt.y) m_bToolTipQuiet = false;
            }
            if (!m_pEventClick) UpdateHover(pt, wParam);
            // Moving on over the control that was hovered when tips went
            // quiet: its tip waits for the rest anew (a new control's did).
            if (wasHeld && !ToolTipHeld() && m_pEventHover == hovered) ArmToolTip();
            CControlUI* target = m_pEventClick ? m_pEventClick : m_pEventHover;
            if (target) {
                TEventUI e = MakeEvent(UIEVENT_MOUSEMOVE, target, pt, wParam, lParam);
                DispatchEvent(target, e);
            }
            break;
        }
        case WM_MOUSELEAVE:
            if (m_pEventHover && !m_pEventClick) {
                CControlUI* old = m_pEventHover;
                m_pEventHover = nullptr;
                TEventUI e = MakeEvent(UIEVENT_MOUSELEAVE, nullptr, m_ptLastMousePos, wParam, 0);
                DispatchEvent(old, e);
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            CControlUI* c = FindControl(pt);
            if (!c || c->GetManager() != this) break;
            // A disabled control (or one in a disabled container) takes no
            // press: the focus leaves where it was, nothing is pushed.
            if (!c->IsEnabled()) {
                SetFocus(nullptr, false);
                break;
            }
            m_pEventClick = c;
            c->SetFocus();
            SetCapture();
            TEventUI e =
                MakeEvent(uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, c, pt, wParam, lParam);
            if (m_pEventClick) DispatchEvent(m_pEventClick, e);
            break;
        }
        case WM_LBUTTONUP: {
            ReleaseCapture();
            CControlUI* c = m_pEventClick;
            m_pEventClick = nullptr;
            if (!c) break;
            TEventUI e = MakeEvent(UIEVENT_BUTTONUP, c, pt, wParam, lParam);
            const unsigned breaks = m_nInputBreaks;
            DispatchEvent(c, e);
            // A modal window that the click ran took the pointer's moves:
            // where the button went up is not where the pointer is now.
            if (m_nInputBreaks != breaks)
                RefreshHover();
            else
                UpdateHover(pt, wParam);
            break;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: {
            CControlUI* c = FindControl(pt);
            if (!c || c->GetManager() != this) break;
            if (!c->IsEnabled()) {
                SetFocus(nullptr, false);
                break;
            }
            c->SetFocus();
            TEventUI e = MakeEvent(UIEVENT_RBUTTONDOWN, c, pt, wParam, lParam);
            DispatchEvent(c, e);
            m_pEventClick = nullptr;
            break;
        }
        case WM_RBUTTONUP: {
            CControlUI* c = FindControl(pt);
            if (!c || c->GetManager() != this || !c->IsEnabled()) break;
            TEventUI e = MakeEvent(UIEVENT_RBUTTONUP, c, pt, wParam, lParam);
            DispatchEvent(c, e);
            c = FindControl(pt);
            if (!c) break;
            if (!c->IsEnabled()) break;
            TEventUI m = MakeEvent(UIEVENT_CONTEXTMENU, c, pt, 0, reinterpret_cast<LPARAM>(c));
            DispatchEvent(c, m);
            break;
        }
        case WM_MOUSEWHEEL: {
            CControlUI* c = EnabledOrAbove(FindControl(pt));
            if (!c || c->GetManager() != this) break;
            int delta = static_cast<short>(HIWORD(wParam));
            // wParam: SB_LINEUP (0) or SB_LINEDOWN (1); lParam the raw delta.
            TEventUI e = MakeEvent(UIEVENT_SCROLLWHEEL, c, pt, delta < 0 ? 1 : 0, delta);
            DispatchEvent(c, e);
            break;
        }
        default:
            break;
    }
}

void CPaintManagerUI::HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (!m_pFocus) return;
    int type = uMsg == WM_CHAR                             ? UIEVENT_CHAR
               : (uMsg == WM_KEYUP || uMsg == WM_SYSKEYUP) ? UIEVENT_KEYUP
                                                           : UIEVENT_KEYDOWN;
    if (uMsg == WM_SYSKEYDOWN) type = UIEVENT_SYSKEY;
    TEventUI e = MakeEvent(type, m_pFocus, m_ptLastMousePos, wParam, lParam);
    e.chKey = static_cast<TCHAR>(wParam);
    m_pEventKey = m_pFocus;
    DispatchEvent(m_pFocus, e);
    m_pEventKey = nullptr;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
    if (!m_hWndPaint) return false;
    {
        std::vector<IMessageFilterUI*> filters = m_aMessageFilters;
        for (IMessageFilterUI* f : filters) {
            bool handled = false;
            LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
            if (handled) {
                lRes = r;
                return true;
            }
        }
    }
    bool handled = false;
    switch (uMsg) {
        case UIMSG_PAINT:
        case WM_PAINT:
            Paint();
            handled = true;
            break;
        case UIMSG_ASYNC_NOTIFY: {
            FlushDelayedCleanup();
            std::vector<TNotifyUI> list;
            {
                std::lock_guard<std::mutex> guard(m_asyncLock);
                list.swap(m_aAsyncNotify);
            }
            for (auto& n : list)
                if (n.pSender) DeliverNotify(n);
            handled = true;
            break;
        }
        case WM_SIZE:
            if (wParam == UI_SIZE_MINIMIZED) SendToolTipAway();
            if (m_pFocus) {
                TEventUI e = MakeEvent(UIEVENT_WINDOWSIZE, m_pFocus, m_ptLastMousePos, 0, 0);
                DispatchEvent(m_pFocus, e);
            }
            if (m_pRoot) {
                NeedUpdate();
                SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWSIZE, wParam, lParam, true);
            }
            break;
        case WM_TIMER: {
            if (wParam == kToolTipTimer) {
                win::KillTimer(m_hWndPaint, kToolTipTimer);
                UpdateToolTip(true);
                handled = true;
                break;
            }
            UINT local = 0;
            CControlUI* target = TimerOwner(wParam, &local);
            // A timer armed (from another thread) for a control that has left
            // the tree meanwhile is dropped rather than delivered to it.
            if (target && !IsInTree(target)) {
                KillTimer(target, local);
                handled = true;
                break;
            }
            if (target) {
                TEventUI e = MakeEvent(UIEVENT_TIMER, target, m_ptLastMousePos, local, lParam);
                DispatchEvent(target, e);
                handled = true;
            }
            break;
        }
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
        case WM_MOUSEWHEEL:
            HandleMouse(uMsg, wParam, lParam);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            HandleKey(uMsg, wParam, lParam);
            break;
        case WM_KILLFOCUS:
            ReleaseCapture();
            m_pEventClick = nullptr;
            SendToolTipAway();
            ++m_nInputBreaks;
            break;
        // The window gave the activation away (another window came over it),
        // lost its input to a modal window, or went out of sight: its tip
        // goes with it and waits for the pointer to move and rest again, or
        // for the window's activation. Back (a window that covered it
        // closed), it shows hot only the control the pointer is over now: the
        // pointer may have moved on while the window did not hear it. That
        // control's tip shows once the pointer rests there, unless a click
        // put tips away: the pointer's motion to it may come only after the
        // activation, or may have come before the activation went and back.
        case WM_ACTIVATE:
            if ((wParam & 0xFFFF) == WA_INACTIVE) {
                SendToolTipAway();
                ++m_nInputBreaks;
            } else {
                const bool wasAway = m_bToolTipAway;
                const CControlUI* hovered = m_pEventHover;
                m_bToolTipAway = false;
                RefreshHover();
                // A new control under the pointer armed its own tip.
                if (wasAway && m_pEventHover == hovered) ArmToolTip();
            }
            break;
        case WM_ENABLE:
            if (wParam == 0) {
                SendToolTipAway();
                ++m_nInputBreaks;
                ClearHover();
            } else {
                RefreshHover();
            }
            break;
        case WM_SHOWWINDOW:
            if (wParam == 0) {
                SendToolTipAway();
                ++m_nInputBreaks;
            }
            break;
        default:
            break;
    }
    if (m_nEventDepth == 0 && !m_aDelayedCleanup.empty()) FlushDelayedCleanup();
    return handled;
}

}  // namespace DuiLib
