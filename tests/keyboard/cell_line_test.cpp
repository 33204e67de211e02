// The cells of a straight line that a stroke of the screen editor paints
// between two pointer positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "keyboard/cell_line.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells Line(int c0, int r0, int c1, int r1) {
    Cells cells;
    ForEachCellOnLine(c0, r0, c1, r1, [&](int c, int r) { cells.emplace_back(c, r); });
    return cells;
}

TEST(CellLine, KnownLines) {
    struct Case {
        int c0, r0, c1, r1;
        Cells cells;
    } cases[] = {
        {3, 4, 3, 4, {{3, 4}}},
        {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(c.c0, c.r0, c.c1, c.r1), c.cells) << c.c0 << "," << c.r0 << " to " << c.c1 << "," << c.r1;
}

// From the middle of a square to every cell of it: the line runs from end to
// end in one cell per step along the longer axis, each touching the last.
TEST(CellLine, EveryDirectionIsWholeAndAsShortAsItCanBe) {
    for (int c1 = -7; c1 <= 7; ++c1) {
        for (int r1 = -7; r1 <= 7; ++r1) {
            SCOPED_TRACE(testing::Message() << "to " << c1 << "," << r1);
            const Cells cells = Line(0, 0, c1, r1);
            ASSERT_FALSE(cells.empty());
            EXPECT_EQ(cells.front(), std::pair(0, 0));
            EXPECT_EQ(cells.back(), std::pair(c1, r1));
            EXPECT_EQ(int(cells.size()), std::max(std::abs(c1), std::abs(r1)) + 1);
            for (size_t i = 1; i < cells.size(); ++i) {
                EXPECT_LE(std::abs(cells[i].first - cells[i - 1].first), 1) << i;
                EXPECT_LE(std::abs(cells[i].second - cells[i - 1].second), 1) << i;
            }
        }
    }
}

}  // namespace
