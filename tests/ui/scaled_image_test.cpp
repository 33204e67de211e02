#include "tests/ui/ui_fixture.h"

#include "platform/ui/render_engine.h"
#include "platform/ui/scaled_image_cache.h"

namespace uitest {
namespace {

// A picture whose every pixel differs from its neighbours, so any change in
// where the stretch samples shows in the drawn pixels.
cairo_surface_t* Pattern(int w, int h, uint32_t seed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u) ^ seed;
            const uint32_t a = 0x80 + (v & 0x7F);  // partly transparent, premultiplied below
            auto ch = [a](uint32_t c) { return (c & 0xFF) * a / 255; };
            *reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s) + x * 4) =
                a << 24 | ch(v >> 8) << 16 | ch(v >> 16) << 8 | ch(v >> 24);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

class ScaledImageTest : public UiTest {
protected:
    void Picture(const std::string& name, int w, int h, uint32_t seed) {
        cairo_surface_t* s = Pattern(w, h, seed);
        ASSERT_EQ(cairo_surface_write_to_png(s, (dir_.Path() / name).string().c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
};

// A window-sized target over a grey that the drawn picture blends with.
struct Target {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 330);
    cairo_t* cr = cairo_create(surface);
    Target() {
        cairo_set_source_rgb(cr, 0.3, 0.5, 0.7);
        cairo_paint(cr);
    }
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    std::vector<uint32_t> Pixels() {
        cairo_surface_flush(surface);
        const auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
        return {p, p + 420 * 330};
    }
};

// The stretch of one part as every draw made it before copies were kept:
// the picture filtered straight onto the target.
void DirectPart(cairo_t* cr, cairo_surface_t* picture, RECT d, RECT s, BYTE fade) {
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, d.left, d.top, dw, dh);
    cairo_clip(cr);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, s.left, s.top);
    cairo_matrix_scale(&m, double(sw) / dw, double(sh) / dh);
    cairo_matrix_translate(&m, -d.left, -d.top);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, (dw == sw && dh == sh) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pat);
    cairo_paint_with_alpha(cr, fade / 255.0);
    cairo_pattern_destroy(pat);
    cairo_restore(cr);
}

// A part stretched at the origin and moved by whole pixels to its place.
void MovedPart(cairo_t* cr, cairo_surface_t* picture, RECT d, RECT s, BYTE fade) {
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw <= 0 || dh <= 0 || (dw == s.right - s.left && dh == s.bottom - s.top)) {
        DirectPart(cr, picture, d, s, fade);
        return;
    }
    cairo_surface_t* stretched = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, dw, dh);
    cairo_t* sc = cairo_create(stretched);
    cairo_set_operator(sc, CAIRO_OPERATOR_SOURCE);
    DirectPart(sc, picture, {0, 0, dw, dh}, s, 255);
    cairo_destroy(sc);
    cairo_save(cr);
    cairo_rectangle(cr, d.left, d.top, dw, dh);
    cairo_clip(cr);
    cairo_set_source_surface(cr, stretched, d.left, d.top);
    cairo_paint_with_alpha(cr, fade / 255.0);
    cairo_restore(cr);
    cairo_surface_destroy(stretched);
}

using PartDraw = void (*)(cairo_t*, cairo_surface_t*, RECT, RECT, BYTE);

// The reference for a whole description: nine parts when it has corners.
std::vector<uint32_t> DirectDraw(cairo_surface_t* picture, RECT rc, RECT src, RECT c, BYTE fade,
                                 PartDraw part = DirectPart) {
    Target t;
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        part(t.cr, picture, rc, src, fade);
        return t.Pixels();
    }
    const win::LONG dx[4] = {rc.left, rc.left + c.left, rc.right - c.right, rc.right};
    const win::LONG dy[4] = {rc.top, rc.top + c.top, rc.bottom - c.bottom, rc.bottom};
    const win::LONG sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
    const win::LONG sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            part(t.cr, picture, {dx[i], dy[j], dx[i + 1], dy[j + 1]}, {sx[i], sy[j], sx[i + 1], sy[j + 1]}, fade);
    return t.Pixels();
}

std::vector<uint32_t> Drawn(CPaintManagerUI& pm, RECT rc, const wchar_t* description) {
    Target t;
    EXPECT_TRUE(CRenderEngine::DrawImageString(t.cr, &pm, rc, rc, description));
    return t.Pixels();
}

// The largest difference of one channel between two pictures.
int LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return largest;
}

