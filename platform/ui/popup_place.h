#pragma once

// Where a pop-up window (a combo's list, a menu, a tooltip) goes: inside the
// work area of the monitor it opens on, beside the box or point it belongs
// to, as desktop toolkits place theirs.

#include "platform/ui/ui_types.h"

namespace DuiLib {

// The side of its anchor a pop-up would rather open on.
enum class PopupSide { kBelow, kAbove };
// Whether the pop-up's left edge starts at the anchor's left edge, or its
// right edge ends at the anchor's right edge.
enum class PopupAlign { kStart, kEnd };

struct PopupPlace {
    RECT rect{};             // the pop-up's window, screen pixels
    bool flipped = false;    // opened on the other side than the preferred one
    bool shortened = false;  // less tall than it asked to be: it scrolls
};

// The place of a pop-up that would be `size` big, for `anchor` (a box, or a
// point as an empty rectangle) in the work area `area`, all in screen pixels:
// - on the preferred side of the anchor when it fits there, else on the other
//   side when it fits there, else on the side with more room, shortened to
//   that room (the pop-up scrolls the rest into view);
// - along the anchor's left (or right) edge, shifted back into the area
//   where it would stick out, and no wider than the area.
// An anchor with no room on either side (outside the area) gets the pop-up
// moved into the area.
PopupPlace PlacePopup(const RECT& anchor, SIZE size, const RECT& area, PopupSide side = PopupSide::kBelow,
                      PopupAlign align = PopupAlign::kStart);

// The work area of the monitor the anchor (screen pixels) lies on: that of
// its centre, from the display backend.
RECT PopupWorkArea(const RECT& anchor);

// PlacePopup in the work area of the anchor's monitor.
PopupPlace PlacePopupOnScreen(const RECT& anchor, SIZE size, PopupSide side = PopupSide::kBelow,
                              PopupAlign align = PopupAlign::kStart);

}  // namespace DuiLib
