#pragma once

// What a colour palette shows of a colour set on it: the field drawn in the
// colour's hue, the field's marker at its saturation and value (white at the
// top-left corner, black along the bottom, full colour at the top-right),
// the bar's marker at its hue. Read from the painted pixels, with the
// places worked out here from the colour, not asked of the palette.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ui/color_palette.h"

namespace palettecheck {

using DuiLib::CColorPaletteUI;
using DuiLib::DWORD;

struct Case {
    const char* name;
    DWORD before;  // shown before: a grey keeps its hue
    DWORD color;   // then set
    double hue;    // the hue the field and the bar show
    double saturation, value;
};

// Red, 0,128,255, white and black (the greys keep the hue of 0,128,255).
inline const std::vector<Case>& Cases() {
    static const double blueHue = 60 * (4 + (0 - 128 / 255.0));  // 0,128,255: blue's side, towards green
    static const std::vector<Case> cases = {
        {"red", 0xFF00FF00, 0xFFFF0000, 0, 1, 1},
        {"0,128,255", 0xFF00FF00, 0xFF0080FF, blueHue, 1, 1},
        {"white", 0xFF0080FF, 0xFFFFFFFF, blueHue, 0, 1},
        {"black", 0xFF0080FF, 0xFF000000, blueHue, 0, 0},
    };
    return cases;
}

inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}
inline bool Black(uint32_t p) { return Near(p, 0xFF000000, 8); }
inline bool White(uint32_t p) { return Near(p, 0xFFFFFFFF, 8); }

using PixelReader = std::function<uint32_t(int x, int y)>;

// Checks the painted palette `p` (its field `field` pixels high) for case `c`.
inline void ExpectShows(CColorPaletteUI& p, int field, const Case& c, const PixelReader& pixel) {
    SCOPED_TRACE(c.name);
    const DuiLib::RECT r = p.GetPos();
    const int w = r.right - r.left;
    EXPECT_EQ(p.GetSelectColor(), c.color) << "the colour is kept as it was given";
    // The field near its top-right corner (away from any marker): the hue,
    // nearly saturated.
    const int sx = w - 14, sy = 1;
    const DWORD want = DuiLib::HsvToArgbUI(c.hue, double(sx) / (w - 1), 1.0 - double(sy) / (field - 1));
    EXPECT_TRUE(Near(pixel(r.left + sx, r.top + sy), want, 16))
        << std::hex << "field shows " << pixel(r.left + sx, r.top + sy) << ", want about " << want;
    // The field's marker: a black ring around a white one, kept whole inside.
    const int mx = std::clamp<int>(int(r.left + std::lround(c.saturation * (w - 1))), r.left + 4, r.right - 5);
    const int my = std::clamp<int>(int(r.top + std::lround((1 - c.value) * (field - 1))), r.top + 4, r.top + field - 5);
    EXPECT_TRUE(Black(pixel(mx - 4, my)) && Black(pixel(mx + 4, my)) && Black(pixel(mx, my - 4)) &&
                Black(pixel(mx, my + 4)))
        << "outer ring at " << mx << "," << my;
    EXPECT_TRUE(White(pixel(mx - 3, my)) && White(pixel(mx + 3, my))) << "inner ring at " << mx << "," << my;
    // The bar's marker at the hue's column.
    const int bar = (r.top + field + r.bottom) / 2;
    const int hx = std::clamp<int>(int(r.left + std::lround(c.hue * w / 360)), r.left + 2, r.right - 3);
    EXPECT_TRUE(Black(pixel(hx - 2, bar)) && Black(pixel(hx + 2, bar)) && White(pixel(hx - 1, bar)))
        << "bar marker at " << hx;
}

}  // namespace palettecheck
