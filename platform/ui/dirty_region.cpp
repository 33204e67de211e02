#include "platform/ui/dirty_region.h"

#include <algorithm>
#include <limits>

namespace DuiLib {

namespace {

long long Area(const RECT& r) { return IsRectEmptyUI(r) ? 0 : (long long)(r.right - r.left) * (r.bottom - r.top); }

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// What merging two rectangles paints that neither of them asked for.
long long MergeWaste(const RECT& a, const RECT& b) { return Area(Union(a, b)) - Area(a) - Area(b); }

bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// A merge that paints at most this share of the pair's own area again (or a
// few rows of pixels, for small ones) costs less than a pass of its own.
bool CheapMerge(const RECT& a, const RECT& b) {
    const long long waste = MergeWaste(a, b);
    return waste <= (Area(a) + Area(b)) / 4 || waste <= 64;
}

}  // namespace

void DirtyRegion::Add(const RECT& rc) {
    if (IsRectEmptyUI(rc)) return;
    RECT added = rc;
    // Merging can make a rectangle that a cheap merge with another then
    // follows: go on until nothing merges.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (Contains(rects_[i], added)) return;
            if (Contains(added, rects_[i]) || CheapMerge(rects_[i], added)) {
                added = Union(added, rects_[i]);
                rects_.erase(rects_.begin() + long(i));
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(added);
    while (rects_.size() > kMaxRects) MergeClosestPair();
}

void DirtyRegion::MergeClosestPair() {
    size_t bestI = 0, bestJ = 1;
    long long best = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < rects_.size(); ++i)
        for (size_t j = i + 1; j < rects_.size(); ++j) {
            const long long waste = MergeWaste(rects_[i], rects_[j]);
            if (waste < best) {
                best = waste;
                bestI = i;
                bestJ = j;
            }
        }
    const RECT merged = Union(rects_[bestI], rects_[bestJ]);
    rects_.erase(rects_.begin() + long(bestJ));
    rects_.erase(rects_.begin() + long(bestI));
    Add(merged);
}

RECT DirtyRegion::Bounds() const {
    if (rects_.empty()) return RECT{};
    RECT bounds = rects_.front();
    for (const RECT& r : rects_) bounds = Union(bounds, r);
    return bounds;
}

void DirtyRegion::ClipTo(const RECT& clip) {
    std::vector<RECT> kept;
    for (const RECT& r : rects_) {
        RECT cut;
        if (IntersectRectUI(cut, r, clip)) kept.push_back(cut);
    }
    rects_ = std::move(kept);
}

}  // namespace DuiLib
