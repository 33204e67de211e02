// End to end on a 1920 x 1080 display with a panel along its bottom: the
// keyboard's profile list, with 2, 5 and 12 profiles and the main window
// where it starts, at the screen's bottom edge, across its right edge and in
// the bottom right corner, opens inside the work area (above its box where
// there is no room below), and every row of it can be scrolled to and
// chosen with the pointer.

#include "tests/e2e/tavrik_session.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCombo = "device_profile_combo";
constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kPanel = 40;  // the desktop's panel along the bottom

// A work area on the root window as a desktop with a panel sets it, taken
// away again when the test ends however it ends.
class BottomPanel {
public:
    explicit BottomPanel(Display* d) : d_(d) {
        const long area[4] = {0, 0, kScreenWidth, kScreenHeight - kPanel};
        const long desktop = 0;
        XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
        XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&desktop), 1);
        XSync(d_, False);
    }
    ~BottomPanel() {
        XDeleteProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False));
        XDeleteProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_CURRENT_DESKTOP", False));
        XSync(d_, False);
    }
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;

private:
    Display* d_;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Holds(const ProbeControl& c) const {
        return c.left >= left && c.top >= top && c.right <= right && c.bottom <= bottom;
    }
    std::string Text() const {
        return std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
               std::to_string(bottom);
    }
};

class ProfileListPlaceTest : public TavrikSession {
protected:
    static bool IsRow(const ProbeControl& c) {
        const std::string prefix = std::string(kCombo) + "/";
        return c.name.rfind(prefix, 0) == 0 && c.name.find('#') == std::string::npos;
    }
    static int RowIndex(const ProbeControl& c) { return std::stoi(c.name.substr(std::string(kCombo).size() + 1)); }

    // The combo's "#list" entry: its current row and number of rows.
    bool ListState(int& current, int& count) {
        for (const ProbeControl& c : Probe())
            if (c.name == std::string(kCombo) + "#list") {
                std::istringstream in(c.text);
                return static_cast<bool>(in >> current >> count);
            }
        return false;
    }
    int ProfileCount() {
        int current = -1, count = -1;
        return ListState(current, count) ? count : -1;
    }
    // Copies the chosen profile until the list has `count` profiles.
    bool GrowTo(int count) {
        if (!Click("profile_fun_spread_btn")) return false;
        for (int have = ProfileCount(); have < count; ++have) {
            if (have < 1) return false;
            if (!Click("device_copy_btn") || !Confirm()) return false;
            if (!Poll([&] { return ProfileCount() == have + 1; }, 30s)) return false;
        }
        return Click("profile_fun_spread_btn");
    }

