/*
 * Places pop-up windows. PlacePopup picks the side and height from the room above and below the
 * anchor, then slides the box into the area on both axes. PlacePopupOnScreen supplies the work
 * area of the anchor's monitor from the display backend.
 */
#include "platform/ui/popup_place.h"

#include <algorithm>

#include "platform/ui/display_backend.h"

namespace DuiLib {

namespace {

using win::LONG;

// The left edge along the anchor, shifted so that `width` stays inside
// [low, high) where it can.
LONG PlaceAlong(LONG start, LONG width, LONG low, LONG high) { return std::max(low, std::min(start, high - width)); }

}  // namespace

PopupPlace PlacePopup(const RECT& anchor, SIZE size, const RECT& area, PopupSide side, PopupAlign align) {
    PopupPlace place;
    const LONG areaWidth = std::max<LONG>(0, area.right - area.left);
    const LONG areaHeight = std::max<LONG>(0, area.bottom - area.top);
    // Width is capped at the area's width, so PlaceAlong can always keep it inside horizontally.
    const LONG width = std::clamp<LONG>(size.cx, 0, areaWidth);
    const LONG wanted = std::max<LONG>(0, size.cy);

    const LONG start = align == PopupAlign::kStart ? anchor.left : anchor.right - width;
    const LONG left = PlaceAlong(start, width, area.left, area.right);

    const LONG roomBelow = std::max<LONG>(0, area.bottom - anchor.bottom);
    const LONG roomAbove = std::max<LONG>(0, anchor.top - area.top);
    const bool preferBelow = side == PopupSide::kBelow;
    const LONG roomPreferred = preferBelow ? roomBelow : roomAbove;
    const LONG roomOther = preferBelow ? roomAbove : roomBelow;
    bool below = preferBelow;
    LONG height = std::min(wanted, areaHeight);
    // Example: anchor {100,500,200,520}, area {0,0,1000,600}, size {150,200}, preferring below.
    // Room below is 80 and room above is 500; 200 exceeds 80 but fits in 500, so the pop-up flips
    // above. The top is PlaceAlong(300, 200, 0, 600) = 300, and the result is flipped but not
    // shortened.
    if (wanted > roomPreferred) {
        if (wanted <= roomOther) {
            below = !preferBelow;
        } else if (std::max(roomPreferred, roomOther) > 0) {
            // Fits on neither side: the larger one, as tall as it allows.
            below = roomPreferred >= roomOther ? preferBelow : !preferBelow;
            height = std::min(below ? roomBelow : roomAbove, areaHeight);
        }
        // Else the anchor lies beyond the area: the pop-up comes into it.
    }
    // When the pop-up goes above, it ends at the anchor's top. PlaceAlong pulls it inside the
    // area, which matters for an anchor outside the area.
    const LONG top = PlaceAlong(below ? anchor.bottom : anchor.top - height, height, area.top, area.bottom);
    place.rect = {left, top, left + width, top + height};
    place.flipped = below != preferBelow;
    place.shortened = height < wanted;
    return place;
}

RECT PopupWorkArea(const RECT& anchor) {
    // The centre sums are done in long so two large coordinates cannot overflow int where long is
    // wider.
    const int x = static_cast<int>((static_cast<long>(anchor.left) + anchor.right) / 2);
    const int y = static_cast<int>((static_cast<long>(anchor.top) + anchor.bottom) / 2);
    const BackendRect work = GetDisplayBackend().GetWorkAreaAt(x, y);
    return {work.left, work.top, work.right, work.bottom};
}

PopupPlace PlacePopupOnScreen(const RECT& anchor, SIZE size, PopupSide side, PopupAlign align) {
    return PlacePopup(anchor, size, PopupWorkArea(anchor), side, align);
}

}  // namespace DuiLib
