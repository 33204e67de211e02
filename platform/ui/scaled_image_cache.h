#pragma once

// Stretched copies of picture parts, kept with the picture so that a repaint
// draws them at their size instead of filtering the picture again.

#include "platform/ui/ui_types.h"

#include <cairo.h>

namespace DuiLib {

// Parts of at least this many target pixels (a window's background, a
// device's picture) keep one copy, of the size last asked: a resize replaces
// it. Smaller ones (the keys of a device picture, drawn a hundred at a time
// for every preview frame) keep a copy for each of a few sizes, since one
// picture serves controls of several sizes at once.
inline constexpr long kScaledCopyMinPixels = 128L * 128L;
inline constexpr int kSmallCopySizes = 8;

// The pattern that stretches the part `src` of `picture` onto `dest`, with
// the edge handling and filter of every stretched draw: a kept copy and a
// direct draw made from it match pixel for pixel. The caller destroys it.
cairo_pattern_t* StretchPatternUI(cairo_surface_t* picture, const RECT& src, const RECT& dest);

// The part `src` of `picture` stretched onto `dest`, a rectangle whose
// top-left corner is the target's origin, with the filter and edge handling a
// direct stretch uses. The copy belongs to the picture and is freed with it; a
// large one is replaced when the same part is asked at another size, a small
// one when more sizes of it are asked than are kept. Null when no copy could
// be made.
cairo_surface_t* ScaledPartUI(cairo_surface_t* picture, const RECT& src, const RECT& dest);

// How many copies ScaledPartUI has made, so a caller can tell a reuse from a rescale.
unsigned long ScaledPartsMadeUI();
// How many of them are held now, with the pictures they belong to: a freed
// picture takes its copies along.
unsigned long ScaledPartsHeldUI();

}  // namespace DuiLib
