#pragma once

// The part of the screen where the program's own windows (a tooltip, a
// dialog) are to stay: the monitor a point is on, less the panels the
// desktop keeps there.

#include <optional>
#include <span>

#include "platform/ui/display_backend.h"

namespace DuiLib {

// The monitor that holds the screen point (x, y), else the one nearest to
// it; null when none has a size.
const BackendRect* MonitorAt(std::span<const BackendRect> monitors, int x, int y);

// The work area at the screen point (x, y): the monitor that holds the
// point, or the nearest one when none does, cut to the desktop's work area
// (`desktop`, the panels left out) where the two overlap; the whole monitor
// when the desktop gives no work area or one that lies elsewhere. Without
// monitors, the desktop's work area, else an empty rectangle.
BackendRect WorkAreaAt(std::span<const BackendRect> monitors, const std::optional<BackendRect>& desktop, int x, int y);

}  // namespace DuiLib
