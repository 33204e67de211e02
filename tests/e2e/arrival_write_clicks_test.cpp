// End to end: a keyboard or mouse whose folder gave keys before is given them
// again as it arrives (back into its receiver's reach, or plugged in by its
// cable), on a thread of the program's own. When the device leaves that write
// unanswered, the window goes on answering the user at once: the page shows
// the device back, a colour swatch clicked as the request hangs reaches the
// same device and shows on the page, and a tab clicked after it is shown,
// each within half a second (scaled). Nobody asked for the write, so nothing
// is said of it; the device answered the click, so the write that gave way
// goes again whole and the keys are no longer pending (the folder's mark goes).

#include "tests/e2e/page_clicks.h"
#include "tests/e2e/user_files.h"
#include "tests/support/wait_bound.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint8_t kReadInfo = 0x03;
// Only ends a run whose window never shows it, and lets a window that waits
// out the device be measured rather than cut short.
constexpr milliseconds kHungBound = 30s;

enum class Arrival { kIntoReach, kPlugged };

// How ctest lists a test's arrival.
void PrintTo(Arrival arrival, std::ostream* out) {
    *out << (arrival == Arrival::kIntoReach ? "into the receiver's reach" : "plugged in");
}

struct ArrivalCase {
    const char* name;
    Arrival arrival;
    const char* product;  // the emulator's name of the device
    const char* device;   // the program's: in its trace and as its folder
    const char* page;
    uint8_t unanswered;  // the command of the write the device never answers
    // The folder lists a macro: the write begins with the information read
    // that sizes the macro table.
    bool macros;
};

const ArrivalCase kCases[] = {
    {"keyboard back in its receiver's reach, key map unanswered", Arrival::kIntoReach, "keyboard-receiver", "keyboard",
     "keyboard_device_page", kWriteKeyMap, false},
    {"keyboard back in its receiver's reach, the write's first read unanswered", Arrival::kIntoReach,
     "keyboard-receiver", "keyboard", "keyboard_device_page", kReadInfo, true},
    {"mouse back in its receiver's reach, key map unanswered", Arrival::kIntoReach, "mouse-receiver", "mouse",
     "mouse_device_page", kWriteKeyMap, false},
    {"keyboard plugged in again, key map unanswered", Arrival::kPlugged, "keyboard", "keyboard", "keyboard_device_page",
     kWriteKeyMap, false},
    {"mouse plugged in again, key map unanswered", Arrival::kPlugged, "mouse", "mouse", "mouse_device_page",
     kWriteKeyMap, false},
};

std::filesystem::path DeviceFolder(const std::string& device) { return KeyboardFolder().parent_path() / device; }

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

class ArrivalWriteClicksTest : public PageClicksSession, public ::testing::WithParamInterface<Arrival> {
protected:
    // Makes `next` the one device present, its page shown, in place of `present`.
    void Replace(const std::string& present, const ArrivalCase& next) {
        const size_t reads = LogCount("tavrik.log", std::string("device ") + next.device + ": read, page shows");
        ASSERT_NO_FATAL_FAILURE(Command(std::string("plug ") + next.product));
        ASSERT_TRUE(WaitForDeviceRead(next.device, int(reads) + 1)) << Log("tavrik.log");
        ASSERT_NO_FATAL_FAILURE(Command("unplug " + present));
        ASSERT_TRUE(Poll([&] { return ShownDevicePage() == next.page; }, 60s)) << Log("tavrik.log");
    }

    void Leave(const ArrivalCase& c) {
        if (c.arrival == Arrival::kIntoReach) {
            const std::string away = std::string("device ") + c.device + ": out of the receiver's reach";
            const size_t before = LogCount("tavrik.log", away);
            ASSERT_NO_FATAL_FAILURE(Command(std::string("link ") + c.product + " off"));
            ASSERT_TRUE(Poll([&] { return LogCount("tavrik.log", away) > before; }, 60s)) << Log("tavrik.log");
        } else {
            ASSERT_NO_FATAL_FAILURE(Command(std::string("unplug ") + c.product));
        }
        // The window shows no device page while its only device is away.
        ASSERT_TRUE(Poll([&] { return ShownDevicePage().empty(); }, 60s)) << Log("tavrik.log");
    }

