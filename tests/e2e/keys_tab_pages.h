#pragma once

// End to end, at the scale of the display the test program runs on (1 on
// the suite's 1280 x 1024 display, 1.5 on its 1920 x 1080 one): the real
// Tavrik against the emulated keyboard and mouse. Each test program that
// includes this instantiates the test once, named after its scale.

#include "tests/e2e/tavrik_session.h"

#include "platform/os/handle.h"

#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// The scale's name, as the test's instantiation gives it ("Scale1/..."),
// for the screenshots.
inline std::string ScaleName() {
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    return suite.substr(0, suite.find('/'));
}

// The languages of the program (DefaultData/Language.config).
constexpr win::DWORD kEnglish = 1033;
constexpr win::DWORD kChinese = 2052;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every function page of the keyboard's and the mouse's Keys tab, in each
// language: every row of the page is whole on the screen or in reach of a
// scroll. Nothing is cut off by a part of the page that does not scroll, no
// text is cut short, and the key picker's keys all come whole into view,
// scrolled with the wheel where the page has no room for them all.
struct KeysTabLanguage {
    const char* name;
    win::DWORD id;
};

std::ostream& operator<<(std::ostream& out, const KeysTabLanguage& l) { return out << l.name; }

class KeysTabPagesTest : public TavrikSession, public ::testing::WithParamInterface<KeysTabLanguage> {
protected:
    // What of the page the probe lists with a mark: controls cut off by a
    // part of the page that does not scroll ("#cut"), texts cut short
    // ("#textcut").
    std::vector<std::string> Marked(const std::string& mark) {
        std::vector<std::string> found;
        for (const ProbeControl& c : Probe())
            if (EndsWith(c.name, mark))
                found.push_back(c.name + " \"" + c.text + "\" " + std::to_string(c.left) + "," + std::to_string(c.top) +
                                "-" + std::to_string(c.right) + "," + std::to_string(c.bottom));
        return found;
    }

    static std::string Join(const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& s : items) out += "\n  " + s;
        return out;
    }

    static bool IsRowOf(const ProbeControl& c, const std::string& combo) {
        return c.name.rfind(combo + "/", 0) == 0 && c.name.find('#') == std::string::npos;
    }

    // The texts of the rows a drop list shows, in order: the list is opened,
    // walked to its last row with the wheel, and closed.
    std::vector<std::string> ListTexts(const std::string& combo) {
        const std::optional<ProbeControl> list = WaitForControl(combo + "#list");
        int current = -1, count = 0;
        if (!list || !(std::istringstream(list->text) >> current >> count) || count == 0) return {};
        const std::string last = combo + "/" + std::to_string(count - 1);
        if (!Click(combo)) return {};
        const auto isRow = [&](const ProbeControl& c) { return IsRowOf(c, combo); };
        std::map<int, std::string> texts;
        std::vector<ProbeControl> drop;
        for (int turn = 0; turn < 64 && !texts.count(count - 1); ++turn) {
            if (!Poll([&] { return !(drop = TopmostListingWith(*driver_, isRow)).empty(); }, 10s)) return {};
            for (const ProbeControl& c : drop)
                if (isRow(c) && c.bottom - c.top > 4) texts[std::stoi(c.name.substr(combo.size() + 1))] = c.text;
            if (texts.count(count - 1)) break;
            const std::vector<ProbeControl> before = drop;
            driver_->Click(drop.back().CenterX(), drop.back().CenterY(), 5);
            // The rows move with the step: the next look waits for that.
            const auto moved = [&] {
                const std::vector<ProbeControl> now = TopmostListingWith(*driver_, isRow);
                return !now.empty() && (now.size() != before.size() || now.front().name != before.front().name ||
                                        now.front().top != before.front().top);
            };
            if (!Poll(moved, 10s)) return {};
        }
        driver_->Key(XK_Escape);
        Poll([&] { return TopmostListingWith(*driver_, isRow).empty(); }, 10s);
        std::vector<std::string> out;
        for (const auto& [index, text] : texts) out.push_back(text);
        return out;
    }

    // The picker's keys seen whole ("keyboard_key_<n>" as tall as the
    // tallest key) while the picker is scrolled with the wheel to its last
    // key. What of the 126 keys no scroll brought whole into view is
    // returned.
    std::vector<std::string> KeysOutOfReach() {
        constexpr int kPickerKeys = 126;
        const std::string lastKey = "keyboard_key_" + std::to_string(kPickerKeys - 1);
        const auto keysOf = [](const std::vector<ProbeControl>& listing) {
            std::vector<ProbeControl> keys;
            for (const ProbeControl& c : listing)
                if (c.name.rfind("keyboard_key_", 0) == 0 && c.name.find('#') == std::string::npos) keys.push_back(c);
            return keys;
        };
        std::set<std::string> seen;
        std::vector<ProbeControl> keys = keysOf(Probe());
        int height = 0;
        for (const ProbeControl& c : keys) height = std::max(height, c.bottom - c.top);
        for (int turn = 0; turn < 64 && !keys.empty(); ++turn) {
            for (const ProbeControl& c : keys)
                if (c.bottom - c.top == height && c.right > c.left) seen.insert(c.name);
            if (seen.count(lastKey)) break;
            // The wheel over the last key in view whole (a key cut by the
            // picker's edge may have its centre outside); the next look
            // waits for the keys to move.
            ProbeControl any = keys.front();
            for (const ProbeControl& c : keys)
                if (c.bottom - c.top == height) any = c;
            driver_->Click(any.CenterX(), any.CenterY(), 5);
            const int top = any.top;
            const std::string name = any.name;
            if (!Poll(
                    [&] {
                        keys = keysOf(Probe());
                        for (const ProbeControl& c : keys)
                            if (c.name == name) return c.top != top;
                        return true;
                    },
                    10s))
                break;
        }
        std::vector<std::string> missing;
        for (int n = 0; n < kPickerKeys; ++n)
            if (!seen.count("keyboard_key_" + std::to_string(n)))
                missing.push_back("keyboard_key_" + std::to_string(n));
        return missing;
    }
};

