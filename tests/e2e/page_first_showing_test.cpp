// End to end at 1920 x 1080: a device page of the real Tavrik, as a user first
// meets it, shows what its chosen tab shows after a click on another tab and
// back: the same controls in sight at the same places and the same picture
// (the light buttons that show a colour, and about as many coloured pixels).
// So for each device kind at its first showing, and for the mouse page again
// after a reconnect, a language switch and a profile load.

#include "tests/e2e/tavrik_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// What a device page is checked by: the device's name in the program's
// trace, the control holding its picture (a prefix for the keyboard, whose
// picture is one of the layouts'), and a tab to click away to (none for the
// mouse pad, whose only tab is Lighting: it is clicked again).
struct PageCase {
    std::string page;
    std::string device;
    std::string picture;
    std::string awayTab;
};

const std::vector<PageCase>& PageCases() {
    static const std::vector<PageCase> cases = {
        {"keyboard_device_page", "keyboard", "keyboard_device_key_light_", "key_Op_tab"},
        {"mouse_device_page", "mouse", "mouse_device_seting_layout", "key_Op_tab"},
        {"mousepad_device_page", "MousePad", "mousepad_device_key_light", ""},
        {"hs6533_device_page", "HD", "hs6533_device_key_light", "6533_voice_Op_tab"},
    };
    return cases;
}

const PageCase& MouseCase() { return PageCases()[1]; }

// How long a look at a page watches its lights (see SettledLook).
constexpr auto kAnimationSpan = 4s;

std::string Place(const ProbeControl& c) {
    return c.name + " " + std::to_string(c.left) + "," + std::to_string(c.top) + "-" + std::to_string(c.right) + "," +
           std::to_string(c.bottom);
}

bool Inside(const ProbeControl& inner, const ProbeControl& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A pixel that shows a colour: a light drawn over the grey picture.
bool Tinted(unsigned long pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) >= 64;
}

// One look at the page the window shows.
struct PageLook {
    std::set<std::string> places;  // each control of the page in sight, "name left,top-right,bottom"
    std::set<std::string> lit;     // the picture's buttons that show a colour
    int tinted = 0;                // the picture's pixels that show a colour
};

// The lines of one set that the other lacks, each marked with `mark`.
std::string OnlyIn(const std::set<std::string>& a, const std::set<std::string>& b, const std::string& mark) {
    std::string text;
    for (const std::string& line : a)
        if (!b.count(line)) text += "\n  " + mark + " " + line;
    return text;
}

class PageFirstShowingTest : public TavrikSession {
protected:
    // The page as the window shows it now; nullopt while it is not shown.
    std::optional<PageLook> Look(const PageCase& c) {
        const std::vector<ProbeControl> controls = Probe();
        const auto page =
            std::find_if(controls.begin(), controls.end(), [&](const auto& p) { return p.name == c.page; });
        const auto picture = std::find_if(controls.begin(), controls.end(), [&](const auto& p) {
            return p.name.rfind(c.picture, 0) == 0 && p.name.find('#') == std::string::npos && p.right > p.left;
        });
        if (page == controls.end() || picture == controls.end()) return std::nullopt;
        PageLook look;
        // Texts and their colours are left out: a place is what moves.
        for (const ProbeControl& p : controls)
            if (Inside(p, *page) && !p.name.ends_with("#ink")) look.places.insert(Place(p));

        Display* d = driver_->display();
        XSync(d, False);
        const int width = picture->right - picture->left, height = picture->bottom - picture->top;
        XImage* image = XGetImage(d, DefaultRootWindow(d), picture->left, picture->top, unsigned(width),
                                  unsigned(height), AllPlanes, ZPixmap);
        if (image == nullptr) return std::nullopt;
        const auto tintedIn = [&](const ProbeControl& area) {
            int count = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    if (Tinted(XGetPixel(image, x - picture->left, y - picture->top))) ++count;
            return count;
        };
        look.tinted = tintedIn(*picture);
        for (const ProbeControl& p : controls)
            if (&p != &*picture && p.name.find('#') == std::string::npos && Inside(p, *picture) && tintedIn(p) >= 3)
                look.lit.insert(p.name);
        XDestroyImage(image);
        return look;
    }

