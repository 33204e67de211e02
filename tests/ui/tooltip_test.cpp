// The tooltip's place on the screen (inside the work area of the pointer's
// monitor) and its going: on a click, when its window loses the activation
// or a modal window comes over it, not to come back before the pointer has
// moved and rests again.

#include "tests/ui/ui_fixture.h"

#include "platform/ui/work_area.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace uitest {
namespace {

bool Inside(const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(TipPlace, BesideThePointerAndInsideTheArea) {
    const RECT area{0, 0, 1920, 1040};
    struct Case {
        const char* what;
        POINT pointer;
        SIZE tip;
        RECT expected;
    };
    const Case cases[] = {
        {"room everywhere: below and right of the pointer", {100, 100}, {300, 30}, {112, 118, 412, 148}},
        {"at the right edge: moved left, still below", {1800, 100}, {300, 30}, {1620, 118, 1920, 148}},
        {"at the bottom edge: above the pointer", {100, 1030}, {300, 30}, {112, 996, 412, 1026}},
        {"in the corner: left and above", {1900, 1035}, {300, 30}, {1620, 1001, 1920, 1031}},
        {"wider than the area: the area's width", {500, 100}, {2500, 30}, {0, 118, 1920, 148}},
        {"taller than the area: cut to the larger side", {500, 100}, {300, 1200}, {512, 118, 812, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r = CToolTipWnd::PlaceTip(c.pointer, c.tip, area);
        EXPECT_EQ(Text(r), Text(c.expected));
        EXPECT_TRUE(Inside(r, area)) << Text(r);
    }
    // A work area that does not start at the screen's corner (a second
    // monitor, a panel on the left) keeps the tip inside it too.
    const RECT right{1920, 40, 3840, 1080};
    const RECT r = CToolTipWnd::PlaceTip({3830, 1075}, {400, 40}, right);
    EXPECT_EQ(Text(r), Text({3440, 1031, 3840, 1071}));
}

TEST(WorkAreaAt, TheMonitorOfThePointCutToTheDesktopsWorkArea) {
    const std::vector<BackendRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const std::optional<BackendRect> panels = BackendRect{0, 32, 3200, 1080};
    struct Case {
        const char* what;
        int x, y;
        std::optional<BackendRect> desktop;
        BackendRect expected;
    };
    const Case cases[] = {
        {"on the first monitor, below the top panel", 500, 500, panels, {0, 32, 1920, 1080}},
        {"on the second monitor", 2500, 500, panels, {1920, 32, 3200, 1024}},
        {"no work area from the desktop: the whole monitor", 2500, 500, std::nullopt, {1920, 0, 3200, 1024}},
        {"beside every monitor: the nearest", 2500, 1060, panels, {1920, 32, 3200, 1024}},
        {"a work area elsewhere: the whole monitor", 2500, 500, BackendRect{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BackendRect r = WorkAreaAt(monitors, c.desktop, c.x, c.y);
        EXPECT_EQ(Text({r.left, r.top, r.right, r.bottom}),
                  Text({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
    const BackendRect none = WorkAreaAt({}, panels, 10, 10);
    EXPECT_EQ(none.Width(), 3200);
}

class TooltipTest : public UiTest {
protected:
    // A window with a button that has a tip, at (x, y) on the screen.
    TestWindow* Owner(int x, int y, const wchar_t* tip = L"Restore the default profile of the device") {
        TestWindow* w = Open(std::wstring(LR"(<Window size='300,60'><VerticalLayout>
            <HorizontalLayout height='30'><Control/><Button name='b' width='80' tooltip=')") +
                             tip + LR"('/></HorizontalLayout><Control height='30'/></VerticalLayout></Window>)");
        w->SetWindowRect({x, y, x + 300, y + 60});
        Pump();
        return w;
    }
    void MoveTo(TestWindow* w, int x, int y) {
        BackendEvent e;
        e.type = BackendEventType::MouseMove;
        e.x = x;
        e.y = y;
        display_->Inject(Surface(w), e);
        Pump();
    }
    static bool TipShown(TestWindow* w) {
        CToolTipWnd* t = w->pm().GetToolTipWindow();
        return t && t->IsVisible();
    }
    // Rests the pointer on the button and waits for its tip.
    void RestOnButton(TestWindow* w, int dx = 0) {
        const RECT r = w->pm().FindControl(L"b")->GetPos();
        MoveTo(w, (r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return TipShown(w); }));
    }
    RECT TipRect(TestWindow* w) {
        const BackendRect r = Surface(w->pm().GetToolTipWindow())->GetRect();
        return {r.left, r.top, r.right, r.bottom};
    }
    // Waits for as long as a tip of `w` takes to show after the pointer
    // rested: another window's tip, whose rest begins now, shows; every tip
    // whose wait began before has shown by then.
    void WaitOneRest() {
        if (!clock_) clock_ = Owner(1400, 600, L"Clock");
        ASSERT_FALSE(TipShown(clock_));
        RestOnButton(clock_);
        MoveTo(clock_, 1, 1);
        ASSERT_FALSE(TipShown(clock_));
    }

    TestWindow* clock_ = nullptr;
};

TEST_F(TooltipTest, ATipNearTheScreensEdgesStaysInsideTheWorkAreaOfThePointersMonitor) {
    // Two monitors side by side, a panel along the bottom of the desktop.
    display_->SetMonitors({{0, 0, 960, 1080}, {960, 0, 1920, 1080}});
    display_->SetWorkArea(BackendRect{0, 0, 1920, 1040});
    struct Case {
        const char* what;
        POINT window;
        RECT area;
    };
    const Case cases[] = {
        {"by the first monitor's right edge", {660, 300}, {0, 0, 960, 1040}},
        {"by the second monitor's right edge", {1620, 300}, {960, 0, 1920, 1040}},
        {"by the panel", {300, 990}, {0, 0, 960, 1040}},
        {"in the second monitor's corner", {1620, 985}, {960, 0, 1920, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow* w = Owner(c.window.x, c.window.y);
        RestOnButton(w);
        if (HasFatalFailure()) return;
        const RECT tip = TipRect(w);
        EXPECT_TRUE(Inside(tip, c.area)) << Text(tip);
        // Beside the pointer, not over it: the arrow stays on its button.
        const RECT button = w->pm().FindControl(L"b")->GetPos();
        const POINT pointer{c.window.x + (button.left + button.right) / 2,
                            c.window.y + (button.top + button.bottom) / 2};
        EXPECT_FALSE(PtInRectUI(tip, pointer)) << Text(tip);
        win::DestroyWindow(w->GetHWND());
        Pump();
    }
}

TEST_F(TooltipTest, ATipWiderThanTheScreenTakesTheScreensWidth) {
    display_->SetWorkArea(BackendRect{0, 0, 400, 1080});
    TestWindow* w = Owner(50, 300,
                          L"A very long tip that is much wider than the small work area of this screen, "
                          L"so long that no place beside the pointer holds it whole");
    RestOnButton(w);
    const RECT tip = TipRect(w);
    EXPECT_EQ(tip.left, 0);
    EXPECT_EQ(tip.right, 400);
}

// Each way a tip goes: it goes at once, it does not come back while the
// pointer stays where it was, and it comes back when the pointer moves and
// rests again.
TEST_F(TooltipTest, ATipGoesOnAClickADeactivationAndAModalWindowAndComesBackAfterTheNextRest) {
    struct Case {
        const char* what;
        std::function<void(TestWindow*)> action;
    };
    const auto clickButton = [this](TestWindow* w) { ClickOn(w, w->pm().FindControl(L"b")); };
    const Case cases[] = {
        {"a click", clickButton},
        {"a right click",
         [this](TestWindow* w) {
             const RECT r = w->pm().FindControl(L"b")->GetPos();
             BackendEvent e;
             e.x = (r.left + r.right) / 2;
             e.y = (r.top + r.bottom) / 2;
             e.button = BackendButton::Right;
             e.type = BackendEventType::ButtonDown;
             display_->Inject(Surface(w), e);
             e.type = BackendEventType::ButtonUp;
             display_->Inject(Surface(w), e);
             Pump();
         }},
        {"the window losing the activation",
         [this](TestWindow* w) {
             BackendEvent e;
             e.type = BackendEventType::Deactivated;
             display_->Inject(Surface(w), e);
             Pump();
         }},
        // The button opens a question, as "Defaults" does: the pointer
        // leaves for the question's button, which closes it.
        {"a modal window opened by a click", clickButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow* w = Owner(200, 200);
        const bool modal = std::string(c.what).find("modal") != std::string::npos;
        int questions = 0;
        w->onNotify = [&](TNotifyUI& msg) {
            if (!modal || msg.sType != L"click") return;
            ++questions;
            auto* question = new TestWindow(LR"(<Window size='120,60'><Button name='ok'/></Window>)");
            windows_.push_back(question);
            question->Create(w->GetHWND(), L"question", win::WS_POPUP, 0, 0, 0, 0, 0);
            BackendEvent leave;
            leave.type = BackendEventType::MouseLeave;
            display_->Inject(Surface(w), leave);
            question->Close(1);
            question->ShowModal();
        };
        RestOnButton(w);
        if (HasFatalFailure()) return;
        c.action(w);
        EXPECT_EQ(questions, modal ? 1 : 0);
        EXPECT_FALSE(TipShown(w)) << "the tip stays";
        WaitOneRest();
        if (HasFatalFailure()) return;
        EXPECT_FALSE(TipShown(w)) << "the tip came back without a rest";
        // The pointer moves on over the button and rests: the tip is back.
        RestOnButton(w, 3);
        if (HasFatalFailure()) return;
        win::DestroyWindow(w->GetHWND());
        Pump();
    }
}

// A window that gets the activation back shows the tip of the control the
// pointer is over once the pointer rests there, however the activation and
// the pointer's motion come: the motion of a pointer that reached the button
// while the window was inactive may come only after the activation, at the
// place the window already read when it was activated. A click before keeps
// the tip away until the pointer moves from where it clicked.
TEST_F(TooltipTest, AWindowActivatedAgainShowsTheTipOfTheControlUnderThePointer) {
    struct Case {
        const char* what;
        bool tipFirst;  // the button's tip was up before the activation went
        bool click;     // the button was clicked before
        int dx;         // where the pointer moves while the window is inactive (-1: it stays)
        bool lateMotion;
        bool shows;
    };
    const Case cases[] = {
        {"the pointer rested on the button while the activation went and came", true, false, -1, false, true},
        {"the pointer moved on over the button, its motion after the activation", true, false, 3, true, true},
        {"the pointer came to the button while the window was inactive", false, false, 0, true, true},
        {"a click on the button before", true, true, -1, false, false},
        {"a click on the button before, then the pointer moved on over it, its motion after the activation", true, true,
         3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow* w = Owner(200, 200);
        CControlUI* button = w->pm().FindControl(L"b");
        if (c.tipFirst) {
            RestOnButton(w);
            if (HasFatalFailure()) return;
        } else {
            MoveTo(w, 2, 2);
        }
        if (c.click) ClickOn(w, button);
        BackendEvent e;
        e.type = BackendEventType::Deactivated;
        display_->Inject(Surface(w), e);
        Pump();
        ASSERT_FALSE(TipShown(w));
        const RECT r = button->GetPos();
        const POINT at{(r.left + r.right) / 2 + c.dx, (r.top + r.bottom) / 2};
        // The pointer moves where the window does not hear it yet.
        if (c.dx >= 0) display_->SetCursorPos(200 + at.x, 200 + at.y);
        e.type = BackendEventType::Activated;
        display_->Inject(Surface(w), e);
        Pump();
        if (c.lateMotion) MoveTo(w, at.x, at.y);
        if (c.shows) {
            EXPECT_TRUE(PumpUntil([&] { return TipShown(w); })) << "no tip";
        } else {
            WaitOneRest();
            if (HasFatalFailure()) return;
            EXPECT_FALSE(TipShown(w)) << "a tip without the pointer's move";
            RestOnButton(w, 3);
            if (HasFatalFailure()) return;
        }
        win::DestroyWindow(w->GetHWND());
        Pump();
    }
}

}  // namespace
}  // namespace uitest