    // The open list's window (the topmost one that lists a row of the
    // combo) and its rows, or 0.
    Window DropWindow(std::vector<ProbeControl>* rows = nullptr) {
        const std::vector<Window> windows = driver_->TopLevelWindows();
        for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
            if (!driver_->Viewable(*w)) continue;
            std::vector<ProbeControl> listing = ReadUiProbe(*driver_, *w);
            if (std::none_of(listing.begin(), listing.end(), IsRow)) continue;
            if (rows) {
                rows->clear();
                std::copy_if(listing.begin(), listing.end(), std::back_inserter(*rows), IsRow);
            }
            return *w;
        }
        return 0;
    }
    Rect WindowRect(Window w) {
        int x = 0, y = 0, width = 0, height = 0;
        driver_->Geometry(w, x, y, width, height);
        return {x, y, x + width, y + height};
    }
    // Moves the main window so that its top left corner is at (x, y) and
    // waits until the program has it there.
    bool MoveMainWindow(Window main, int x, int y) {
        XMoveWindow(driver_->display(), main, x, y);
        XSync(driver_->display(), False);
        return Poll(
            [&] {
                for (const ProbeControl& c : Probe())
                    if (c.name == "root") return c.left == x && c.top == y;
                return false;
            },
            30s);
    }

    static std::string Rows(const std::vector<ProbeControl>& rows) {
        std::string text;
        for (const ProbeControl& c : rows)
            text += "\n  " + c.name + " " + std::to_string(c.left) + "," + std::to_string(c.top) + "-" +
                    std::to_string(c.right) + "," + std::to_string(c.bottom);
        return text;
    }
    // Opens the list, checks that its window lies in the work area beside
    // the combo, scrolls row `target` whole into view with the wheel and
    // chooses it with a click. Failures are the test's; `where` names them.
    void ChooseByPointer(int target, int count, const std::string& where) {
        SCOPED_TRACE(where + ", row " + std::to_string(target) + " of " + std::to_string(count));
        const std::optional<ProbeControl> box = WaitForControl(kCombo);
        ASSERT_TRUE(box);
        driver_->Click(box->CenterX(), box->CenterY());
        std::vector<ProbeControl> rows;
        Window drop = 0;
        ASSERT_TRUE(Poll([&] { return (drop = DropWindow(&rows)) != 0; }, 10s));
        const Rect list = WindowRect(drop);
        const Rect work{0, 0, kScreenWidth, kScreenHeight - kPanel};
        const bool inside =
            list.left >= work.left && list.top >= work.top && list.right <= work.right && list.bottom <= work.bottom;
        if (!inside) Screenshot("profile_list_outside_the_work_area");
        EXPECT_TRUE(inside) << "the list at " << list.Text() << " in the work area " << work.Text();
        EXPECT_TRUE(list.top == box->bottom || list.bottom == box->top)
            << "the list at " << list.Text() << " beside the box at " << box->top << "-" << box->bottom;
        // The wheel brings the row into the list's window, a row at a time.
        const unsigned wheel = target == 0 ? 4 : 5;
        const auto rowInSight = [&](ProbeControl& row) {
            for (const ProbeControl& c : rows)
                if (RowIndex(c) == target && list.Holds(c) && c.bottom - c.top > 4) {
                    row = c;
                    return true;
                }
            return false;
        };
        ProbeControl row;
        for (int turn = 0; turn <= count && !rowInSight(row); ++turn) {
            const std::vector<ProbeControl> before = rows;
            driver_->Click((list.left + list.right) / 2, (list.top + list.bottom) / 2, wheel);
            // The list lists the rows in sight: a step moves them, or shows
            // others in their places.
            const auto moved = [&] {
                if (!DropWindow(&rows)) return false;
                return !std::equal(rows.begin(), rows.end(), before.begin(), before.end(),
                                   [](const ProbeControl& a, const ProbeControl& b) {
                                       return a.name == b.name && a.top == b.top && a.bottom == b.bottom;
                                   });
            };
            ASSERT_TRUE(Poll(moved, 10s)) << "the wheel did not scroll the list at " << list.Text() << Rows(rows);
        }
        ASSERT_TRUE(rowInSight(row)) << "row " << target << " never came whole into the list";
        driver_->Click(row.CenterX(), row.CenterY());
        int current = -1, listed = -1;
        EXPECT_TRUE(Poll([&] { return ListState(current, listed) && current == target && !DropWindow(); }, 30s))
            << "the click on the row chose " << current;
        driver_->MoveTo(1, 1);
    }
};

TEST_F(ProfileListPlaceTest, TheListOpensInsideTheWorkAreaAndEveryRowCanBeChosenWithThePointer) {
    StartEmulator({"keyboard"});
    StartOnTheKeyboardPage();
    ASSERT_FALSE(HasFatalFailure());
    const Window main = FindMainWindow();
    ASSERT_NE(main, 0u);
    const Rect start = WindowRect(main);
    const int height = start.bottom - start.top;
    const std::optional<ProbeControl> box = WaitForControl(kCombo);
    ASSERT_TRUE(box);
    // Where the combo is in the window: the window is placed so that a third
    // of the combo sticks out past the screen's right edge.
    const int comboRight = box->right - start.left;
    const int comboWidth = box->right - box->left;
    const int acrossRight = kScreenWidth + comboWidth / 3 - comboRight;
    BottomPanel panel(driver_->display());
    struct Place {
        const char* what;
        int x, y;
    };
    const Place places[] = {
        {"where the window starts", start.left, start.top},
        {"at the screen's bottom edge", start.left, kScreenHeight - height},
        {"across the screen's right edge", acrossRight, start.top},
        {"in the screen's bottom right corner", acrossRight, kScreenHeight - height},
    };
    for (const int count : {2, 5, 12}) {
        ASSERT_TRUE(MoveMainWindow(main, start.left, start.top));
        ASSERT_TRUE(GrowTo(count)) << Log("tavrik.log");
        for (const Place& p : places) {
            ASSERT_TRUE(MoveMainWindow(main, p.x, p.y)) << p.what;
            for (const int target : {count - 1, 0}) {
                ChooseByPointer(target, count, p.what);
                if (HasFatalFailure()) return;
            }
        }
    }
    // The picture of the list with its twelve profiles, where the window
    // starts.
    ASSERT_TRUE(MoveMainWindow(main, start.left, start.top));
    ASSERT_TRUE(Click(kCombo));
    ASSERT_TRUE(Poll([&] { return DropWindow() != 0; }, 10s));
    Screenshot("profile_list_inside_the_screen");
}

}  // namespace
}  // namespace tavrik::test
