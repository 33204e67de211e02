#pragma once

// Stretched copies of large picture parts, kept with the picture so that a
// repaint draws them at their size instead of filtering the picture again.

#include "platform/ui/ui_types.h"

#include <cairo.h>

namespace DuiLib {

// Parts smaller than this many target pixels are stretched at every draw:
// filtering them costs little, and a small picture shared by controls of
// many sizes would otherwise only churn copies.
inline constexpr long kScaledCopyMinPixels = 128L * 128L;

// The pattern that stretches the part `src` of `picture` onto `dest`, with
// the edge handling and filter of every stretched draw: a kept copy and a
// direct draw made from it match pixel for pixel. The caller destroys it.
cairo_pattern_t* StretchPatternUI(cairo_surface_t* picture, const RECT& src, const RECT& dest);

// The part `src` of `picture` stretched onto `dest`, a rectangle whose
// top-left corner is the target's origin, with the filter and edge handling a
// direct stretch uses. The copy belongs to the picture: it is replaced when
// the same part is asked at another size, and freed with the picture. Null
// when no copy could be made.
cairo_surface_t* ScaledPartUI(cairo_surface_t* picture, const RECT& src, const RECT& dest);

// How many copies ScaledPartUI has made, so a caller can tell a reuse from a rescale.
unsigned long ScaledPartsMadeUI();

}  // namespace DuiLib
