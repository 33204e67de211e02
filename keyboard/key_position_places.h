#pragma once
// Where each key position sits on the keyboard: its rectangle in the
// keyboard picture (pixels at 96 DPI, the picture's own origin), as
// tools/keyboard_skin/key_rects.txt gives it to the skin: the build writes the
// table from that file. Positions 126..169 are the light strip under the keys.

#include <array>
#include <cstdint>

#include "keyboard/key_position_table.h"

struct KeyPlace {
    int16_t x, y, width, height;

    constexpr bool Exists() const { return width > 0 && height > 0; }
    // Twice the centre, so that it stays whole.
    int CentreX2() const { return 2 * x + width; }
    int CentreY2() const { return 2 * y + height; }
};

// A position the keyboard of this layout does not have.
inline constexpr KeyPlace kNoKeyPlace{0, 0, 0, 0};

extern const std::array<KeyPlace, kKeyPositionCount> KeyPositionPlaces;
