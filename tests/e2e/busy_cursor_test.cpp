// End to end: the busy cursor over the keyboard's lighting page, as the X
// server shows it under a pointer that rests on a colour swatch. A swatch's
// click that the device takes at once leaves, a second after its command
// ended, the cursor shown before the click. A colour given with Enter in a
// colour field to a device whose every reply comes 400 ms late shows the
// busy cursor while the command runs, with no pointer event to bring it, and
// the cursor before once it ended.

#include "tests/e2e/page_clicks.h"
#include "tests/support/wait_bound.h"

#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// The most exchanges a lighting write makes, each bracketed.
constexpr int kCommandExchanges = 20;

enum class Given { kSwatchClick, kEnterInField };

struct Case {
    const char* name;
    Given given;
    milliseconds replyDelay;  // 0: the device answers at once
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Describe(const CursorPicture& c) {
    return (c.name.empty() ? std::string("an unnamed cursor") : "\"" + c.name + "\"") + " of " +
           std::to_string(c.width) + "x" + std::to_string(c.height);
}

class BusyCursorTest : public PageClicksSession, public ::testing::WithParamInterface<Case> {
protected:
    size_t CommandsRun() const { return LogCount("tavrik.log", "device keyboard: the user's commands run"); }
    size_t CommandsEnded() const { return LogCount("tavrik.log", "device keyboard: the user's commands ended"); }

    // A new green value typed into its field, not yet entered.
    void TypeGreen() {
        const auto field = WaitForControl("deng_edit_G", [](const ProbeControl& c) { return c.right > c.left; });
        ASSERT_TRUE(field) << Log("tavrik.log");
        ASSERT_TRUE(TypeDigits(*field, field->text == "200" ? "100" : "200"))
            << "the field does not show what was typed";
    }

    // The cursor the window shows where no control names one of its own: the
    // pointer is brought onto a caption button, whose arrival the program
    // traces (its tip waits), and read once the program took it there.
    CursorPicture PlainCursor() {
        const std::string arrived = "tip: setbtn waits for the pointer";
        const size_t before = LogCount("tavrik.log", arrived);
        const std::optional<ProbeControl> button = InSight(Probe(), "setbtn");
        if (!button) return {};
        driver_->MoveTo(button->CenterX(), button->CenterY());
        if (!Poll([&] { return LogCount("tavrik.log", arrived) > before; }, 30s)) return {};
        return driver_->ShownCursor();
    }
};

TEST_P(BusyCursorTest, ShowsOnlyPastAMoment) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartEmulator({"keyboard"}));
    ASSERT_NO_FATAL_FAILURE(StartOnTheKeyboardPage());
    ASSERT_NO_FATAL_FAILURE(ShowLightingTab());
    const std::string swatch = SwatchToClick(SwatchColours());
    ASSERT_FALSE(swatch.empty()) << "no swatch in sight gives another colour than the page shows";
    const std::optional<ProbeControl> swatchAt = InSight(Probe(), swatch);
    ASSERT_TRUE(swatchAt);
    if (c.given == Given::kEnterInField) {
        ASSERT_NO_FATAL_FAILURE(TypeGreen());
    }

    // The pointer rests on the swatch, which shows the plain cursor too (it
    // names none of its own), however soon it is read after the move.
    const CursorPicture before = PlainCursor();
    ASSERT_GT(before.width, 0) << "the pointer's arrival on the caption button was not traced\n" << Log("tavrik.log");
    driver_->MoveTo(swatchAt->CenterX(), swatchAt->CenterY());
    if (c.replyDelay > 0ms) {
        ASSERT_NO_FATAL_FAILURE(Command("fault keyboard delay 1000000 0 " + std::to_string(c.replyDelay.count())));
    }

    const size_t run = CommandsRun();
    const size_t ended = CommandsEnded();
    if (c.given == Given::kSwatchClick)
        driver_->Click(swatchAt->CenterX(), swatchAt->CenterY());
    else
        driver_->Key(XK_Return);
    const milliseconds bound = DeviceWait(10s, kCommandExchanges, c.replyDelay);
    ASSERT_TRUE(Poll([&] { return CommandsRun() > run; }, bound)) << "no command began\n" << Log("tavrik.log");

    if (c.replyDelay > 0ms) {
        // Read before the end is looked for: a busy cursor seen while the
        // command has not ended yet was shown while it ran.
        std::optional<CursorPicture> busy;
        Poll(
            [&] {
                const CursorPicture shown = driver_->ShownCursor();
                if (CommandsEnded() > ended) return true;
                if (shown.width > 0 && shown != before) busy = shown;
                return busy.has_value();
            },
            bound);
        EXPECT_TRUE(busy) << "the busy cursor did not show while the command ran\n" << Log("tavrik.log");
    }

    ASSERT_TRUE(Poll([&] { return CommandsEnded() > ended; }, bound)) << "the command never ended\n"
                                                                      << Log("tavrik.log");
    // A second later the pointer, still resting, shows what it showed before.
    std::this_thread::sleep_for(1s);
    const CursorPicture after = driver_->ShownCursor();
    EXPECT_TRUE(after == before) << "the cursor shows " << Describe(after) << ", before the command "
                                 << Describe(before);
}

// Short names: the session's folder, which holds the emulator's socket, is
// named after the test, and a socket's path has little room.
INSTANTIATE_TEST_SUITE_P(Commands, BusyCursorTest,
                         ::testing::Values(Case{"SwatchOnTime", Given::kSwatchClick, 0ms},
                                           Case{"EnterOnLateDevice", Given::kEnterInField, 400ms}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrik::test
