// End to end: the keyboard in Static, where the mode has no speed and no
// direction. Both are drawn disabled, and clicks on the speed slider and
// on each direction leave the keyboard's block as it was, while a click on
// the brightness beside them still reaches it.

#include "tests/e2e/keyboard_block_session.h"
#include "tests/e2e/user_files.h"

#include <optional>
#include <string>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr int kStaticMode = 1;

// A member of the selected profile's lighting record, or nothing.
std::optional<int> SavedMode() {
    const auto profile = ReadJsonFile(SelectedProfileFile());
    if (!profile) return std::nullopt;
    const Json::Value& value = (*profile)["Device"][0]["LightInfo"]["SelectItem"];
    return value.isInt() ? std::optional<int>(value.asInt()) : std::nullopt;
}

class LightGroupsOffTest : public KeyboardBlockSession {
protected:
    // Clicks near one end of a control the page shows (0 the left end, 1 the right).
    void ClickEnd(const std::string& name, int end) {
        const auto c = WaitForControl(name, [](const ProbeControl& p) { return p.right > p.left; });
        ASSERT_TRUE(c) << name << "\n" << Log("tavrik.log");
        driver_->Click(end == 0 ? c->left + 2 : c->right - 3, c->CenterY());
    }
};

TEST_F(LightGroupsOffTest, InStaticTheSpeedAndTheDirectionAreOffAndTheirClicksWriteNothing) {
    StartWithKeyboard();
    if (HasFatalFailure()) return;
    // The keyboard goes to Static at brightness 4 itself; the page follows.
    ASSERT_EQ(EmulatorCommand("light keyboard " + std::to_string(kStaticMode) + " 4 2"),
              std::vector<std::string>{"ok"});
    ASSERT_TRUE(Poll([] { return SavedMode() == kStaticMode; }, 30s)) << Log("tavrik.log");
    const Block before = KeyboardBlock();
    ASSERT_EQ(before.brightness, 4);

    for (int end : {0, 1}) ClickEnd("deng_speed_slider", end);
    for (const char* option : {"deng_FXL_check", "deng_FXR_check"}) {
        const auto c = WaitForControl(option, [](const ProbeControl& p) { return p.right > p.left; });
        ASSERT_TRUE(c) << option;
        driver_->Click(c->left + 8, c->CenterY());
    }
    // The brightness, on in Static, writes: once its write is in, the clicks
    // before it have been served.
    ClickEnd("deng_light_slider", 0);
    ASSERT_TRUE(Poll([&] { return KeyboardBlock().brightness == 0; }, 30s)) << Log("tavrik.log");
    const Block after = KeyboardBlock();
    EXPECT_EQ(after.speed, before.speed);
    EXPECT_EQ(after.direction, before.direction);
    Screenshot("static-speed-direction-disabled");
}

}  // namespace
}  // namespace tavrik::test
