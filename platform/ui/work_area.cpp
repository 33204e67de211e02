/*
 * Finds the usable monitor nearest a point and clips it to the desktop work area when one is
 * given.
 */
#include "platform/ui/work_area.h"

#include <algorithm>
#include <climits>

namespace DuiLib {

namespace {

// How far the point lies outside the rectangle (0 inside), along both axes.
long DistanceTo(const BackendRect& r, int x, int y) {
    // Right and bottom are exclusive, so x equal to right is 1 away. The axes add up: (right + 2,
    // bottom + 1) is 3 + 2 = 5 away.
    const long dx = x < r.left ? long(r.left) - x : (x >= r.right ? long(x) - r.right + 1 : 0);
    const long dy = y < r.top ? long(r.top) - y : (y >= r.bottom ? long(y) - r.bottom + 1 : 0);
    return dx + dy;
}

}  // namespace

const BackendRect* MonitorAt(std::span<const BackendRect> monitors, int x, int y) {
    const BackendRect* best = nullptr;
    long bestDistance = LONG_MAX;
    for (const BackendRect& m : monitors) {
        if (m.Width() <= 0 || m.Height() <= 0) continue;
        const long distance = DistanceTo(m, x, y);
        // The strict comparison keeps the first of monitors that are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &m;
        }
    }
    return best;
}

BackendRect WorkAreaAt(std::span<const BackendRect> monitors, const std::optional<BackendRect>& desktop, int x, int y) {
    const BackendRect* best = MonitorAt(monitors, x, y);
    if (!best) return desktop.value_or(BackendRect{});
    if (!desktop) return *best;
    const BackendRect cut{std::max(best->left, desktop->left), std::max(best->top, desktop->top),
                          std::min(best->right, desktop->right), std::min(best->bottom, desktop->bottom)};
    // When the desktop does not overlap that monitor, the whole monitor is used.
    return cut.Width() > 0 && cut.Height() > 0 ? cut : *best;
}

}  // namespace DuiLib
