#pragma once

// The part of a window to paint again: a few rectangles rather than their
// bounding box. A preview that recolours a hundred keys spread over a picture
// repaints the keys, not the picture between and around them. Rectangles
// that touch or lie close are merged while that adds little area, and past a
// small count the closest pair is merged, so painting stays a handful of
// passes whatever was invalidated.

#include <vector>

#include "platform/ui/ui_types.h"

namespace DuiLib {

class DirtyRegion {
public:
    // At most this many rectangles are kept.
    static constexpr size_t kMaxRects = 16;

    void Add(const RECT& rc);
    void Clear() { rects_.clear(); }
    bool IsEmpty() const { return rects_.empty(); }
    // Disjoint or not, the rectangles cover everything added; none is empty.
    const std::vector<RECT>& Rects() const { return rects_; }
    // Their bounding box (empty when nothing was added).
    RECT Bounds() const;
    // The rectangles cut to `clip`, the empty ones dropped.
    void ClipTo(const RECT& clip);

private:
    void MergeClosestPair();
    std::vector<RECT> rects_;
};

}  // namespace DuiLib