// A repaint takes the stretched copy made by the first draw, and what it draws
// is what a stretch straight from the picture draws, for every kind of stretch.
// Every stretched part is its copy, made at the origin and moved by whole
// pixels: it looks the same wherever it lies (a stretch straight from the
// picture there samples by position, off by a step of the filter at most).
TEST_F(ScaledImageTest, RepaintsReuseTheStretchedCopyWithTheSamePixels) {
    Picture("bk.png", 160, 160, 0x5A17);
    cairo_surface_t* picture = Pattern(160, 160, 0x5A17);
    struct Case {
        const wchar_t* description;
        RECT rc, src, corners;
        BYTE fade;
        unsigned long copies;  // the stretched parts
    } cases[] = {
        {L"file='bk.png'", {0, 0, 420, 330}, {0, 0, 160, 160}, {}, 255, 1},
        {L"file='bk.png' fade='128'", {0, 0, 300, 330}, {0, 0, 160, 160}, {}, 128, 1},
        {L"file='bk.png'", {7, 13, 397, 301}, {0, 0, 160, 160}, {}, 255, 1},
        // Corners keep their size; the four edges and the middle stretch.
        {L"file='bk.png' corner='20,30,20,30'", {1, 2, 419, 328}, {0, 0, 160, 160}, {20, 30, 20, 30}, 255, 5},
        {L"file='bk.png' source='10,20,150,140'", {0, 0, 411, 329}, {10, 20, 150, 140}, {}, 255, 1},
        {L"file='bk.png' corner='10,10,10,10'", {0, 0, 100, 100}, {0, 0, 160, 160}, {10, 10, 10, 10}, 255, 5},
        // A small part (a key's light) away from the origin.
        {L"file='bk.png'", {33, 41, 69, 77}, {0, 0, 160, 160}, {}, 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases) << " at " << c.rc.left << "," << c.rc.top);
        CPaintManagerUI pm;
        const std::vector<uint32_t> direct = DirectDraw(picture, c.rc, c.src, c.corners, c.fade);
        const std::vector<uint32_t> expected = DirectDraw(picture, c.rc, c.src, c.corners, c.fade, MovedPart);
        const unsigned long before = ScaledPartsMadeUI();
        const std::vector<uint32_t> first = Drawn(pm, c.rc, c.description);
        EXPECT_TRUE(first == expected) << "first draw differs from its parts stretched at the origin and moved";
        EXPECT_LE(LargestDifference(first, direct), 8) << "first draw is not the picture stretched";
        EXPECT_EQ(ScaledPartsMadeUI() - before, c.copies);
        EXPECT_TRUE(Drawn(pm, c.rc, c.description) == expected) << "repaint differs from the first draw";
        EXPECT_EQ(ScaledPartsMadeUI() - before, c.copies) << "the repaint stretched the picture again";
    }
    cairo_surface_destroy(picture);
}

// Another picture (a skin change) or another size (a resize, a DPI change)
// draws the new stretch, and the copy of the old size is gone.
TEST_F(ScaledImageTest, AnotherPictureOrSizeDrawsTheNewStretch) {
    Picture("one.png", 120, 90, 1);
    Picture("two.png", 120, 90, 2);
    cairo_surface_t* one = Pattern(120, 90, 1);
    cairo_surface_t* two = Pattern(120, 90, 2);
    const RECT whole{0, 0, 420, 330}, smaller{0, 0, 300, 250};
    const RECT src{0, 0, 120, 90};
    CPaintManagerUI pm;
    EXPECT_TRUE(Drawn(pm, whole, L"one.png") == DirectDraw(one, whole, src, {}, 255));
    unsigned long made = ScaledPartsMadeUI();
    EXPECT_TRUE(Drawn(pm, whole, L"two.png") == DirectDraw(two, whole, src, {}, 255)) << "the old picture was drawn";
    EXPECT_EQ(ScaledPartsMadeUI(), made + 1);
    EXPECT_TRUE(Drawn(pm, smaller, L"two.png") == DirectDraw(two, smaller, src, {}, 255)) << "the old size was drawn";
    EXPECT_EQ(ScaledPartsMadeUI(), made + 2);
    // Back at the first size the copy is made anew: one size is kept.
    EXPECT_TRUE(Drawn(pm, whole, L"two.png") == DirectDraw(two, whole, src, {}, 255));
    EXPECT_EQ(ScaledPartsMadeUI(), made + 3);
    cairo_surface_destroy(one);
    cairo_surface_destroy(two);
}

// A picture released once its control shows another leaves the window's
// cache, and its stretched copies go with it; one that a control of the
// window still shows, as its background or fore picture, stays.
TEST_F(ScaledImageTest, AReleasedPictureGoesWithItsCopiesUnlessAControlStillShowsIt) {
    Picture("one.png", 120, 90, 1);
    Picture("two.png", 120, 90, 2);
    struct Case {
        const char* what;
        const wchar_t* shown;  // the root's background first
        int copies;            // the stretched parts it keeps
        const char* other;     // an attribute of another control, or null
        bool kept;
    } cases[] = {
        {"shown by nothing else", L"one.png", 1, nullptr, false},
        {"described with corners", L"file='one.png' corner='4,4,4,4'", 5, nullptr, false},
        {"another control's background", L"one.png", 1, "bkimage=\"one.png\"", true},
        {"another control's fore picture", L"one.png", 1, "foreimage=\"file=&apos;one.png&apos; fade=&apos;100&apos;\"",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = std::string("<Window size=\"420,330\"><VerticalLayout name=\"root\">") +
                                "<Control height=\"40\" " + (c.other ? c.other : "") + "/><Control/>" +
                                "</VerticalLayout></Window>";
        TestWindow* w = Open(std::wstring(xml.begin(), xml.end()), 420, 330);
        CPaintManagerUI& pm = w->pm();
        CControlUI* root = pm.FindControl(L"root");
        root->SetBkImage(c.shown);
        pm.Paint();
        ASSERT_TRUE(pm.HasImage(L"one.png"));
        const unsigned long held = ScaledPartsHeldUI();
        root->SetBkImage(L"two.png");
        pm.ReleaseImage(c.shown);
        pm.Paint();
        EXPECT_TRUE(pm.HasImage(L"two.png"));
        EXPECT_EQ(pm.HasImage(L"one.png"), c.kept);
        // The new picture's copy is made; the released picture's are gone.
        EXPECT_EQ(long(ScaledPartsHeldUI()), long(held) + 1 - (c.kept ? 0 : c.copies));
        win::DestroyWindow(w->GetHWND());
        Pump();
    }
}

}  // namespace
}  // namespace uitest
