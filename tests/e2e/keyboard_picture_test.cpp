// End to end: the keyboard's picture as a user sees it on the real Tavrik
// against the emulated keyboard. Its keys sit where a keyboard of its layout
// has them, with no column of spare keys beside the number pad; a white
// legend keeps a dark outline on a key lit white; the preview shows the
// running effect, moving in Wave as the other devices' previews do; the
// keys beside the key matrix and the light strip breathe with the others; and
// a copy of a profile in Static, chosen in the profile bar, keeps them lit.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/emulator_record.h"
#include "tests/e2e/tavrik_session.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

int Luminance(unsigned long pixel) {
    return int((pixel >> 16) & 0xFF) * 3 / 10 + int((pixel >> 8) & 0xFF) * 6 / 10 + int(pixel & 0xFF) / 10;
}

class KeyboardPictureTest : public TavrikSession {
protected:
    void StartConnected() {
        StartEmulator({"keyboard"});
        tavrik_ = StartTavrik("tavrik.log");
        ASSERT_TRUE(tavrik_->Started());
        ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
        ASSERT_TRUE(WaitForLogMatch("tavrik.log", "attach: slot \\d+ keyboard wired")) << Log("tavrik.log");
        ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
        ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return !c.text.empty(); }))
            << Log("tavrik.log");
        driver_->MoveTo(1, 1);
    }

    // The keys of the picture by position, as the probe lists them.
    std::map<int, ProbeControl> Keys() {
        std::map<int, ProbeControl> keys;
        const std::regex key("key_([0-9]+)");
        std::smatch m;
        for (const ProbeControl& c : Probe())
            if (std::regex_match(c.name, m, key) && c.right > c.left) keys[std::stoi(m[1])] = c;
        return keys;
    }

    // The pixels of a control's area on the screen, row by row.
    std::vector<unsigned long> Pixels(const ProbeControl& c) {
        Display* d = driver_->display();
        XSync(d, False);
        std::vector<unsigned long> out;
        XImage* image = XGetImage(d, DefaultRootWindow(d), c.left, c.top, unsigned(c.right - c.left),
                                  unsigned(c.bottom - c.top), AllPlanes, ZPixmap);
        if (image == nullptr) return out;
        for (int y = 0; y < c.bottom - c.top; ++y)
            for (int x = 0; x < c.right - c.left; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return out;
    }
};

TEST_F(KeyboardPictureTest, InternationalKeysSitInTheirRowsAndNoKeyBesideTheNumberPad) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    const std::map<int, ProbeControl> keys = Keys();
    // # ~ between ' and Enter; \ | between the left Shift and Z.
    const struct { int key, left, right; } between[] = {{62, 74, 75}, {102, 84, 85}};
    for (const auto& b : between) {
        ASSERT_TRUE(keys.count(b.key) && keys.count(b.left) && keys.count(b.right)) << b.key;
        const ProbeControl &k = keys.at(b.key), &l = keys.at(b.left), &r = keys.at(b.right);
        EXPECT_NEAR(k.CenterY(), l.CenterY(), 2) << b.key;
        EXPECT_NEAR(k.CenterY(), r.CenterY(), 2) << b.key;
        EXPECT_LE(l.right, k.left) << b.key;
        EXPECT_LE(k.right, r.left) << b.key;
    }
    ASSERT_TRUE(keys.count(118));
    for (const auto& [p, c] : keys) EXPECT_LE(c.right, keys.at(118).right) << "key_" << p << " beside the number pad";
}

