// End to end, on a 1920 x 1080 screen: every text stands out from what lies
// under it by a contrast ratio of at least 3:1 (relative luminances as WCAG
// 2 defines them), whatever picture the user puts behind the main window
// with the skin picker's "My picture…": a white one, a mid-grey one and a
// bright yellow one. So on every page and tab of the four devices, and, with
// the white picture, in the secondary windows (skin picker, settings, the
// tray's menu and the about window, the colour picker, the reset question,
// the music styles) and in an open drop list. The probe's "#ink" entries
// give the area and the colour of every text drawn; the screen gives what
// lies under it.

#include "tests/e2e/device_tabs.h"
#include "tests/e2e/tavrik_session.h"

#include "tests/x11/tray_manager.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr double kLeastContrast = 3.0;

// An sRGB channel's value in linear light.
double Channel(unsigned value) {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[value & 0xFF];
}

// The relative luminance of an RGB colour (0xRRGGBB).
double Luminance(uint32_t rgb) {
    return 0.2126 * Channel((rgb >> 16) & 0xFF) + 0.7152 * Channel((rgb >> 8) & 0xFF) + 0.0722 * Channel(rgb & 0xFF);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// A block of screen pixels (0xRRGGBB), row by row.
struct Block {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// How far a text drawn in `ink` stands out from what lies under it in the
// block that holds it: the glyphs are the pixels of about the ink's
// luminance; across their extent, cut into squares as tall as the block, the
// median pixel of each square is the ground there (glyphs cover far less
// than half of a line's height), and the weakest square counts. Nothing
// when no pixel has the ink's luminance: the text does not show in it.
std::optional<double> TextContrast(const Block& block, uint32_t ink) {
    const double inkLuminance = Luminance(ink);
    std::vector<double> contrast(block.pixels.size());
    int first = block.width, last = -1;
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x) {
            const size_t i = static_cast<size_t>(y) * block.width + x;
            contrast[i] = Contrast(Luminance(block.pixels[i]), inkLuminance);
            if (contrast[i] < 1.1) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    if (last < 0) return std::nullopt;
    const int side = std::max(block.height, 6);
    first = std::max(0, first - side / 4);
    last = std::min(block.width - 1, last + side / 4);
    double weakest = 1e9;
    for (int left = first; left <= last; left += side) {
        // A narrow rest joins the square before it.
        int right = std::min(last + 1, left + side);
        if (last + 1 - right < side / 2) right = last + 1;
        std::vector<double> square;
        for (int y = 0; y < block.height; ++y)
            for (int x = left; x < right; ++x) square.push_back(contrast[static_cast<size_t>(y) * block.width + x]);
        std::nth_element(square.begin(), square.begin() + square.size() / 2, square.end());
        weakest = std::min(weakest, square[square.size() / 2]);
        if (right == last + 1) break;
    }
    return weakest;
}

// The measure itself: light grey on white and on a picture of bright and
// dark stripes fails, on the dark panel it passes, and a text drawn in
// another colour is not seen.
TEST(TextContrastMeasure, HoldsTheInkAgainstTheGroundUnderIt) {
    const auto text = [](uint32_t ground, uint32_t stripes, uint32_t ink) {
        Block b{60, 20, std::vector<uint32_t>(60 * 20, ground)};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x) {
                if (stripes != ground && (x / 3) % 2 == 0) b.pixels[y * 60 + x] = stripes;
                if (y >= 6 && y < 14 && x >= 10 && x < 50 && x % 4 == 0) b.pixels[y * 60 + x] = ink;
            }
        return b;
    };
    constexpr uint32_t kGrey = 0xE0E0E0, kPanel = 0x1A1A1A, kWhite = 0xFFFFFF;
    EXPECT_LT(*TextContrast(text(kWhite, kWhite, kGrey), kGrey), 1.5);
    EXPECT_LT(*TextContrast(text(kWhite, 0x000000, kGrey), kGrey), kLeastContrast);
    EXPECT_GT(*TextContrast(text(kPanel, kPanel, kGrey), kGrey), 10.0);
    EXPECT_FALSE(TextContrast(text(kPanel, kPanel, kGrey), 0x808080).has_value());
}

// A picture of one colour for "My picture…".
void WritePicture(const std::string& path, uint32_t rgb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 40);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// What a "#ink" entry of the probe says: "#AARRGGBB enabled|disabled text".
struct Ink {
    uint32_t rgb = 0;
    bool enabled = true;
    std::string text;
};

std::optional<Ink> ParseInk(const std::string& entry) {
    const size_t state = entry.find(' ');
    const size_t text = state == std::string::npos ? state : entry.find(' ', state + 1);
    if (entry.size() < 9 || entry[0] != '#' || state != 9 || text == std::string::npos) return std::nullopt;
    Ink ink;
    ink.rgb = static_cast<uint32_t>(std::stoul(entry.substr(1, 8), nullptr, 16)) & 0xFFFFFF;
    ink.enabled = entry.compare(state + 1, text - state - 1, "enabled") == 0;
    ink.text = entry.substr(text + 1);
    return ink;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += "\n  " + s;
    return out;
}

class TextContrastTest : public TavrikSession {
protected:
    // Tavrik against the four emulated devices, each read, its file dialog a
    // stand-in that answers with the picture named in "next_picture".
    void StartWithFourDevices() {
        next_ = (folder_ / "next_picture").string();
        StartEmulator({"keyboard", "mouse", "mousepad", "headset"});
        std::map<std::string, std::string> environment = ZenityOnPath("cat '" + next_ + "'\n");
        environment["TAVRIK_HEADSET_IDS"] = kHeadsetIds;
        tavrik_ = StartTavrik("tavrik.log", environment);
        ASSERT_TRUE(tavrik_->Started());
        ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
        for (const char* device : {"keyboard", "mouse", "MousePad", "HD"})
            ASSERT_TRUE(WaitForDeviceRead(device)) << device << " is not read\n" << Log("tavrik.log");
        // The pointer off the window: no control is hot, no tip shows.
        driver_->MoveTo(2, 1077);
    }

    // Puts a picture of that colour behind the main window as a user does:
    // the skin button, "My picture…", the file.
    void ChoosePicture(uint32_t rgb) {
        char name[32];
        std::snprintf(name, sizeof name, "picture_%06X.png", rgb);
        const std::string path = (folder_ / name).string();
        WritePicture(path, rgb);
        std::ofstream(next_) << path << "\n";
        ASSERT_TRUE(Click("skinbtn"));
        ASSERT_TRUE(Click("skin_Custom"));
        ASSERT_TRUE(Poll([&] { return FindProbeListing(*driver_, "skin_root").empty(); }, 30s));
        driver_->MoveTo(2, 1077);
        // The window shows it: beside the caption bar's right end, under it.
        const Window main = FindMainWindow();
        ASSERT_TRUE(Poll(
            [&] {
                int x = 0, y = 0, width = 0, height = 0;
                if (!driver_->Geometry(main, x, y, width, height)) return false;
                return ScreenPixel(x + width - 4, y + 90) == rgb;
            },
            30s))
            << "the picture does not show\n"
            << Log("tavrik.log");
    }

    uint32_t ScreenPixel(int x, int y) {
        Display* d = driver_->display();
        XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // The viewable top-level window whose listing names `control` (or, for
    // a name that ends with "/", one of the rows named so), or 0.
    Window WindowListing(const std::string& control) {
        Display* d = driver_->display();
        Window root = DefaultRootWindow(d), parent = 0, found = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &count) == 0) return 0;
        for (unsigned i = count; i-- > 0 && found == 0;) {
            if (!driver_->Viewable(children[i])) continue;
            for (const ProbeControl& c : ReadUiProbe(*driver_, children[i]))
                if (c.name == control || (control.back() == '/' && c.name.rfind(control, 0) == 0)) found = children[i];
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // The rectangles (left, top, right, bottom) of the viewable top-level
    // windows above `window`: what they cover of it is not its own.
    std::vector<std::array<int, 4>> WindowsAbove(Window window) {
        Display* d = driver_->display();
        Window root = DefaultRootWindow(d), parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<std::array<int, 4>> above;
        if (XQueryTree(d, root, &root, &parent, &children, &count) == 0) return above;
        bool past = false;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == window) {
                past = true;
                continue;
            }
            int x = 0, y = 0, width = 0, height = 0;
            if (past && driver_->Viewable(children[i]) && driver_->Geometry(children[i], x, y, width, height))
                above.push_back({x, y, x + width, y + height});
        }
        if (children != nullptr) XFree(children);
        return above;
    }

    // The texts of the window that stand out from what lies under them by
    // less than 3:1, or that do not show in their colour at all.
    std::vector<std::string> WeakTexts(Window window) {
        std::vector<std::string> weak;
        Display* d = driver_->display();
        const int screenWidth = DisplayWidth(d, DefaultScreen(d)), screenHeight = DisplayHeight(d, DefaultScreen(d));
        XImage* screen = XGetImage(d, DefaultRootWindow(d), 0, 0, screenWidth, screenHeight, AllPlanes, ZPixmap);
        if (!screen) return {"no picture of the screen"};
        const std::vector<std::array<int, 4>> above = WindowsAbove(window);
        for (const ProbeControl& c : ReadUiProbe(*driver_, window)) {
            if (!EndsWith(c.name, "#ink")) continue;
            const int left = std::max(c.left, 0), top = std::max(c.top, 0);
            const int right = std::min(c.right, screenWidth), bottom = std::min(c.bottom, screenHeight);
            if (right - left < 2 || bottom - top < 2) continue;
            const bool covered = std::any_of(above.begin(), above.end(), [&](const std::array<int, 4>& r) {
                return left < r[2] && r[0] < right && top < r[3] && r[1] < bottom;
            });
            if (covered) continue;
            Block block{right - left, bottom - top, {}};
            block.pixels.reserve(static_cast<size_t>(block.width) * block.height);
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    block.pixels.push_back(static_cast<uint32_t>(XGetPixel(screen, x, y)) & 0xFFFFFF);
            const std::optional<Ink> ink = ParseInk(c.text);
            if (!ink) {
                weak.push_back(c.name + ": unreadable entry \"" + c.text + "\"");
                continue;
            }
            // A disabled control's text tells that it cannot be used: it
            // may stand back (WCAG leaves inactive controls out of the
            // rule). A blank text has nothing to read.
            if (!ink->enabled || ink->text.find_first_not_of(' ') == std::string::npos) continue;
            const std::optional<double> contrast = TextContrast(block, ink->rgb);
            char colour[8];
            std::snprintf(colour, sizeof colour, "%06X", ink->rgb);
            const std::string where = c.name + " (\"" + ink->text + "\" in #" + colour + " at " +
                                      std::to_string(c.left) + "," + std::to_string(c.top) + ")";
            if (!contrast) {
                weak.push_back(where + ": does not show in its colour");
            } else if (*contrast < kLeastContrast) {
                char ratio[16];
                std::snprintf(ratio, sizeof ratio, "%.2f", *contrast);
                weak.push_back(where + ": " + ratio + ":1");
            }
        }
        XDestroyImage(screen);
        return weak;
    }

    // Waits for the window that lists `root` and checks its texts.
    void CheckWindow(const std::string& root, const std::string& shot) {
        Window window = 0;
        ASSERT_TRUE(Poll([&] { return (window = WindowListing(root)) != 0; }, 30s)) << root << " did not show";
        const std::vector<std::string> weak = WeakTexts(window);
        EXPECT_TRUE(weak.empty()) << root << ":" << Join(weak);
        if (!weak.empty()) Screenshot(shot);
    }

    // Checks the window that lists `root`, then closes it with Escape.
    void CheckThenEscape(const std::string& root, const std::string& shot) {
        CheckWindow(root, shot);
        driver_->Key(XK_Escape);
        EXPECT_TRUE(Poll([&] { return WindowListing(root) == 0; }, 30s)) << root << " stays after Escape";
    }

    // Every tab of every device page.
    void CheckEveryPage(const std::string& picture) {
        const Window main = FindMainWindow();
        for (const DevicePageTabs& p : DevicePagesAndTabs()) {
            SCOPED_TRACE(p.page);
            ASSERT_TRUE(ShowDevicePage(p.page)) << Log("tavrik.log");
            for (const DeviceTab& t : p.tabs) {
                SCOPED_TRACE(t.name);
                ASSERT_TRUE(Click(t.name));
                ASSERT_TRUE(WaitForControl(t.marker).has_value()) << t.marker << " not shown";
                driver_->MoveTo(2, 1077);
                // The page painted whole, with no control hot: its tab's
                // text in the colour of a chosen tab.
                ASSERT_TRUE(WaitForControl(t.name + "#chosen").has_value());
                const std::vector<std::string> weak = WeakTexts(main);
                EXPECT_TRUE(weak.empty()) << Join(weak);
                if (!weak.empty()) Screenshot("contrast_" + picture + "_" + p.page + "_" + t.name);
            }
        }
    }

    std::string next_;
};

