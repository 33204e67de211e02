// Controls repainted by themselves and the rest of what a paint repaints
// reach the display together: one present per paint, covering all of it.

#include "tests/ui/ui_fixture.h"

namespace uitest {
namespace {

// Returns true when (x, y) falls inside any rectangle, counting left and top as inside and right
// and bottom as outside, so a point on a rectangle's right or bottom edge is not covered.
bool Covers(const std::vector<BackendRect>& rects, int x, int y) {
    for (const BackendRect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// The red "alone" control is opaque, and the translucent blue "cover" overlaps part of the green
// "covered" control. So (30,30) lies in "alone", (70,20) lies in "covered" clear of the cover, and
// (90,40) lies where the cover overlaps "covered".
TEST_F(UiTest, APaintOfControlsAloneAndOfTheirSurroundingsIsOnePresent) {
    TestWindow* w = Open(
        LR"(<Window size="200,100"><Container bkcolor="#FF202020">
        <Control name="alone" float="true" pos="10,10,50,50" bkcolor="#FFFF0000"/>
        <Control name="covered" float="true" pos="60,10,100,50" bkcolor="#FF00FF00"/>
        <Control name="cover" float="true" pos="80,30,140,90" bkcolor="#400000FF"/>
      </Container></Window>)");
    HeadlessWindow* surface = Surface(w);
    CControlUI* alone = w->pm().FindControl(L"alone");
    CControlUI* covered = w->pm().FindControl(L"covered");
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(covered, nullptr);
    struct Case {
        const char* what;
        std::vector<CControlUI*> controls;
        RECT invalid;  // invalidated besides them (empty: nothing)
        std::vector<POINT> shown;
    } cases[] = {
        {"a control alone and one under a cover", {alone, covered}, {}, {{30, 30}, {70, 20}, {90, 40}}},
        {"a control alone and a part apart", {alone}, {150, 60, 190, 90}, {{30, 30}, {170, 75}}},
        {"a control alone inside the part repainted", {alone}, {0, 0, 120, 60}, {{30, 30}, {110, 55}}},
        {"the covered control alone", {covered}, {}, {{70, 20}, {90, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CControlUI* control : c.controls) w->pm().InvalidateAlone(control);
        // An empty RECT has right equal to left, so it invalidates nothing.
        if (c.invalid.right > c.invalid.left) w->pm().Invalidate(c.invalid);
        const int before = surface->Presents();
        w->pm().Paint();
        // However many controls and rectangles were invalidated, the paint must give exactly one
        // present.
        EXPECT_EQ(surface->Presents() - before, 1);
        for (const POINT& p : c.shown) EXPECT_TRUE(Covers(surface->LastPresented(), p.x, p.y)) << p.x << "," << p.y;
        // Red must stay at (30,30) and green at (70,20) after every case, even when only part of
        // the window was repainted.
        EXPECT_EQ(surface->PixelAt(30, 30), 0xFFFF0000u);
        EXPECT_EQ(surface->PixelAt(70, 20), 0xFF00FF00u);
    }
}

}  // namespace
}  // namespace uitest
