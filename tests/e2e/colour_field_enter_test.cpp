// End to end: the user types a value into the keyboard page's green colour
// field and presses Enter, and nothing else: the keyboard's block takes the
// colour while the field keeps the focus.

#include "tests/e2e/keyboard_block_session.h"

#include <X11/keysym.h>

#include <array>
#include <string>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

using ColourFieldEnterTest = KeyboardBlockSession;

TEST_F(ColourFieldEnterTest, EnterInTheGreenFieldSendsTheColourToTheKeyboard) {
    StartWithKeyboard();
    if (HasFatalFailure()) return;
    const std::array<int, 3> before = KeyboardBlock().rgb;
    ASSERT_GE(before[1], 0);
    const std::string green = before[1] == 200 ? "100" : "200";

    const auto field = WaitForControl("deng_edit_G", [](const ProbeControl& c) { return c.right > c.left; });
    ASSERT_TRUE(field) << Log("tavrik.log");
    ASSERT_TRUE(TypeDigits(*field, green)) << "the field does not show what was typed";
    driver_->Key(XK_Return);

    const std::array<int, 3> wanted = {before[0], std::stoi(green), before[2]};
    std::array<int, 3> held{};
    EXPECT_TRUE(Poll([&] { return (held = KeyboardBlock().rgb) == wanted; }, 30s))
        << "the keyboard holds " << held[0] << " " << held[1] << " " << held[2] << "\n"
        << Log("tavrik.log");
}

}  // namespace
}  // namespace tavrik::test
