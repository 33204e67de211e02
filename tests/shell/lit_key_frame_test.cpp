#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/controls/lit_key_frame.h"

namespace {

// A key's layers of pseudo-random pixels: a cap (opaque, of one colour or
// not, or translucent), a light's shape and what lies over the light.
struct Layers {
    int width = 9, height = 7;
    std::vector<uint32_t> under, shape, over;
};

uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

Layers MakeLayers(unsigned seed, uint32_t capAlpha, bool oneColor) {
    Layers l;
    std::srand(seed);
    const auto byte = [] { return uint32_t(std::rand() % 256); };
    const uint32_t cap = Premultiplied(capAlpha, byte(), byte(), byte());
    for (int i = 0; i < l.width * l.height; ++i) {
        l.under.push_back(oneColor ? cap : Premultiplied(capAlpha, byte(), byte(), byte()));
        l.shape.push_back(byte() << 24);
        l.over.push_back(i % 3 == 0 ? Premultiplied(byte(), byte(), byte(), byte()) : 0);
    }
    return l;
}

cairo_surface_t* SurfaceOf(const std::vector<uint32_t>& words, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = words[size_t(y * width + x)];
    cairo_surface_mark_dirty(s);
    return s;
}

// What the renderer draws for the key over `background`: the cap, the colour
// at its level through the shape, then what lies over the light.
std::vector<uint32_t> Drawn(const Layers& l, uint32_t background, uint32_t color, int level) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l.width, l.height);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                          (background & 0xFF) / 255.0, 1);
    cairo_paint(cr);
    cairo_surface_t* under = SurfaceOf(l.under, l.width, l.height);
    cairo_surface_t* shape = SurfaceOf(l.shape, l.width, l.height);
    cairo_surface_t* over = SurfaceOf(l.over, l.width, l.height);
    cairo_set_source_surface(cr, under, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                          level / 255.0);
    cairo_mask_surface(cr, shape, 0, 0);
    cairo_set_source_surface(cr, over, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    std::vector<uint32_t> pixels;
    const auto* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    for (cairo_surface_t* s : {under, shape, over, target}) cairo_surface_destroy(s);
    return pixels;
}

int LargestDifference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// The mix is what the renderer draws from the same layers, but for rounding
// (a step of 2 at most in a channel), for every kind of cap and every part.
TEST(LitKeyFrameTest, TheMixIsWhatTheRendererDraws) {
    struct Case {
        uint32_t capAlpha;
        bool oneColor;
        uint32_t color;
        int level;
        int left, top, right, bottom;  // the part mixed
    } cases[] = {
        {255, true, 0x00FF00, 255, 0, 0, 9, 7},  {255, true, 0x2080F0, 128, 0, 0, 9, 7},
        {255, false, 0xFF0000, 200, 0, 0, 9, 7}, {255, false, 0x123456, 0, 0, 0, 9, 7},
        {120, false, 0xFFFFFF, 255, 0, 0, 9, 7}, {0, true, 0x8040C0, 77, 0, 0, 9, 7},
        {255, true, 0x00FF00, 255, 2, 1, 7, 5},  {255, false, 0xF0F0F0, 90, -3, -3, 30, 30},
    };
    constexpr uint32_t kBackground = 0xFF336699;
    for (const Case& c : cases) {
        const size_t index = size_t(&c - cases);
        SCOPED_TRACE(testing::Message() << "case " << index);
        const Layers l = MakeLayers(unsigned(index + 1), c.capAlpha, c.oneColor);
        LitKeyLayers layers;
        ASSERT_TRUE(layers.Take(l.width, l.height, l.under, l.shape, l.over));
        std::vector<uint32_t> mixed(size_t(l.width * l.height), kBackground);
        layers.Compose(c.color, c.level, reinterpret_cast<uint8_t*>(mixed.data()), l.width * 4, 0, 0, c.left, c.top,
                       c.right, c.bottom);
        const std::vector<uint32_t> drawn = Drawn(l, kBackground, c.color, c.level);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                const size_t i = size_t(y * l.width + x);
                const bool inPart = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                if (!inPart) {
                    EXPECT_EQ(mixed[i], kBackground) << "outside the part at " << x << "," << y;
                    continue;
                }
                EXPECT_LE(LargestDifference(mixed[i], drawn[i]), 2)
                    << "at " << x << "," << y << ": " << std::hex << mixed[i] << " drawn " << drawn[i];
            }
    }
}

// A new light mixed alone into the picture that holds the last mix (where
// the light does not reach, the picture is left as it is), over the layers
// taken with what lies under the key as their backdrop when the cap lets it
// show through, is what the renderer draws over that backdrop.
TEST(LitKeyFrameTest, ALightAloneOverTheLastMixIsTheWholeMix) {
    struct Case {
        uint32_t capAlpha;
        bool oneColor;
    } cases[] = {{255, true}, {255, false}, {0, true}, {120, false}};
    constexpr uint32_t kBackground = 0xFF336699;
    for (const Case& c : cases) {
        const size_t index = size_t(&c - cases);
        SCOPED_TRACE(testing::Message() << "case " << index);
        Layers l = MakeLayers(unsigned(index + 20), c.capAlpha, c.oneColor);
        // A light that reaches neither the first row nor the sides nor a
        // hole within the rows, and a stroke over it that hides it.
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                if (y == 0 || x < 2 || x >= l.width - 1 || x == l.width / 3) l.shape[size_t(y * l.width + x)] = 0;
                if (x == l.width / 2 || x == l.width / 2 + 1) l.over[size_t(y * l.width + x)] = 0xFF102030;
            }
        LitKeyLayers layers;
        ASSERT_TRUE(layers.Take(l.width, l.height, l.under, l.shape, l.over));
        const size_t count = size_t(l.width * l.height);
        EXPECT_FALSE(layers.TakeBackdrop(std::vector<uint32_t>(count, 0x80000000))) << "a backdrop to see through";
        if (c.capAlpha < 255) {
            ASSERT_TRUE(layers.TakeBackdrop(std::vector<uint32_t>(count, kBackground)));
        }
        std::vector<uint32_t> picture(count, kBackground);
        auto* data = reinterpret_cast<uint8_t*>(picture.data());
        layers.Compose(0xFF0000, 255, data, l.width * 4, 0, 0, 0, 0, l.width, l.height);
        layers.Compose(0x20F080, 140, data, l.width * 4, 0, 0, 0, 0, l.width, l.height, true);
        const std::vector<uint32_t> drawn = Drawn(l, kBackground, 0x20F080, 140);
        for (size_t i = 0; i < count; ++i)
            EXPECT_LE(LargestDifference(picture[i], drawn[i]), 2)
                << "at " << i % size_t(l.width) << "," << i / size_t(l.width) << ": " << std::hex << picture[i]
                << " drawn " << drawn[i];
    }
}

TEST(LitKeyFrameTest, LayersOfAnotherSizeAreRefused) {
    LitKeyLayers layers;
    const std::vector<uint32_t> four(4, 0xFF000000), three(3, 0xFF000000);
    EXPECT_FALSE(layers.Take(2, 2, four, three, four));
    EXPECT_FALSE(layers.Take(0, 2, {}, {}, {}));
    EXPECT_TRUE(layers.Take(2, 2, four, four, four));
    EXPECT_EQ(layers.Width(), 2);
}

}  // namespace
