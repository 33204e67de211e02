/*
 * Answers window-handle calls such as ShowWindow, SetWindowPos and GetKeyState. It finds the
 * CWindowWnd behind a handle and asks it, or asks the display backend and the paint managers
 * directly. Each handle lookup goes through W, so a handle that is not a live window makes the
 * call fail or report false. Placement works on the object's whole window rectangle, and client
 * coordinates are offsets from that rectangle's top-left corner.
 */
#include "platform/ui/win_window_api.h"

#include "platform/os/messages.h"
#include "platform/ui/input_state.h"
#include "platform/ui/paint_manager.h"

namespace win {

namespace {
// IsWindow is checked before the user data is read, so a destroyed handle gives null rather than
// whatever pointer was last stored.
DuiLib::CWindowWnd* W(HWND h) { return IsWindow(h) ? DuiLib::CWindowWnd::FromHandle(h) : nullptr; }
}  // namespace

// Returns whether the window was visible before the command, not whether the command succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
    DuiLib::CWindowWnd* w = W(hwnd);
    if (!w) return FALSE;
    BOOL was = w->IsVisible();
    w->ShowCmd(cmd);
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    auto* w = W(hwnd);
    return w && w->IsVisible();
}
BOOL IsIconic(HWND hwnd) {
    auto* w = W(hwnd);
    return w && w->IsIconic();
}
BOOL IsZoomed(HWND hwnd) {
    auto* w = W(hwnd);
    return w && w->IsZoomed();
}

// Returns nonzero when the window was not enabled before the call, as IsEnabled reported it,
// matching the Win32 return convention.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto* w = W(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = !w->IsEnabled();
    w->Enable(enable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto* w = W(hwnd);
    return w && w->IsEnabled();
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    auto* w = W(hwnd);
    if (!w || !rect) {
        if (rect) *rect = RECT{};
        return FALSE;
    }
    *rect = w->GetWindowRect();
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    auto* w = W(hwnd);
    if (!w || !rect) {
        if (rect) *rect = RECT{};
        return FALSE;
    }
    // The client rectangle always starts at 0,0; only its size comes from the window object.
    SIZE s = w->GetClientSize();
    *rect = RECT{0, 0, s.cx, s.cy};
    return TRUE;
}

// The repaint flag is ignored; the new rectangle still passes through SetWindowRect and its size
// limits.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL) {
    auto* w = W(hwnd);
    if (!w) return FALSE;
    w->SetWindowRect({x, y, x + cx, y + cy});
    return TRUE;
}

// Only HWND_TOPMOST and HWND_NOTOPMOST change the z-order; any other insertAfter is ignored. A
// move keeps the current size and a resize keeps the resulting top-left. For example, a window at
// {10,10,110,60} with SWP_NOMOVE and cx=200, cy=100 ends at {10,10,210,110}.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    auto* w = W(hwnd);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        if (after == HWND_TOPMOST)
            w->SetTopMost(true);
        else if (after == HWND_NOTOPMOST)
            w->SetTopMost(false);
    }
    RECT r = w->GetWindowRect();
    if (!(flags & SWP_NOMOVE)) {
        int cw = r.right - r.left, ch = r.bottom - r.top;
        r = {x, y, x + cw, y + ch};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    if (!(flags & (SWP_NOMOVE)) || !(flags & SWP_NOSIZE)) w->SetWindowRect(r);
    if (flags & SWP_SHOWWINDOW) w->ShowCmd(SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) w->ShowCmd(SW_HIDE);
    // Activation happens only when neither activation nor z-order is suppressed and the window is
    // visible after the show or hide flags.
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER) && w->IsVisible()) w->Activate();
    return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
    auto* w = W(hwnd);
    if (!w) return FALSE;
    w->Activate();
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetForegroundWindow(hwnd); }

// Every paint manager painting into this window is invalidated. The erase flag is ignored, and
// TRUE comes back even when no manager matches.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    if (!IsWindow(hwnd)) return FALSE;
    for (DuiLib::CPaintManagerUI* pm : DuiLib::CPaintManagerUI::GetPaintManagers())
        if (pm->GetPaintWindow() == hwnd) {
            if (rect)
                pm->Invalidate(*rect);
            else
                pm->Invalidate();
        }
    return TRUE;
}

// Paints synchronously through each matching paint manager rather than waiting for a queued paint.
BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    for (DuiLib::CPaintManagerUI* pm : DuiLib::CPaintManagerUI::GetPaintManagers())
        if (pm->GetPaintWindow() == hwnd) pm->Paint();
    return TRUE;
}

// The full-screen sizes come from the work area, not the whole screen; any index not listed yields
// 0.
int GetSystemMetrics(int index) {
    DuiLib::BackendRect s = DuiLib::GetDisplayBackend().GetScreenRect();
    DuiLib::BackendRect a = DuiLib::GetDisplayBackend().GetWorkArea();
    switch (index) {
        case SM_CXSCREEN:
            return s.Width();
        case SM_CYSCREEN:
            return s.Height();
        case SM_CXFULLSCREEN:
            return a.Width();
        case SM_CYFULLSCREEN:
            return a.Height();
        default:
            return 0;
    }
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    int x = 0, y = 0;
    DuiLib::GetDisplayBackend().GetCursorPos(x, y);
    p->x = x;
    p->y = y;
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    DuiLib::IBackendWindow* shown = DuiLib::GetDisplayBackend().OwnWindowAt(point.x, point.y);
    if (!shown) return nullptr;
    // Maps the backend window found at the point back to whichever of this thread's handles owns
    // it.
    for (HWND h : DuiLib::CWindowWnd::ThreadWindows())
        if (W(h) && W(h)->GetBackendWindow() == shown) return h;
    return nullptr;
}

// Subtracts the window rectangle's top-left corner, so client coordinates here are measured from
// the outer window's corner.
BOOL ScreenToClient(HWND hwnd, POINT* p) {
    auto* w = W(hwnd);
    if (!w || !p) return FALSE;
    RECT r = w->GetWindowRect();
    p->x -= r.left;
    p->y -= r.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    auto* w = W(hwnd);
    if (!w || !p) return FALSE;
    RECT r = w->GetWindowRect();
    p->x += r.left;
    p->y += r.top;
    return TRUE;
}

// Only the down bit, 0x8000, is ever reported; no toggle bit is set, and GetAsyncKeyState returns
// the same value.
short GetKeyState(int vk) { return DuiLib::IsKeyDownUI(static_cast<UINT>(vk)) ? static_cast<short>(0x8000) : 0; }
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

}  // namespace win