    void RunCase(const ArrivalCase& c, const std::map<std::string, Rgb>& swatches) {
        ASSERT_NO_FATAL_FAILURE(ShowLightingTab());
        const std::string swatch = SwatchToClick(swatches);
        ASSERT_FALSE(swatch.empty()) << "no swatch in sight gives another colour than the page shows";
        const Rgb colour = swatches.at(swatch);

        // The folder gave keys to a device before.
        const std::filesystem::path folder = DeviceFolder(c.device);
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        WriteFile(folder / "KeysGiven.json", R"({"keysGiven": true})");
        if (c.macros)
            WriteFile(folder / "macro.config",
                      R"({"MacroInfo": [{"MacroName": "one", "Guid": "5f0e7b1c-0d4a-4c39-9a57-2b1f6a3c8e10"}]})");

        ASSERT_NO_FATAL_FAILURE(Leave(c));
        // What the device received before it went (the end of the last case's
        // write, gone again whole) is the last case's.
        Take(c.product);
        ASSERT_NO_FATAL_FAILURE(
            Command(std::string("fault ") + c.product + " noreply 1 " + std::to_string(c.unanswered)));
        // Nothing took the fault while the device was away: the request that
        // meets it is the arrival's.
        const auto away = Take(c.product);
        ASSERT_TRUE(std::none_of(away.begin(), away.end(), [&](const auto& r) { return r[3] == c.unanswered; }));
        const size_t reads = LogCount("tavrik.log", std::string("device ") + c.device + ": read, page shows");
        ASSERT_NO_FATAL_FAILURE(Command(std::string(c.arrival == Arrival::kIntoReach ? "link " : "plug ") + c.product +
                                        (c.arrival == Arrival::kIntoReach ? " on" : "")));

        // The arrival's write reaches the request the device never answers.
        std::vector<std::vector<uint8_t>> received;
        ASSERT_TRUE(WaitForRequest(c.product, c.unanswered, received, 60s))
            << "the arrival wrote no request of that command\n"
            << Log("tavrik.log");
        const Clock::time_point requested = Clock::now();
        const std::string sent = Commands(received);

        // The window shows the device back: its page, its data read after a
        // plug (the request is the last of that read's work).
        const auto pageBack = [&] {
            const std::vector<ProbeControl> controls = Probe();
            const bool read = c.arrival == Arrival::kIntoReach ||
                              LogCount("tavrik.log", std::string("device ") + c.device + ": read, page shows") > reads;
            return read && ShownDevicePage() == c.page && InSight(controls, swatch).has_value();
        };
        std::optional<milliseconds> back;
        if (Poll(pageBack, kHungBound)) back = std::chrono::duration_cast<milliseconds>(Clock::now() - requested);

        // The swatch, clicked as the request hangs, then another tab.
        ASSERT_TRUE(InSight(Probe(), swatch)) << swatch << " is not in sight\n" << Log("tavrik.log");
        const milliseconds clickedAfter = std::chrono::duration_cast<milliseconds>(Clock::now() - requested);
        const ClickTimes clicks = ClickSwatchThenTab(c.product, swatch, colour, received);

        const milliseconds bound = WaitBound(kShownWithin);
        const std::string measured = std::string(c.name) + ": the device received" + sent + ", the page back " +
                                     Ms(back) + " after the request, " + swatch + " clicked " +
                                     std::to_string(clickedAfter.count()) + " ms after it, " + clicks.Describe() +
                                     "; bound " + std::to_string(bound.count()) + " ms";
        std::cout << measured << std::endl;
        EXPECT_TRUE(back && *back <= bound) << measured;
        EXPECT_TRUE(clicks.Within(bound)) << measured;
        if (!(back && *back <= bound) || !clicks.Within(bound))
            Screenshot(std::string("arrival_write_clicks_") + c.product + "_" + std::to_string(c.unanswered));

        // The device answered the click: the write it gave way to goes again
        // whole and the device is owed nothing. Nobody asked for the write: no
        // message says how it went.
        EXPECT_TRUE(Poll([&] { return !std::filesystem::exists(folder / "KeysBehind.json"); }, 60s))
            << "the keys are still pending in " << folder << "\n"
            << Log("tavrik.log");
        ExpectNothingSaid();
    }
};

TEST_P(ArrivalWriteClicksTest, ClicksShowWhileTheWriteHangs) {
    const std::map<std::string, Rgb> swatches = SwatchColours();
    ASSERT_FALSE(swatches.empty()) << "no colour swatches in the installed skin";
    std::vector<const ArrivalCase*> cases;
    std::vector<std::string> products;
    for (const ArrivalCase& c : kCases) {
        if (c.arrival != GetParam()) continue;
        cases.push_back(&c);
        if (std::find(products.begin(), products.end(), c.product) == products.end()) products.push_back(c.product);
    }
    ASSERT_FALSE(cases.empty());

    // One device present at a time, so that each arrives as the only one and
    // the window shows its page.
    ASSERT_NO_FATAL_FAILURE(StartEmulator(products));
    std::string present = cases.front()->product;
    for (const std::string& product : products)
        if (product != present) {
            ASSERT_NO_FATAL_FAILURE(Command("unplug " + product));
        }
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead(cases.front()->device)) << Log("tavrik.log");

    for (const ArrivalCase* c : cases) {
        SCOPED_TRACE(c->name);
        if (c->product != present) {
            ASSERT_NO_FATAL_FAILURE(Replace(present, *c));
            present = c->product;
        }
        ASSERT_NO_FATAL_FAILURE(RunCase(*c, swatches));
    }
}

// Short names: the session's folder, which holds the emulator's socket, is
// named after the test, and a socket's path has little room.
INSTANTIATE_TEST_SUITE_P(Arrivals, ArrivalWriteClicksTest, ::testing::Values(Arrival::kIntoReach, Arrival::kPlugged),
                         [](const ::testing::TestParamInfo<Arrival>& info) {
                             return info.param == Arrival::kIntoReach ? "Receiver" : "Cable";
                         });

}  // namespace
}  // namespace tavrik::test