TEST_P(KeysTabPagesTest, EveryFunctionPageShowsAllItsRows) {
    ChooseStartLanguage(GetParam().id);
    if (HasFatalFailure()) return;
    StartEmulator({"keyboard", "mouse"});
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    for (const char* device : {"keyboard", "mouse"})
        ASSERT_TRUE(WaitForDeviceRead(device)) << device << " is not read\n" << Log("tavrik.log");

    for (const std::string page : {"keyboard_device_page", "mouse_device_page"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(ShowDevicePage(page)) << Log("tavrik.log");
        ASSERT_TRUE(Click("key_Op_tab"));
        // A key of the picture opens the key page (the mouse's first
        // button, the left one, is kept as it is).
        ASSERT_TRUE(Click("key_1"));
        const std::vector<std::string> functions = ListTexts("keyset_function_combo");
        ASSERT_GE(functions.size(), 10u) << "the function list's rows";
        bool picker = false;
        for (const std::string& function : functions) {
            SCOPED_TRACE(function);
            const bool chosen = ChooseFromList("keyset_function_combo", function);
            if (!chosen)
                Screenshot(std::string("keys_") + ScaleName() + "_" + GetParam().name + "_" + page + "_function");
            ASSERT_TRUE(chosen) << Log("tavrik.log");
            const std::vector<std::string> cut = Marked("#cut");
            EXPECT_TRUE(cut.empty()) << "cut off:" << Join(cut);
            const std::vector<std::string> texts = Marked("#textcut");
            EXPECT_TRUE(texts.empty()) << "texts cut:" << Join(texts);
            const std::vector<ProbeControl> shown = Probe();
            if (std::any_of(shown.begin(), shown.end(),
                            [](const ProbeControl& c) { return c.name == "keyset_keyboard_picker"; })) {
                picker = true;
                driver_->MoveTo(1, 1);
                Screenshot(std::string("keys_") + ScaleName() + "_" + GetParam().name + "_" + page + "_picker");
                const std::vector<std::string> missing = KeysOutOfReach();
                EXPECT_TRUE(missing.empty()) << "keys out of reach:" << Join(missing);
                driver_->MoveTo(1, 1);
                Screenshot(std::string("keys_") + ScaleName() + "_" + GetParam().name + "_" + page + "_picker_end");
            }
            if (HasFailure()) {
                Screenshot(std::string("keys_") + ScaleName() + "_" + GetParam().name + "_" + page + "_failed");
                return;
            }
        }
        EXPECT_TRUE(picker) << "no function page showed the key picker";
    }
}

inline auto KeysTabLanguages() {
    return ::testing::Values(KeysTabLanguage{"english", kEnglish}, KeysTabLanguage{"chinese", kChinese});
}

inline std::string KeysTabLanguageName(const ::testing::TestParamInfo<KeysTabLanguage>& info) {
    return info.param.name;
}

}  // namespace
}  // namespace tavrik::test
