#pragma once

// A lit key's picture made from three layers kept at the key's size: what
// lies under its light (background, state images), the light's shape, and
// what lies over it (legend, marker, border). A device preview recolours a
// hundred keys at every frame; mixing the layers straight into the window's
// picture in one pass costs a small part of drawing each layer through the
// renderer.
//
// Pixels are premultiplied ARGB words (alpha in the top byte) as an image
// surface holds them.

#include <cstddef>
#include <cstdint>
#include <vector>

class LitKeyLayers {
public:
    // Takes the layers, `width` x `height` words each, rows packed; only the
    // alpha of `shape` counts. False (and nothing kept) when a layer has
    // another size.
    bool Take(int width, int height, const std::vector<uint32_t>& under, const std::vector<uint32_t>& shape,
              const std::vector<uint32_t>& over);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Whether the mix covers everything under the key.
    bool IsOpaque() const { return opaque_; }
    // Puts the layers over `backdrop`, what lies under the whole key (words
    // as for Take): where it is opaque, the mix then covers the key and is
    // written rather than blended, until the layers or the backdrop are
    // taken again or it is dropped. False (none kept) when it cannot serve.
    bool TakeBackdrop(const std::vector<uint32_t>& backdrop);
    void DropBackdrop() { onBackdrop_.clear(); }
    bool HasBackdrop() const { return !onBackdrop_.empty(); }

    // Mixes the part [left, right) x [top, bottom) of the key (in the key's
    // pixels) into `picture`, its first pixel, rows `stride` bytes apart, the
    // key's top-left corner lying at (x, y) of it: over OVER (light OVER
    // under) OVER what the picture holds, the light being `color` (0xRRGGBB)
    // at `level` 0..255 through the shape. The key may lie partly outside the
    // picture (x or y below 0 too); the part may not. With `lightAlone`, the
    // picture holds the key as these layers were last mixed into it, the
    // light aside: where the light does not reach, it is left as it is.
    void Compose(uint32_t color, int level, uint8_t* picture, int stride, int x, int y, int left, int top, int right,
                 int bottom, bool lightAlone = false) const;

private:
    int width_ = 0;
    int height_ = 0;
    // Bytes as the words lie in memory, four a pixel; `under_` holds one
    // pixel only when the whole cap is that colour.
    std::vector<uint8_t> under_;
    std::vector<uint8_t> over_;
    // The light's coverage, one a pixel.
    std::vector<uint8_t> shape_;
    // The runs of pixels a change of the light can change: the light reaches
    // them and what lies over it lets it through. `bare`: nothing lies over
    // any of them. Row y's runs are runs_[rowRuns_[y], rowRuns_[y + 1]).
    struct Run {
        int first = 0, last = 0;
        bool bare = false;
    };
    std::vector<Run> runs_;
    std::vector<std::size_t> rowRuns_;
    // Calls part(l, r) for each run of row y cut to [left, right), or for
    // [left, right) whole when `all`.
    template <typename Part>
    void ForEachPart(int y, int left, int right, bool all, Part part) const;
    // Nothing of the target shows through the mix: it is written, not blended.
    bool opaque_ = false;
    // under_ over the backdrop, four bytes a pixel, when one is kept.
    std::vector<uint8_t> onBackdrop_;
};
