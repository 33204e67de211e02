// Where pop-ups go: the placement rule every pop-up shares (below its box,
// else above, else shortened to the larger side; shifted in from the right
// edge; inside the work area of its monitor), and the combo lists and menus
// of the toolkit placed by it, with every row of a shortened list reachable.

#include "tests/ui/ui_fixture.h"

#include "platform/ui/popup_place.h"
#include "platform/ui/work_area.h"

#include <string>
#include <vector>

namespace uitest {
namespace {

// Formats a rect as "left,top-right,bottom". The tests compare these strings rather than the
// RECTs, so a failure prints all four edges of both sides.
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

RECT AsRect(const BackendRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Edges count as inside. A pop-up flush with the area's right or bottom edge (right == area.right)
// passes.
bool Inside(const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// Each case's expected rect was traced by hand and is checked, as are the two flags and
// containment in the area. For example, "a second monitor's corner" has box x 3100..3280, which is
// shifted to 3020..3200. Below, 1006 + 110 = 1116 passes 1024, so the pop-up goes above to
// 870..980, which stays under the panel at 32, and it is flipped.
TEST(PlacePopup, BelowElseAboveElseShortenedToTheLargerSideAndShiftedInFromTheRightEdge) {
    const RECT screen{0, 0, 1920, 1040};  // a panel below
    const RECT low{0, 0, 1920, 600};
    const RECT second{1920, 32, 3200, 1024};  // a monitor beside, a panel above
    using enum PopupSide;
    using enum PopupAlign;
    // flipped means the pop-up ended up on the side opposite to `side`. shortened means its height
    // was cut below `size.cy` to fit the room on the chosen side.
    struct Case {
        const char* what;
        RECT anchor;
        SIZE size;
        RECT area;
        PopupSide side;
        PopupAlign align;
        RECT expected;
        bool flipped, shortened;
    };
    // A zero-size anchor stands for a menu opened at a point. kEnd lines the pop-up's right edge
    // up with the anchor's right, so point x 1900 with width 160 gives 1740..1900. In "a box over
    // the panel", 1050 - 110 = 940..1050 still passes 1040, so the rect is pushed up to 930..1040
    // and is still reported as flipped.
    const Case cases[] = {
        {"fits below its box",
         {100, 500, 280, 526},
         {180, 110},
         screen,
         kBelow,
         kStart,
         {100, 526, 280, 636},
         false,
         false},
        {"just fits below",
         {100, 904, 280, 930},
         {180, 110},
         screen,
         kBelow,
         kStart,
         {100, 930, 280, 1040},
         false,
         false},
        {"no room below: above the box",
         {100, 960, 280, 986},
         {180, 110},
         screen,
         kBelow,
         kStart,
         {100, 850, 280, 960},
         true,
         false},
        {"fits neither way, more room below: shortened below",
         {100, 200, 280, 226},
         {180, 500},
         low,
         kBelow,
         kStart,
         {100, 226, 280, 600},
         false,
         true},
        {"fits neither way, more room above: shortened above",
         {100, 400, 280, 426},
         {180, 500},
         low,
         kBelow,
         kStart,
         {100, 0, 280, 400},
         true,
         true},
        {"past the right edge: shifted left",
         {1850, 500, 2030, 526},
         {180, 110},
         screen,
         kBelow,
         kStart,
         {1740, 526, 1920, 636},
         false,
         false},
        {"wider than the area: the area's width",
         {100, 500, 280, 526},
         {2500, 110},
         screen,
         kBelow,
         kStart,
         {0, 526, 1920, 636},
         false,
         false},
        {"a menu at a point: below and right of it",
         {500, 400, 500, 400},
         {160, 98},
         screen,
         kBelow,
         kStart,
         {500, 400, 660, 498},
         false,
         false},
        {"a menu at the bottom right corner: shifted left, above",
         {1900, 1000, 1900, 1000},
         {160, 98},
         screen,
         kBelow,
         kStart,
         {1760, 902, 1920, 1000},
         true,
         false},
        {"a menu up and left of its point",
         {1900, 1030, 1900, 1030},
         {160, 98},
         screen,
         kAbove,
         kEnd,
         {1740, 932, 1900, 1030},
         false,
         false},
        {"a menu asked above with no room there: below",
         {1900, 50, 1900, 50},
         {160, 98},
         screen,
         kAbove,
         kEnd,
         {1740, 50, 1900, 148},
         true,
         false},
        {"a box over the panel: brought into the area",
         {100, 1050, 280, 1076},
         {180, 110},
         screen,
         kBelow,
         kStart,
         {100, 930, 280, 1040},
         true,
         false},
        {"a box above the area: brought into it",
         {100, -60, 280, -34},
         {180, 110},
         screen,
         kBelow,
         kStart,
         {100, 0, 280, 110},
         false,
         false},
        {"taller than the whole area, box beyond it: the area's height",
         {100, 1050, 280, 1076},
         {180, 2000},
         screen,
         kBelow,
         kStart,
         {100, 0, 280, 1040},
         true,
         true},
        {"a second monitor's corner",
         {3100, 980, 3280, 1006},
         {180, 110},
         second,
         kBelow,
         kStart,
         {3020, 870, 3200, 980},
         true,
         false},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case's text, so one loop can report which row broke.
        SCOPED_TRACE(c.what);
        const PopupPlace place = PlacePopup(c.anchor, c.size, c.area, c.side, c.align);
        EXPECT_EQ(Text(place.rect), Text(c.expected));
        EXPECT_EQ(place.flipped, c.flipped);
        EXPECT_EQ(place.shortened, c.shortened);
        // This holds for every case independently of `expected`, including anchors lying partly or
        // wholly outside the area.
        EXPECT_TRUE(Inside(place.rect, c.area)) << Text(place.rect);
    }
}

// With several monitors a pop-up keeps to the work area of the monitor its
// box is on: it does not spill onto the next monitor, nor use room that only
// a taller neighbour has.
TEST(PlacePopup, KeepsToTheWorkAreaOfTheMonitorItOpensOn) {
    // The second monitor is shorter (1024), so the first monitor has room below 1024 that the
    // second does not.
    const std::vector<BackendRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const BackendRect desktop{0, 32, 3200, 1080};  // a panel along the top
    struct Case {
        const char* what;
        RECT anchor;
        SIZE size;
        RECT expected;
    };
    // In "under the panel", the area is 32..1024. The room below the box is 1024 - 326 = 698 and
    // above it is 300 - 32 = 268, so the 900-high pop-up is shortened below to 326..1024.
    const Case cases[] = {
        {"at the first monitor's right edge: shifted left, not onto the second",
         {1800, 500, 1980, 526},
         {180, 110},
         {1740, 526, 1920, 636}},
        {"low on the second monitor: above, though the first has room below",
         {2000, 960, 2180, 986},
         {180, 110},
         {2000, 850, 2180, 960}},
        {"under the panel: shortened between the panel and the box, or below",
         {2000, 300, 2180, 326},
         {180, 900},
         {2000, 326, 2180, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The work area is chosen from the anchor box's centre, so a box straddling two monitors
        // belongs to the one holding its middle.
        const BackendRect area =
            WorkAreaAt(monitors, desktop, (c.anchor.left + c.anchor.right) / 2, (c.anchor.top + c.anchor.bottom) / 2);
        // side and align are left at their defaults, and the expected rects below are those of a
        // pop-up below the box, starting at its left.
        const PopupPlace place = PlacePopup(c.anchor, c.size, AsRect(area));
        EXPECT_EQ(Text(place.rect), Text(c.expected));
        EXPECT_TRUE(Inside(place.rect, AsRect(area))) << Text(place.rect);
    }
}

TEST(MonitorAt, TheMonitorOfThePointElseTheNearest) {
    // The third entry is an empty rect; it and the empty list check that lookups cope with
    // degenerate input.
    const std::vector<BackendRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}, {0, 0, 0, 0}};
    EXPECT_EQ(MonitorAt(monitors, 100, 100), &monitors[0]);
    // x = 1920 lies on the shared edge and gives the second monitor.
    EXPECT_EQ(MonitorAt(monitors, 1920, 100), &monitors[1]);
    // (2500, 1060) lies below the second monitor's bottom at 1024 but not past any right edge, so
    // the nearest monitor is the second.
    EXPECT_EQ(MonitorAt(monitors, 2500, 1060), &monitors[1]);
    EXPECT_EQ(MonitorAt(monitors, -40, 500), &monitors[0]);
    // With no monitors, the result is null rather than a default rect.
    EXPECT_EQ(MonitorAt({}, 10, 10), nullptr);
}

// Two monitors side by side, the desktop's panel along the bottom: combo
// lists and menus of windows anywhere on them.
class PopupPlaceTest : public UiTest {
protected:
    // Every list row is this high, so 5 rows need 100 px, 12 rows 240 and 60 rows 1200.
    static constexpr int kRowHeight = 20;
    // The work area of each monitor: 960 wide, 1080 high cut to 1040 by the panel.
    const RECT kFirst{0, 0, 960, 1040};
    const RECT kSecond{960, 0, 1920, 1040};

    void SetUp() override {
        UiTest::SetUp();
        display_->SetMonitors({{0, 0, 960, 1080}, {960, 0, 1920, 1080}});
        display_->SetWorkArea(BackendRect{0, 0, 1920, 1040});
    }
    // A window at (x, y) with a combo of `rows` rows at its top; the list
    // may grow to `dropHeight` pixels.
    TestWindow* ComboWindow(int x, int y, int rows, int dropHeight) {
        // Builds `rows` list elements, each of fixed height and with its own text.
        std::wstring items;
        for (int i = 0; i < rows; ++i)
            items += L"<ListLabelElement height='" + std::to_wstring(kRowHeight) + L"' text='row" + std::to_wstring(i) +
                     L"'/>";
        // The 180x26 combo sits at the top of a 200x60 window. dropboxsize caps the list's height
        // at `dropHeight`.
        TestWindow* w = Open(
            L"<Window size='200,60'><VerticalLayout><Combo name='cb' width='180' height='26' "
            L"dropboxsize='0," +
            std::to_wstring(dropHeight) + L"'>" + items + L"</Combo><Control/></VerticalLayout></Window>");
        // This moves the window to screen position (x, y), and the Pump lets the move and layout
        // settle before the combo is measured.
        w->SetWindowRect({x, y, x + 200, y + 60});
        Pump();
        return w;
    }
    // This assumes the control named "cb" is the combo built by ComboWindow.
    static CComboUI* Combo(TestWindow* w) { return static_cast<CComboUI*>(w->pm().FindControl(L"cb")); }
    // The combo's position is relative to its window, so the window's top-left is added to compare
    // it with the list's screen rect.
    RECT ComboOnScreen(TestWindow* w) {
        const RECT win = w->GetWindowRect();
        const RECT c = Combo(w)->GetPos();
        return {win.left + c.left, win.top + c.top, win.left + c.right, win.top + c.bottom};
    }
    // (x, y) are relative to the list window. A delta of -120 is one notch downwards.
    void Wheel(HeadlessWindow* drop, int x, int y, int delta) {
        BackendEvent e;
        e.type = BackendEventType::Wheel;
        e.x = x;
        e.y = y;
        e.wheelDelta = delta;
        display_->Inject(drop, e);
        Pump();
    }
};

TEST_F(PopupPlaceTest, AComboListOpensInsideTheWorkAreaOfItsMonitor) {
    // kShortened accepts either side, because the test only asks that the list touch the box and
    // be shorter than all its rows.
    enum Where { kBelowTheBox, kAboveTheBox, kShortened };
    struct Case {
        const char* what;
        POINT window;
        int rows, dropHeight;
        RECT area;
        Where where;
    };
    const Case cases[] = {
        {"room below", {100, 100}, 5, 300, kFirst, kBelowTheBox},
        {"at the bottom, by the panel", {100, 975}, 5, 300, kFirst, kAboveTheBox},
        {"at the bottom, 12 rows", {100, 975}, 12, 300, kFirst, kAboveTheBox},
        {"across the first monitor's right edge", {850, 975}, 12, 300, kFirst, kAboveTheBox},
        {"at the second monitor's right edge", {1850, 500}, 5, 300, kSecond, kBelowTheBox},
        {"taller than the room on either side", {100, 400}, 60, 2000, kFirst, kShortened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow* w = ComboWindow(c.window.x, c.window.y, c.rows, c.dropHeight);
        CComboUI* cb = Combo(w);
        // The list opens with row 0 chosen, so picking the last row later shows up as a change in
        // GetCurSel.
        ASSERT_TRUE(cb->SelectItem(0, false, false));
        ClickOn(w, cb);
        ASSERT_TRUE(cb->IsDropped());
        // The drop list is a window of its own, on top of the owner. The next check makes sure it
        // is not the owner's surface.
        HeadlessWindow* drop = display_->TopVisibleWindow();
        ASSERT_NE(drop, Surface(w));
        const RECT list = AsRect(drop->GetRect());
        const RECT box = ComboOnScreen(w);
        EXPECT_TRUE(Inside(list, c.area)) << Text(list);
        switch (c.where) {
            case kBelowTheBox:
                EXPECT_EQ(list.top, box.bottom) << Text(list);
                break;
            case kAboveTheBox:
                EXPECT_EQ(list.bottom, box.top) << Text(list);
                break;
            case kShortened:
                EXPECT_LT(list.bottom - list.top, c.rows * kRowHeight);
                EXPECT_TRUE(list.top == box.bottom || list.bottom == box.top) << Text(list);
                break;
        }
        // Every row can be reached with the pointer: the wheel brings the
        // last one whole into the list, where a click chooses it.
        const int last = c.rows - 1;
        // This makes at most one notch per row, stopping as soon as the last row's bottom is
        // within the list's height. With 5 rows of 20 px in a 100-px list, no notch is needed.
        for (int turn = 0; turn < c.rows; ++turn) {
            const RECT row = cb->GetItemAt(last)->GetPos();
            // Row positions are in the list window's coordinates, so they are compared with the
            // list's height, not its screen bottom.
            if (row.bottom <= list.bottom - list.top) break;
            Wheel(drop, 20, 20, -120);
        }
        const RECT row = cb->GetItemAt(last)->GetPos();
        // The last row must be wholly visible, neither cut at the top nor below the list's bottom.
        ASSERT_GE(row.top, 0);
        ASSERT_LE(row.bottom, list.bottom - list.top);
        // This clicks inside the list at x 40, halfway down the last row, in the list's own
        // coordinates.
        display_->Click(drop, 40, (row.top + row.bottom) / 2);
        Pump();
        EXPECT_FALSE(cb->IsDropped());
        EXPECT_EQ(cb->GetCurSel(), last);
        // The window is closed before the next case, so TopVisibleWindow then finds the next
        // case's list rather than a leftover window.
        win::DestroyWindow(w->GetHWND());
        Pump();
    }
}

// A menu opened at a point by the first monitor's corner stays on that
// monitor, above the point where there is no room below it.
TEST_F(PopupPlaceTest, AMenuOpensInsideTheWorkAreaOfThePointsMonitor) {
    // The menu is three rows of 30 px, each 160 px wide.
    Skin("menu.xml",
         "<Menu bkcolor='#FF1F232B'>"
         "<MenuElement name='a' text='A' height='30' width='160'/><MenuElement name='b' text='B' height='30' "
         "width='160'/><MenuElement name='c' text='C' height='30' width='160'/></Menu>");
    TestWindow* w = Open(L"<Window size='200,100'><VerticalLayout/></Window>");
    auto* menu = new CMenuWnd;
    // The point (950, 1030) is 10 px from the first monitor's right edge at 960 and 10 px above
    // the panel at 1040. A 160-wide menu therefore has to move left and open upwards.
    menu->Init(nullptr, L"menu.xml", {950, 1030}, &w->pm());
    Pump();
    HeadlessWindow* m = display_->TopVisibleWindow();
    ASSERT_NE(m, Surface(w));
    const RECT r = AsRect(m->GetRect());
    EXPECT_TRUE(Inside(r, kFirst)) << Text(r);
    EXPECT_EQ(r.bottom, 1030) << "above the point";
    // DestroyMenu closes the open menu, and the Pump processes that close before the menu object
    // is deleted.
    CMenuWnd::DestroyMenu();
    Pump();
    delete menu;
}

}  // namespace
}  // namespace uitest