TEST_F(KeyboardPictureTest, LegendsKeepADarkOutlineOnKeysLitWhite) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    // Static at full brightness, then white: the caps are as bright as they get.
    ASSERT_EQ(EmulatorCommand("light keyboard 1 5 2"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return c.text == "Static"; }));
    ASSERT_TRUE(Click("color_option_7"));  // white
    driver_->MoveTo(1, 1);
    const std::map<int, ProbeControl> keys = Keys();
    for (int key : {62, 102, 35}) {
        ASSERT_TRUE(keys.count(key)) << key;
        // Lit white: most of the cap is bright; the legend's white letters
        // are drawn in a dark outline that the bright cap cannot swallow.
        int bright = 0, dark = 0;
        const bool lit = Poll(
            [&] {
                const std::vector<unsigned long> pixels = Pixels(keys.at(key));
                bright = int(
                    std::count_if(pixels.begin(), pixels.end(), [](unsigned long p) { return Luminance(p) > 150; }));
                dark =
                    int(std::count_if(pixels.begin(), pixels.end(), [](unsigned long p) { return Luminance(p) < 70; }));
                return bright * 3 > int(pixels.size());
            },
            30s);
        if (!lit || dark < 12) Screenshot("legend_on_white_key_" + std::to_string(key));
        ASSERT_TRUE(lit) << "key_" << key << " is not lit white";
        EXPECT_GE(dark, 12) << "key_" << key << ": the legend has no dark outline";
    }
}

TEST_F(KeyboardPictureTest, ThePreviewMovesInWave) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_EQ(EmulatorCommand("light keyboard 10 4 2"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return c.text == "Wave"; }))
        << Log("tavrik.log");
    const std::map<int, ProbeControl> keys = Keys();
    ASSERT_TRUE(keys.count(51));
    // Three different pictures of one key: more than the step from the
    // previous mode's light to a still one.
    std::vector<std::vector<unsigned long>> seen;
    const bool moved = Poll(
        [&] {
            const std::vector<unsigned long> now = Pixels(keys.at(51));
            if (!now.empty() && std::find(seen.begin(), seen.end(), now) == seen.end()) seen.push_back(now);
            return seen.size() >= 3;
        },
        30s);
    if (!moved) Screenshot("keyboard_preview_in_wave");
    EXPECT_TRUE(moved) << "the key's light stood still in Wave";
}

// Breathing in one colour: M1, Ins and an LED of the strip breathe blue as
// the keys of the matrix do, where they stayed dark. Then Tools > New (a
// profile in Breathing, each column in its colour): they go on breathing and
// none turns white.
TEST_F(KeyboardPictureTest, KeysBesideTheMatrixAndTheStripFollowBreathing) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_EQ(EmulatorCommand("light keyboard 2 5 3"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return c.text == "Breathing"; }))
        << Log("tavrik.log");
    ASSERT_TRUE(Click("color_option_5"));  // blue
    driver_->MoveTo(1, 1);
    std::map<std::string, ProbeControl> watched;
    for (const ProbeControl& c : Probe())
        if (c.name == "key_51" || c.name == "key_120" || c.name == "key_35" || c.name == "light_140")
            watched[c.name] = c;
    ASSERT_EQ(watched.size(), 4u);
    // Over each area the mean of a channel (blue, or the brightest): how far
    // it rose above the darkest seen before (a key that only goes out from
    // the mode before never rises), how far blue then stood above red, and
    // whether the key was ever white.
    struct Seen {
        int low = 255, rise = 0, blueOverRed = -255;
        bool white = false;
    };
    const auto watch = [&](bool blue, std::map<std::string, Seen>& seen) {
        const auto breathes = [blue](const Seen& s) { return s.rise >= 30 && (!blue || s.blueOverRed >= 30); };
        return Poll(
            [&] {
                for (const auto& [name, c] : watched) {
                    const std::vector<unsigned long> pixels = Pixels(c);
                    if (pixels.empty()) return false;
                    long sum[3] = {0, 0, 0};
                    for (unsigned long p : pixels)
                        for (int k = 0; k < 3; ++k) sum[k] += long((p >> (8 * k)) & 0xFF);
                    const long n = long(pixels.size());
                    const int b = int(sum[0] / n), g = int(sum[1] / n), r = int(sum[2] / n);
                    const int level = blue ? b : std::max({r, g, b});
                    Seen& s = seen[name];
                    s.rise = std::max(s.rise, level - s.low);
                    if (level - s.low >= 30) s.blueOverRed = std::max(s.blueOverRed, b - r);
                    s.low = std::min(s.low, level);
                    s.white = s.white || (std::min({r, g, b}) > 120 && std::max({r, g, b}) - std::min({r, g, b}) < 30);
                }
                return std::all_of(seen.begin(), seen.end(), [&](const auto& e) { return breathes(e.second); });
            },
            30s);
    };
    std::map<std::string, Seen> seen;
    const bool breathing = watch(true, seen);
    if (!breathing) Screenshot("keyboard_breathing_beside_the_matrix");
    for (const auto& [name, s] : seen)
        EXPECT_TRUE(s.rise >= 30 && s.blueOverRed >= 30)
            << name << ": blue rose by " << s.rise << ", over red by " << s.blueOverRed;

    ASSERT_TRUE(Click("profile_fun_spread_btn"));
    ASSERT_TRUE(Click("device_add_btn"));
    ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
    driver_->MoveTo(1, 1);
    std::map<std::string, Seen> after;
    const bool again = watch(false, after);
    if (!again || std::any_of(after.begin(), after.end(), [](const auto& e) { return e.second.white; }))
        Screenshot("keyboard_after_new_profile");
    for (const auto& [name, s] : after) {
        EXPECT_FALSE(s.white) << name << " turned white after Tools > New";
        EXPECT_GE(s.rise, 30) << name << " did not breathe after Tools > New";
    }
}

