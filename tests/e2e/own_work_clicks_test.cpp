// End to end: what the program asks of a keyboard or mouse of its own accord
// (the status poll every 5 s, the reads of a connect) runs beside the window.
// A device that leaves such a read unanswered, once or for good, holds
// nobody: a colour swatch and then the Keys tab, clicked as the request
// reaches the device, on the silent device's page or on the other device's,
// are shown within half a second (scaled). Nobody asked for the read, so
// nothing is said of it; the power tile keeps its figure until the device
// answers again, and a connect goes on to read the device and show its data.

#include "tests/e2e/page_clicks.h"
#include "tests/support/wait_bound.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint8_t kReadStatus = 0x1A;
constexpr uint8_t kReadInfo = 0x03;

enum class Link { kCable, kReceiver };

void PrintTo(Link link, std::ostream* out) { *out << (link == Link::kCable ? "cable" : "receiver"); }

enum class Unanswered { kStatusOnce, kStatusForGood, kConnectRead };
enum class Clicked { kSilentPage, kOtherPage };

struct SilentCase {
    const char* name;
    bool keyboard;  // the silent device: the keyboard, else the mouse
    Unanswered what;
    Clicked where;
};

// Per device, the status read left unanswered for good comes last: the
// device never answers it again.
const SilentCase kCases[] = {
    {"keyboard's status read unanswered once, clicks on the mouse's page", true, Unanswered::kStatusOnce,
     Clicked::kOtherPage},
    {"mouse's status read unanswered once, clicks on its own page", false, Unanswered::kStatusOnce,
     Clicked::kSilentPage},
    {"keyboard's first connect read unanswered, clicks on its own page", true, Unanswered::kConnectRead,
     Clicked::kSilentPage},
    {"mouse's first connect read unanswered, clicks on the keyboard's page", false, Unanswered::kConnectRead,
     Clicked::kOtherPage},
    {"mouse's status read unanswered for good, clicks on the keyboard's page", false, Unanswered::kStatusForGood,
     Clicked::kOtherPage},
    {"keyboard's status read unanswered for good, clicks on its own page", true, Unanswered::kStatusForGood,
     Clicked::kSilentPage},
};

struct Device {
    std::string product;  // the emulator's name
    std::string trace;    // the program's, in its trace
    std::string page;
};

class OwnWorkClicksTest : public PageClicksSession, public ::testing::WithParamInterface<Link> {
protected:
    Device Of(bool keyboard) const {
        const bool receiver = GetParam() == Link::kReceiver;
        if (keyboard) return {receiver ? "keyboard-receiver" : "keyboard", "keyboard", "keyboard_device_page"};
        return {receiver ? "mouse-receiver" : "mouse", "mouse", "mouse_device_page"};
    }

    // The figure the shown page's power tile shows.
    std::string TileFigure() {
        const std::optional<ProbeControl> tile = InSight(Probe(), "device_power_value");
        return tile ? tile->text : "";
    }
    std::string TileOf(const Device& device) {
        if (!ShowDevicePage(device.page)) return "";
        std::string figure;
        Poll([&] { return !(figure = TileFigure()).empty(); }, 60s);
        return figure;
    }