    // The page once it shows a light on its picture (the device's frames
    // reached it) with the pointer away from it; nullopt when that did not
    // come.
    // Lights in an animated mode change their colours, and with them how
    // many pixels read as coloured and which buttons do: the look keeps, over
    // a stretch of the animation, the most coloured pixels and every button
    // that showed a colour.
    std::optional<PageLook> SettledLook(const PageCase& c) {
        driver_->MoveTo(1, 1);
        std::optional<PageLook> look;
        Poll([&] { return (look = Look(c)) && !look->lit.empty(); }, 60s);
        if (!look || look->lit.empty()) return std::nullopt;
        for (const auto end = std::chrono::steady_clock::now() + kAnimationSpan;
             std::chrono::steady_clock::now() < end;) {
            const std::optional<PageLook> more = Look(c);
            if (!more) continue;
            look->tinted = std::max(look->tinted, more->tinted);
            look->lit.insert(more->lit.begin(), more->lit.end());
        }
        return look;
    }

    // Clicks a function tab and waits until the window shows it chosen.
    ::testing::AssertionResult ChooseTab(const std::string& tab) {
        if (!Click(tab)) return ::testing::AssertionFailure() << tab << " is not in sight";
        if (!WaitForControl(tab + "#chosen")) return ::testing::AssertionFailure() << tab << " was not chosen";
        return ::testing::AssertionSuccess();
    }

    // The tab of the page chosen now.
    std::string ChosenTab() {
        for (const ProbeControl& c : Probe())
            if (c.name.ends_with("_Op_tab#chosen")) return c.name.substr(0, c.name.size() - 7);
        return {};
    }

    // The page as shown now against the same page after a click on another
    // tab and back on the tab chosen now: the case's away tab, Lighting when
    // that is the one chosen; the pad's only tab is clicked again.
    void ExpectShownAsAfterAClick(const PageCase& c, const std::string& shot) {
        const std::string chosen = ChosenTab();
        ASSERT_FALSE(chosen.empty()) << "no function tab is chosen";
        const std::optional<PageLook> shown = SettledLook(c);
        // Kept beside the picture after the click when the two differ.
        Screenshot(shot + "_shown");
        ASSERT_TRUE(shown) << c.page << " shows no light on its picture" << Log("tavrik.log");

        const std::string away = c.awayTab.empty() ? chosen : c.awayTab == chosen ? "deng_Op_tab" : c.awayTab;
        if (away != chosen) {
            ASSERT_TRUE(ChooseTab(away));
        }
        ASSERT_TRUE(ChooseTab(chosen));
        const std::optional<PageLook> clicked = SettledLook(c);
        ASSERT_TRUE(clicked) << c.page << " shows no light on its picture after a click on " << chosen;

        const bool same = shown->places == clicked->places && shown->lit == clicked->lit &&
                          std::abs(shown->tinted - clicked->tinted) <= clicked->tinted / 5;
        if (same)
            std::filesystem::remove(std::string(TAVRIK_E2E_SHOTS) + "/" + shot + "_shown.png");
        else
            Screenshot(shot + "_after_a_click");
        EXPECT_TRUE(shown->places == clicked->places)
            << c.page << ": controls in sight (- as shown, + after a click on " << away << " and " << chosen
            << "):" << OnlyIn(shown->places, clicked->places, "-") << OnlyIn(clicked->places, shown->places, "+");
        EXPECT_TRUE(shown->lit == clicked->lit)
            << c.page
            << ": lit buttons of the picture (- as shown, + after the click):" << OnlyIn(shown->lit, clicked->lit, "-")
            << OnlyIn(clicked->lit, shown->lit, "+");
        // Lights that change their colour cover about as many pixels.
        EXPECT_NEAR(shown->tinted, clicked->tinted, clicked->tinted / 5)
            << c.page << ": coloured pixels of the picture as shown against after the click";
    }
};

