#pragma once

// The cells of a straight line on a grid, as a stroke of the screen editor
// paints them between two pointer positions.

#include <cstdlib>

// Calls visit(column, row) for every cell of the line from (c0, r0) to
// (c1, r1), both ends included, in order from the first: one cell for each
// step along the longer axis, so that neighbouring cells always touch at an
// edge or a corner (Bresenham's line).
template <class Visit>
void ForEachCellOnLine(int c0, int r0, int c1, int r1, Visit&& visit) {
    const int dc = std::abs(c1 - c0), dr = -std::abs(r1 - r0);
    const int stepC = c0 < c1 ? 1 : -1, stepR = r0 < r1 ? 1 : -1;
    int error = dc + dr;
    for (;;) {
        visit(c0, r0);
        if (c0 == c1 && r0 == r1) return;
        const int twice = 2 * error;
        if (twice >= dr) {
            error += dr;
            c0 += stepC;
        }
        if (twice <= dc) {
            error += dc;
            r0 += stepR;
        }
    }
}
