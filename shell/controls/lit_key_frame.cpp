#include "shell/controls/lit_key_frame.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// x / 255 rounded, for x up to 255 * 255: in 16 bits throughout, so that the
// compiler mixes several channels at a time.
inline uint16_t Div255(uint16_t x) {
    x = uint16_t(x + 128);
    return uint16_t((x + (x >> 8)) >> 8);
}

// Where a word's alpha byte lies in memory.
constexpr int kAlphaByte = std::endian::native == std::endian::little ? 3 : 0;

// Two pixels' channels in 16-bit lanes: a row mixes eight channels at a time
// on any processor the compiler has vectors for.
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Lanes8 = uint16_t __attribute__((vector_size(16)));

inline Lanes8 Div255(Lanes8 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline Lanes8 Load(const uint8_t* p) {
    Bytes8 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Lanes8);
}

inline void Store(uint8_t* p, Lanes8 v) {
    const Bytes8 b = __builtin_convertvector(v, Bytes8);
    std::memcpy(p, &b, sizeof b);
}

// The same four channels twice.
inline Lanes8 Twice(const uint8_t* four) {
    return Lanes8{four[0], four[1], four[2], four[3], four[0], four[1], four[2], four[3]};
}

// Every channel of a premultiplied word times k / 255, rounded: two
// channels at a time in one 32-bit word.
inline uint32_t ScaleWord(uint32_t p, uint32_t k) {
    uint32_t rb = (p & 0x00FF00FF) * k + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t ag = ((p >> 8) & 0x00FF00FF) * k + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    return rb | ag;
}

// A cap of one colour under the light: the light over it at each coverage.
// Keys of one colour and cap share it, as all keys do in most modes: it is
// made once for them.
struct CapLight {
    uint32_t light = 0, cap = 0;
    uint16_t strength = 0;
    bool made = false;
    uint32_t byCoverage[256];

    // Not inlined: the table's address is then an ordinary pointer to the
    // loops, not one they find again through the thread's storage per pixel.
    __attribute__((noinline)) const uint32_t* For(uint32_t lightWord, uint32_t capWord, uint16_t level) {
        if (made && light == lightWord && cap == capWord && strength == level) return byCoverage;
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t a = Div255(uint16_t(c * level));
            byCoverage[c] = ScaleWord(lightWord, a) + ScaleWord(capWord, 255 - a);
        }
        light = lightWord;
        cap = capWord;
        strength = level;
        made = true;
        return byCoverage;
    }
};

// One pixel: over OVER (light OVER under) OVER what `out` holds (kept when
// `blend` is off: the mix is opaque).
inline void MixPixel(const uint8_t* light, uint16_t strength, uint8_t shape, const uint8_t* under, const uint8_t* over,
                     bool blend, uint8_t* out) {
    const uint16_t a = Div255(uint16_t(shape * strength));
    const uint16_t keep = uint16_t(255 - over[kAlphaByte]);
    uint8_t mixed[4];
    for (int c = 0; c < 4; ++c) {
        const uint16_t lit = Div255(uint16_t(light[c] * a + under[c] * (255 - a)));
        mixed[c] = uint8_t(over[c] + Div255(uint16_t(lit * keep)));
    }
    if (blend) {
        // What the target holds shows through as far as the mix lets it.
        const uint16_t through = uint16_t(255 - mixed[kAlphaByte]);
        for (int c = 0; c < 4; ++c) mixed[c] = uint8_t(mixed[c] + Div255(uint16_t(out[c] * through)));
    }
    std::memcpy(out, mixed, 4);
}

}  // namespace

bool LitKeyLayers::Take(int width, int height, const std::vector<uint32_t>& under, const std::vector<uint32_t>& shape,
                        const std::vector<uint32_t>& over) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (count == 0 || under.size() != count || shape.size() != count || over.size() != count) {
        *this = LitKeyLayers();
        return false;
    }
    width_ = width;
    height_ = height;
    onBackdrop_.clear();
    opaque_ = std::all_of(under.begin(), under.end(), [](uint32_t w) { return (w >> 24) == 0xFF; });
    // A frame reads every layer of a hundred keys: the less there is, the
    // more of it stays in the processor's cache. A cap of one colour (the
    // usual key) keeps that colour alone.
    const bool oneColor = std::all_of(under.begin(), under.end(), [&](uint32_t w) { return w == under[0]; });
    under_.resize(oneColor ? 4 : count * 4);
    std::memcpy(under_.data(), under.data(), under_.size());
    over_.resize(count * 4);
    std::memcpy(over_.data(), over.data(), count * 4);
    shape_.resize(count);
    std::transform(shape.begin(), shape.end(), shape_.begin(), [](uint32_t w) { return uint8_t(w >> 24); });
    // A change of the light alone rewrites only these runs: where the light
    // does not reach, or what lies over it hides it, the key stays as it was.
    runs_.clear();
    rowRuns_.assign(size_t(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        rowRuns_[size_t(y)] = runs_.size();
        const size_t row = size_t(y) * size_t(width);
        const auto reached = [&](int x) {
            return shape_[row + size_t(x)] != 0 && (over[row + size_t(x)] >> 24) != 0xFF;
        };
        for (int x = 0; x < width;) {
            if (!reached(x)) {
                ++x;
                continue;
            }
            Run run{x, x, true};
            for (; run.last < width && reached(run.last); ++run.last)
                run.bare = run.bare && over[row + size_t(run.last)] == 0;
            x = run.last;
            runs_.push_back(run);
        }
    }
    rowRuns_[size_t(height)] = runs_.size();
    return true;
}