// Static in white, then Tools > Copy and the copy chosen in the profile
// bar: the profile taken starts its lighting from dark, and Space, Ins and an
// LED of the strip are lit again at once and stay lit, where they had turned
// dark grey for good.
TEST_F(KeyboardPictureTest, ACopyChosenInStaticKeepsItsKeysLit) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    ASSERT_EQ(EmulatorCommand("light keyboard 1 5 2"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return c.text == "Static"; }));
    ASSERT_TRUE(Click("color_option_7"));  // white
    driver_->MoveTo(1, 1);
    // Space (108), Ins (35) and an LED of the strip.
    std::vector<ProbeControl> watched;
    for (const ProbeControl& c : Probe())
        if (c.name == "key_108" || c.name == "key_35" || c.name == "light_140") watched.push_back(c);
    ASSERT_EQ(watched.size(), 3u);
    std::string dark;
    // Lit white: most of each area is bright.
    const auto allLit = [&] {
        dark.clear();
        for (const ProbeControl& c : watched) {
            const std::vector<unsigned long> pixels = Pixels(c);
            const auto bright =
                std::count_if(pixels.begin(), pixels.end(), [](unsigned long p) { return Luminance(p) > 150; });
            if (pixels.empty() || bright * 3 <= long(pixels.size())) dark += " " + c.name;
        }
        return dark.empty();
    };
    ASSERT_TRUE(Poll(allLit, 30s)) << "not lit white in Static:" << dark;

    ASSERT_TRUE(Click("profile_fun_spread_btn"));
    ASSERT_TRUE(Click("device_copy_btn"));
    ASSERT_TRUE(Confirm()) << Log("tavrik.log");
    ASSERT_TRUE(Click("profile_fun_spread_btn"));
    EmulatorCommand("clear keyboard");
    EmulatedKeyMap keyMap = EmulatorKeyMap("keyboard");
    ASSERT_TRUE(Click("device_profile_combo"));
    ASSERT_TRUE(Click("device_profile_combo/1"));
    // The switch ends with the copy's key map written to the keyboard.
    ASSERT_TRUE(keyMap.WaitForWrites(1)) << Log("tavrik.log");
    driver_->MoveTo(1, 1);
    const bool lit = Poll(allLit, 10s);
    Screenshot("keyboard_after_choosing_a_copy_in_static");
    ASSERT_TRUE(lit) << "dark after the copy was chosen:" << dark;
    // A while later: every look over two seconds finds them lit.
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
        if (allLit()) continue;
        Screenshot("keyboard_a_while_after_choosing_a_copy_in_static");
        FAIL() << "dark a while after the copy was chosen:" << dark;
    }
}

}  // namespace
}  // namespace tavrik::test
