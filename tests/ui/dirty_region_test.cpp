/*
 * Checks that DirtyRegion holds every rectangle added to it in few rectangles, without covering
 * much more than was added. The helpers test this from outside: Covers looks at each pixel of a
 * rectangle, and Area adds up what the kept rectangles span. The table test adds small sets and
 * checks how many rectangles remain, their area limit and coverage. The second test adds 200
 * scattered rectangles, then checks the kMaxRects cap, Bounds, ClipTo and Clear in that order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dirty_region.h"

namespace {

using DuiLib::DirtyRegion;
using DuiLib::RECT;

// Edges are half-open, so a pixel at right or bottom is outside; a rectangle with zero width or
// height is covered trivially.
bool Covers(const DirtyRegion& region, const RECT& r) {
    // Every pixel of r lies in some rectangle of the region.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            bool in = false;
            for (const RECT& d : region.Rects()) in = in || (x >= d.left && x < d.right && y >= d.top && y < d.bottom);
            if (!in) return false;
        }
    return true;
}

long long Area(const std::vector<RECT>& rects) {
    long long area = 0;
    // Overlapping rectangles are counted twice, so this is an upper bound on the area covered,
    // which is all EXPECT_LE needs.
    for (const RECT& r : rects) area += (long long)(r.right - r.left) * (r.bottom - r.top);
    return area;
}

TEST(DirtyRegionTest, KeepsWhatWasAddedInFewRectanglesWithoutMuchMore) {
    struct Case {
        const char* what;
        std::vector<RECT> added;
        size_t rects;           // how many rectangles stay
        long long largestArea;  // what they may cover at most
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"an empty one is dropped", {{5, 5, 5, 9}}, 0, 0},
        {"one inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 1, 2500},
        {"a row of keys with gaps becomes one band", {{0, 0, 24, 24}, {26, 0, 50, 24}, {52, 0, 76, 24}}, 1, 76 * 24},
        {"two far corners stay apart", {{0, 0, 10, 10}, {500, 300, 510, 310}}, 2, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirtyRegion region;
        for (const RECT& r : c.added) region.Add(r);
        EXPECT_EQ(region.Rects().size(), c.rects);
        EXPECT_LE(Area(region.Rects()), c.largestArea);
        for (const RECT& r : c.added) EXPECT_TRUE(Covers(region, r));
    }
}

TEST(DirtyRegionTest, ManyScatteredRectanglesStayFewAndCoverThemAll) {
    DirtyRegion region;
    std::vector<RECT> added;
    for (int i = 0; i < 200; ++i) {
        // At i = 0 both x and y are 0, which is why bounds.left must be 0.
        const int x = (i * 97) % 900, y = (i * 61) % 500;
        added.push_back({x, y, x + 7, y + 5});
        region.Add(added.back());
    }
    EXPECT_LE(region.Rects().size(), DirtyRegion::kMaxRects);
    for (const RECT& r : added) EXPECT_TRUE(Covers(region, r));
    const RECT bounds = region.Bounds();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_GE(bounds.right, 900);
    region.ClipTo({0, 0, 100, 100});
    for (const RECT& r : region.Rects()) EXPECT_LE(r.right, 100);
    region.Clear();
    EXPECT_TRUE(region.IsEmpty());
}

}  // namespace