template <typename Part>
void LitKeyLayers::ForEachPart(int y, int left, int right, bool all, Part part) const {
    if (all) {
        part(left, right, false);
        return;
    }
    for (size_t i = rowRuns_[size_t(y)]; i < rowRuns_[size_t(y) + 1]; ++i) {
        const int l = std::max(left, runs_[i].first), r = std::min(right, runs_[i].last);
        if (l < r) part(l, r, runs_[i].bare);
    }
}

bool LitKeyLayers::TakeBackdrop(const std::vector<uint32_t>& backdrop) {
    const size_t count = size_t(width_) * size_t(height_);
    onBackdrop_.clear();
    if (count == 0 || backdrop.size() != count ||
        !std::all_of(backdrop.begin(), backdrop.end(), [](uint32_t w) { return (w >> 24) == 0xFF; }))
        return false;
    onBackdrop_.resize(count * 4);
    const bool oneColor = under_.size() == 4;
    for (size_t i = 0; i < count; ++i) {
        uint32_t u = 0;
        std::memcpy(&u, under_.data() + (oneColor ? 0 : i * 4), 4);
        const uint32_t w = u + ScaleWord(backdrop[i], 255 - (u >> 24));
        std::memcpy(onBackdrop_.data() + i * 4, &w, 4);
    }
    // A cap of one colour on a plain page is one colour still.
    if (std::equal(onBackdrop_.begin() + 4, onBackdrop_.end(), onBackdrop_.begin())) onBackdrop_.resize(4);
    return true;
}

void LitKeyLayers::Compose(uint32_t color, int level, uint8_t* picture, int stride, int x0, int y0, int left, int top,
                           int right, int bottom, bool lightAlone) const {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    const uint16_t strength = uint16_t(std::clamp(level, 0, 255));
    // The light's colour at full alpha, as its word's bytes lie in memory.
    uint8_t light[4];
    const uint32_t word = 0xFF000000 | (color & 0xFFFFFF);
    std::memcpy(light, &word, 4);
    // Over a kept backdrop the mix covers the key whole.
    const std::vector<uint8_t>& underLayer = onBackdrop_.empty() ? under_ : onBackdrop_;
    const bool opaque = opaque_ || !onBackdrop_.empty();
    const bool oneColor = underLayer.size() == 4;
    if (oneColor && opaque) {
        // Most of a key is its cap with nothing over the light: a pixel there
        // is the light at its coverage over the cap, looked up.
        thread_local CapLight capLight;
        uint32_t capWord = 0;
        std::memcpy(&capWord, underLayer.data(), 4);
        const uint32_t* lit = capLight.For(word, capWord, strength);
        for (int y = top; y < bottom; ++y) {
            ForEachPart(y, left, right, !lightAlone, [&](int l, int r, bool bare) {
                const size_t first = size_t(y) * size_t(width_) + size_t(l);
                const uint8_t* shape = shape_.data() + first;
                const uint8_t* over = over_.data() + first * 4;
                uint8_t* out = picture + std::ptrdiff_t(y0 + y) * stride + std::ptrdiff_t(x0 + l) * 4;
                if (bare) {
                    // The light over the cap and nothing over it: looked up.
                    for (int x = 0; x < r - l; ++x) std::memcpy(out + x * 4, &lit[shape[x]], 4);
                    return;
                }
                for (int x = 0; x < r - l; ++x) {
                    uint32_t o = 0;
                    std::memcpy(&o, over + x * 4, 4);
                    uint32_t px = lit[shape[x]];
                    if (o != 0) px = o + ScaleWord(px, 255 - (o >> 24));
                    std::memcpy(out + x * 4, &px, 4);
                }
            });
        }
        return;
    }
    const Lanes8 lightLanes = Twice(light);
    const Lanes8 capLanes = Twice(underLayer.data());
    constexpr int kA = kAlphaByte, kB = kAlphaByte + 4;
    for (int y = top; y < bottom; ++y)
        ForEachPart(y, left, right, !(lightAlone && opaque), [&](int l, int r, bool) {
            const size_t first = size_t(y) * size_t(width_) + size_t(l);
            const uint8_t* shape = shape_.data() + first;
            const uint8_t* under = oneColor ? underLayer.data() : underLayer.data() + first * 4;
            const uint8_t* over = over_.data() + first * 4;
            uint8_t* out = picture + std::ptrdiff_t(y0 + y) * stride + std::ptrdiff_t(x0 + l) * 4;
            const int pixels = r - l;
            int x = 0;
            if (opaque) {
                for (; x + 2 <= pixels; x += 2) {
                    const uint16_t s0 = shape[x], s1 = shape[x + 1];
                    const Lanes8 a = Div255(Lanes8{s0, s0, s0, s0, s1, s1, s1, s1} * strength);
                    const Lanes8 cap = oneColor ? capLanes : Load(under + x * 4);
                    const Lanes8 lit = Div255(lightLanes * a + cap * (255 - a));
                    const Lanes8 o = Load(over + x * 4);
                    const Lanes8 keep = 255 - __builtin_shufflevector(o, o, kA, kA, kA, kA, kB, kB, kB, kB);
                    Store(out + x * 4, o + Div255(lit * keep));
                }
            }
            for (; x < pixels; ++x)
                MixPixel(light, strength, shape[x], oneColor ? under : under + x * 4, over + x * 4, !opaque,
                         out + x * 4);
        });
}