TEST_F(PageFirstShowingTest, EachDevicePageIsFirstShownAsItsTabShowsAfterAClick) {
    ASSERT_NO_FATAL_FAILURE(StartEmulator({"keyboard", "mouse", "mousepad", "headset"}));
    tavrik_ = StartTavrik("tavrik.log", {{"TAVRIK_HEADSET_IDS", kHeadsetIds}});
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    // Every device read and listed before the strip is clicked.
    for (const PageCase& c : PageCases()) ASSERT_TRUE(WaitForDeviceRead(c.device)) << c.device << Log("tavrik.log");

    for (const PageCase& c : PageCases()) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(ShowDevicePage(c.page)) << Log("tavrik.log");
        ASSERT_EQ(ChosenTab(), "deng_Op_tab") << "a page starts on its Lighting tab";
        ExpectShownAsAfterAClick(c, "first_showing_" + c.page);
    }
}

TEST_F(PageFirstShowingTest, MousePageAfterAReconnectALanguageSwitchAndAProfileLoad) {
    ASSERT_NO_FATAL_FAILURE(StartEmulator({"mouse"}));
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("mouse")) << Log("tavrik.log");
    int reads = 1;

    struct Case {
        const char* name;
        const char* tab;  // the tab chosen before
        std::function<void()> change;
    };
    const Case cases[] = {
        {"reconnect", "key_Op_tab",
         [&] {
             ASSERT_EQ(EmulatorCommand("unplug mouse"), std::vector<std::string>{"ok"});
             ASSERT_TRUE(WaitForControl("No_device_Link")) << Log("tavrik.log");
             ASSERT_EQ(EmulatorCommand("plug mouse"), std::vector<std::string>{"ok"});
             ASSERT_TRUE(WaitForDeviceRead("mouse", ++reads)) << Log("tavrik.log");
             ASSERT_TRUE(Poll([&] { return ShownDevicePage() == MouseCase().page; }, 60s));
         }},
        {"language switch", "deng_Op_tab",
         [&] {
             const std::optional<ProbeControl> before = WaitForControl("deng_Op_tab");
             ASSERT_TRUE(before);
             ASSERT_TRUE(Click("setbtn")) << Log("tavrik.log");
             Window settings = 0;
             ASSERT_TRUE(Poll(
                 [&] {
                     const std::vector<Window> found = driver_->ViewableTopLevel("SetWnd");
                     settings = found.empty() ? 0 : found.front();
                     return settings != 0;
                 },
                 60s));
             ASSERT_TRUE(Click("Language_combox_info")) << Log("tavrik.log");
             ASSERT_TRUE(Click("Language_combox_info/1")) << Log("tavrik.log");
             driver_->RequestClose(settings);
             ASSERT_TRUE(Poll([&] { return driver_->ViewableTopLevel("SetWnd").empty(); }, 60s));
             ASSERT_TRUE(WaitForControl("deng_Op_tab", [&](const ProbeControl& c) { return c.text != before->text; }))
                 << "the tab kept its text";
         }},
        {"profile load", "key_Op_tab",
         [&] {
             const std::optional<ProbeControl> before = WaitForControl("device_profile_combo");
             ASSERT_TRUE(before);
             ASSERT_TRUE(Click("profile_fun_spread_btn"));
             ASSERT_TRUE(Click("device_add_btn"));
             ASSERT_TRUE(Confirm()) << Log("tavrik.log");
             ASSERT_TRUE(WaitForControl("device_profile_combo", [&](const ProbeControl& c) {
                 return c.text != before->text;
             })) << "the new profile was not loaded";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ChooseTab(c.tab));
        c.change();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ChosenTab(), c.tab) << "the tab chosen before is no longer chosen";
        std::string shot = std::string("mouse_after_") + c.name;
        std::replace(shot.begin(), shot.end(), ' ', '_');
        ExpectShownAsAfterAClick(MouseCase(), shot);
    }
}

}  // namespace
}  // namespace tavrik::test
