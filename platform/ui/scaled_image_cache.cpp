#include "platform/ui/scaled_image_cache.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace DuiLib {

namespace {

struct ScaledCopy {
    RECT src;
    RECT dest;
    cairo_surface_t* surface;
    unsigned long used;  // when last asked for, to replace the longest unused
};

bool IsLarge(const RECT& dest) {
    return long(dest.right - dest.left) * (dest.bottom - dest.top) >= kScaledCopyMinPixels;
}

std::atomic<unsigned long> g_made{0};
std::atomic<unsigned long> g_asked{0};
std::atomic<unsigned long> g_held{0};

void Drop(cairo_surface_t* copy) {
    cairo_surface_destroy(copy);
    --g_held;
}

// Every copy of one picture: per source part one large copy and a few small ones.
struct ScaledCopies {
    std::vector<ScaledCopy> copies;
    ~ScaledCopies() {
        for (ScaledCopy& c : copies) Drop(c.surface);
    }
};

const cairo_user_data_key_t kCopiesKey{};

void DropCopies(void* data) { delete static_cast<ScaledCopies*>(data); }

cairo_surface_t* Stretch(cairo_surface_t* picture, const RECT& s, const RECT& d) {
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.right, d.bottom);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_pattern_t* pat = StretchPatternUI(picture, s, d);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pat);
    cairo_paint(cr);
    cairo_pattern_destroy(pat);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    ++g_made;
    ++g_held;
    return copy;
}

}  // namespace

cairo_pattern_t* StretchPatternUI(cairo_surface_t* picture, const RECT& s, const RECT& d) {
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, s.left, s.top);
    cairo_matrix_scale(&m, double(sw) / dw, double(sh) / dh);
    cairo_matrix_translate(&m, -d.left, -d.top);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, (dw == sw && dh == sh) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    return pat;
}

cairo_surface_t* ScaledPartUI(cairo_surface_t* picture, const RECT& src, const RECT& dest) {
    if (!picture || IsRectEmptyUI(src) || IsRectEmptyUI(dest)) return nullptr;
    auto* copies = static_cast<ScaledCopies*>(cairo_surface_get_user_data(picture, &kCopiesKey));
    if (!copies) {
        copies = new ScaledCopies;
        if (cairo_surface_set_user_data(picture, &kCopiesKey, copies, DropCopies) != CAIRO_STATUS_SUCCESS) {
            delete copies;
            return nullptr;
        }
    }
    const bool large = IsLarge(dest);
    const unsigned long now = ++g_asked;
    // The copy of this size, the one a large part replaces, or the small one
    // unused the longest, when the part has all the sizes it keeps.
    ScaledCopy* replaced = nullptr;
    int sizes = 0;
    for (ScaledCopy& c : copies->copies) {
        if (!EqualRectUI(c.src, src) || IsLarge(c.dest) != large) continue;
        if (EqualRectUI(c.dest, dest)) {
            c.used = now;
            return c.surface;
        }
        ++sizes;
        if (large || !replaced || c.used < replaced->used) replaced = &c;
    }
    cairo_surface_t* made = Stretch(picture, src, dest);
    if (!made) return nullptr;
    if (replaced && (large || sizes >= kSmallCopySizes)) {
        // The part moved or the window changed size: the old copy is not drawn again.
        Drop(replaced->surface);
        *replaced = {src, dest, made, now};
    } else {
        copies->copies.push_back({src, dest, made, now});
    }
    return made;
}

unsigned long ScaledPartsMadeUI() { return g_made.load(); }

unsigned long ScaledPartsHeldUI() { return g_held.load(); }

}  // namespace DuiLib
