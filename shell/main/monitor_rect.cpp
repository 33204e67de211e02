/*
 * Finds the rectangle of the X monitor holding a window's centre point, or the whole screen's
 * rectangle when no monitor holds it.
 */
#include "shell/main/monitor_rect.h"

#include "platform/ui/display_backend.h"
#include "platform/ui/work_area.h"
#include "platform/ui/x11/x11_backend.h"

DuiLib::RECT MonitorRectOfWindow(const DuiLib::RECT& window) {
    // Coordinates are widened to long before adding so the sum cannot overflow int; left 100 and
    // right 300 give a centre x of 200.
    const long cx = (static_cast<long>(window.left) + window.right) / 2;
    const long cy = (static_cast<long>(window.top) + window.bottom) / 2;
    const std::vector<DuiLib::BackendRect> monitors = tavrik::x11::GetMonitorRects();
    const DuiLib::BackendRect* best = DuiLib::MonitorAt(monitors, static_cast<int>(cx), static_cast<int>(cy));
    const DuiLib::BackendRect m = best ? *best : DuiLib::GetDisplayBackend().GetScreenRect();
    return {m.left, m.top, m.right, m.bottom};
}