struct PictureCase {
    const char* name;
    uint32_t rgb;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class PagesOverAPicture : public TextContrastTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PagesOverAPicture, EveryTextStandsOut) {
    StartWithFourDevices();
    if (HasFatalFailure()) return;
    ChoosePicture(GetParam().rgb);
    if (HasFatalFailure()) return;
    CheckEveryPage(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PagesOverAPicture,
                         ::testing::Values(PictureCase{"White", 0xFFFFFF}, PictureCase{"Grey", 0x808080},
                                           PictureCase{"Yellow", 0xFFE000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The windows a user opens over a white picture, each as a user opens it.
TEST_F(TextContrastTest, SecondaryWindowsStandOutOverAWhitePicture) {
    TestTrayManager tray;
    ASSERT_TRUE(tray.ok());
    StartWithFourDevices();
    if (HasFatalFailure()) return;
    ChoosePicture(0xFFFFFF);
    if (HasFatalFailure()) return;

    // The skin picker itself.
    ASSERT_TRUE(Click("skinbtn"));
    CheckThenEscape("skin_root", "contrast_skin_picker");

    // The settings.
    ASSERT_TRUE(Click("setbtn"));
    CheckThenEscape("set_root", "contrast_settings");

    // The tray's menu and the about window.
    ASSERT_TRUE(Poll([&] { return tray.Docked().size() == 1; }, 10s, [&] { tray.Pump(); }));
    ASSERT_TRUE(Poll([&] { return driver_->Viewable(tray.Docked().front()); }, 10s, [&] { tray.Pump(); }));
    int iconX = 0, iconY = 0, iconWidth = 0, iconHeight = 0;
    ASSERT_TRUE(driver_->Geometry(tray.Docked().front(), iconX, iconY, iconWidth, iconHeight));
    driver_->Click(iconX + iconWidth / 2, iconY + iconHeight / 2, 3);
    CheckWindow("about_menu", "contrast_tray_menu");
    ASSERT_TRUE(Click("about_menu"));
    CheckThenEscape("about_root", "contrast_about");

    // The keyboard's lighting mode list, open.
    ASSERT_TRUE(ShowDevicePage("keyboard_device_page"));
    ASSERT_TRUE(Click("deng_Op_tab"));
    ASSERT_TRUE(Click("light_combo_modeSelect"));
    CheckThenEscape("light_combo_modeSelect/", "contrast_mode_list");

    // The question before the defaults are restored.
    const std::optional<ProbeControl> defaults = FindProbeControl(*driver_, "default_btn");
    if (!defaults || defaults->right <= defaults->left) {
        ASSERT_TRUE(Click("profile_fun_spread_btn"));
    }
    ASSERT_TRUE(Click("default_btn"));
    CheckThenEscape("msg_root", "contrast_question");

    // The music styles of the keyboard's music mode.
    ASSERT_EQ(EmulatorCommand("light keyboard 21 4 2"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(Click("music_setting_btn"));
    CheckThenEscape("music_root", "contrast_music_styles");

    // The colour picker of the mouse's first DPI stage.
    ASSERT_TRUE(ShowDevicePage("mouse_device_page"));
    ASSERT_TRUE(Click("system_Op_tab"));
    ASSERT_TRUE(Click("DPI_color_option_0"));
    CheckWindow("pallet_root", "contrast_colour_picker");
    ASSERT_TRUE(Click("laterbtn"));
    ASSERT_TRUE(Poll([&] { return WindowListing("pallet_root") == 0; }, 30s));
}

}  // namespace
}  // namespace tavrik::test