    void RunCase(const SilentCase& c, const std::map<std::string, Rgb>& swatches) {
        const Device silent = Of(c.keyboard);
        const Device clicked = c.where == Clicked::kSilentPage ? silent : Of(!c.keyboard);
        const bool statusRead = c.what != Unanswered::kConnectRead;

        // The power tile's figure before, and the one the device gives next.
        std::string before;
        if (statusRead) {
            before = TileOf(silent);
            ASSERT_FALSE(before.empty()) << "the silent device's page shows no power figure\n" << Log("tavrik.log");
        }
        const int next = before == "55%" ? 45 : 55;

        ASSERT_TRUE(ShowDevicePage(clicked.page)) << Log("tavrik.log");
        ASSERT_NO_FATAL_FAILURE(ShowLightingTab());
        std::string swatch = SwatchToClick(swatches);
        ASSERT_FALSE(swatch.empty()) << "no swatch in sight gives another colour than the page shows";

        const size_t reads = LogCount("tavrik.log", "device " + silent.trace + ": read, page shows");
        std::vector<std::vector<uint8_t>> received;
        Take(silent.product);
        if (statusRead) {
            const int count = c.what == Unanswered::kStatusOnce ? 1 : 1000000;
            ASSERT_NO_FATAL_FAILURE(Command("fault " + silent.product + " noreply " + std::to_string(count) + " " +
                                            std::to_string(kReadStatus)));
            char level[4];
            std::snprintf(level, sizeof level, "%02x", next);
            ASSERT_NO_FATAL_FAILURE(Command("poke " + silent.product + " status 0 " + level));
        } else {
            ASSERT_NO_FATAL_FAILURE(Command("unplug " + silent.product));
            // The window leaves the page of the device that went.
            ASSERT_TRUE(Poll([&] { return ShownDevicePage() != silent.page; }, 60s)) << Log("tavrik.log");
            ASSERT_NO_FATAL_FAILURE(Command("fault " + silent.product + " noreply 1 " + std::to_string(kReadInfo)));
            Take(silent.product);
            ASSERT_NO_FATAL_FAILURE(Command("plug " + silent.product));
        }
        // The request the device leaves unanswered reaches it (the status
        // poll comes within its period).
        ASSERT_TRUE(WaitForRequest(silent.product, statusRead ? kReadStatus : kReadInfo, received, 60s))
            << "the device was not asked\n"
            << Log("tavrik.log");
        const Clock::time_point requested = Clock::now();
        const std::string sent = Commands(received);

        // The page to click on, shown: after a replug the silent device's
        // page is reached through the strip.
        std::optional<milliseconds> shown;
        const Clock::time_point showing = Clock::now();
        if (ShowDevicePage(clicked.page)) shown = std::chrono::duration_cast<milliseconds>(Clock::now() - showing);
        if (!InSight(Probe(), swatch)) {
            ASSERT_NO_FATAL_FAILURE(ShowLightingTab());
            swatch = SwatchToClick(swatches);
        }
        ASSERT_FALSE(swatch.empty()) << "no swatch in sight\n" << Log("tavrik.log");
        const milliseconds clickedAfter = std::chrono::duration_cast<milliseconds>(Clock::now() - requested);
        std::vector<std::vector<uint8_t>> clickedReceived;
        const ClickTimes clicks = ClickSwatchThenTab(clicked.product, swatch, swatches.at(swatch), clickedReceived);

        const milliseconds bound = WaitBound(kShownWithin);
        const std::string measured = std::string(c.name) + ": the device received" + sent + ", the page shown " +
                                     Ms(shown) + ", " + swatch + " clicked " + std::to_string(clickedAfter.count()) +
                                     " ms after the request, " + clicks.Describe() + "; bound " +
                                     std::to_string(bound.count()) + " ms";
        std::cout << measured << std::endl;
        EXPECT_TRUE(shown && *shown <= bound) << measured;
        EXPECT_TRUE(clicks.Within(bound)) << measured;
        if (!(shown && *shown <= bound) || !clicks.Within(bound))
            Screenshot(std::string("own_work_clicks_") + silent.product + "_" + std::to_string(int(c.what)));

        // Nobody asked: nothing is said.
        ExpectNothingSaid();

        // Once the device answers again, the page shows what it gives.
        switch (c.what) {
            case Unanswered::kStatusOnce: {
                ASSERT_TRUE(ShowDevicePage(silent.page));
                const std::string figure = std::to_string(next) + "%";
                EXPECT_TRUE(Poll([&] { return TileFigure() == figure; }, 60s))
                    << "the tile shows " << TileFigure() << ", not " << figure;
                break;
            }
            case Unanswered::kStatusForGood:
                EXPECT_EQ(TileOf(silent), before) << "the tile of a device that never answers changed";
                break;
            case Unanswered::kConnectRead:
                EXPECT_TRUE(Poll(
                    [&] { return LogCount("tavrik.log", "device " + silent.trace + ": read, page shows") > reads; },
                    60s))
                    << "the connect did not go on\n"
                    << Log("tavrik.log");
                break;
        }
        ExpectNothingSaid();
    }
};

TEST_P(OwnWorkClicksTest, ClicksShowWhileTheDeviceIsSilent) {
    const std::map<std::string, Rgb> swatches = SwatchColours();
    ASSERT_FALSE(swatches.empty()) << "no colour swatches in the installed skin";
    ASSERT_NO_FATAL_FAILURE(StartEmulator({Of(true).product, Of(false).product}));
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("mouse")) << Log("tavrik.log");
    for (const SilentCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(RunCase(c, swatches));
    }
}

// Short names: the session's folder, which holds the emulator's socket, is
// named after the test, and a socket's path has little room.
INSTANTIATE_TEST_SUITE_P(Links, OwnWorkClicksTest, ::testing::Values(Link::kCable, Link::kReceiver),
                         [](const ::testing::TestParamInfo<Link>& info) {
                             return info.param == Link::kCable ? "Cable" : "Receiver";
                         });

}  // namespace
}  // namespace tavrik::test
