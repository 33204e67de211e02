// End to end: a keyboard or mouse whose folder gave keys before is given them
// again as it arrives (back into its receiver's reach, or plugged in by its
// cable), on a thread of the program's own. When the device leaves that write
// unanswered, the window goes on answering the user at once: the page shows
// the device back, a colour swatch clicked as the request hangs reaches the
// same device and shows on the page, and a tab clicked after it is shown,
// each within half a second (scaled). Nobody asked for the write, so nothing
// is said of it; the device answered the click, so the write that gave way
// goes again whole and the keys are no longer pending (the folder's mark goes).

#include "tests/e2e/emulator_record.h"
#include "tests/e2e/tavrik_session.h"
#include "tests/e2e/user_files.h"
#include "tests/support/wait_bound.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint8_t kReadInfo = 0x03;
constexpr uint8_t kWriteParams = 0x06;

// How soon the window is to show what a click did while the device leaves
// the arrival's write unanswered. Waiting out the device instead takes two
// read time-outs of 5 s, which the scaled bound still tells apart.
constexpr milliseconds kShownWithin = 500ms;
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

using Rgb = std::array<int, 3>;

std::string Text(const Rgb& c) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

// The colour each swatch of the lighting page gives, as the installed skin
// paints it.
std::map<std::string, Rgb> SwatchColours() {
    std::map<std::string, Rgb> colours;
    const std::string skin = ReadTextFile(ProgramFolder() + "skin/XML/CustomControlXML/LightControl.xml");
    const std::regex swatch(R"re(<Button name="(color_option_\d+)"[^>]*bkcolor="#FF([0-9A-Fa-f]{6})")re");
    for (std::sregex_iterator m(skin.begin(), skin.end(), swatch), end; m != end; ++m) {
        const int rgb = std::stoi((*m)[2].str(), nullptr, 16);
        colours[(*m)[1].str()] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    }
    return colours;
}

std::filesystem::path DeviceFolder(const std::string& device) { return KeyboardFolder().parent_path() / device; }

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The commands of the reports in hex, leaving out the colour stream and the
// receiver's link queries that go on beside a write.
std::string Commands(const std::vector<std::vector<uint8_t>>& reports) {
    std::string text;
    char hex[4];
    for (const std::vector<uint8_t>& r : reports) {
        if (r[3] == 0x12 || r[3] == 0xAA) continue;
        std::snprintf(hex, sizeof hex, " %02x", r[3]);
        text += hex;
    }
    return text.empty() ? " none" : text;
}

std::string Ms(std::optional<milliseconds> t) { return t ? std::to_string(t->count()) + " ms" : "never"; }

class ArrivalWriteClicksTest : public TavrikSession, public ::testing::WithParamInterface<Arrival> {
protected:
    // The reports the product received since the last look.
    std::vector<std::vector<uint8_t>> Take(const std::string& product) {
        return CommandReports(EmulatorCommand("take " + product), product);
    }

    void Command(const std::string& line) { ASSERT_EQ(EmulatorCommand(line), std::vector<std::string>{"ok"}) << line; }

    // A control the window shows with room.
    static std::optional<ProbeControl> InSight(const std::vector<ProbeControl>& controls, const std::string& name) {
        for (const ProbeControl& c : controls)
            if (c.name == name && c.right > c.left && c.bottom > c.top) return c;
        return std::nullopt;
    }

    // The colour the page's colour fields show.
    std::optional<Rgb> ShownColour() {
        std::map<std::string, std::string> texts;
        for (const ProbeControl& c : Probe()) texts[c.name] = c.text;
        Rgb colour{};
        const char* fields[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
        for (size_t i = 0; i < colour.size(); ++i) {
            const std::string& text = texts[fields[i]];
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
            colour[i] = std::stoi(text);
        }
        return colour;
    }

    // Whether one of the reports writes a lighting block that carries the
    // colour: the block's colour bytes 6..8, in a write from its start.
    static bool WritesColour(const std::vector<std::vector<uint8_t>>& reports, const Rgb& colour) {
        return std::any_of(reports.begin(), reports.end(), [&](const std::vector<uint8_t>& r) {
            const int offset = r[5] | r[6] << 8;
            return r[3] == kWriteParams && offset % 64 == 0 && r[4] >= 9 && r[14] == colour[0] && r[15] == colour[1] &&
                   r[16] == colour[2];
        });
    }

    // The page on its lighting tab, as the user leaves it before the device goes.
    void ShowLightingTab() {
        if (!InSight(Probe(), "LightControlItem")) {
            ASSERT_TRUE(Click("deng_Op_tab")) << Log("tavrik.log");
        }
        ASSERT_TRUE(Poll([&] { return InSight(Probe(), "LightControlItem").has_value(); }, 60s)) << Log("tavrik.log");
    }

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
        // A swatch whose colour the page does not show yet, so that its effect
        // is told from what was there.
        const std::optional<Rgb> before = ShownColour();
        ASSERT_TRUE(before) << "the page shows no colour fields";
        std::string swatch;
        for (const auto& [name, colour] : swatches)
            if (colour != *before && InSight(Probe(), name)) {
                swatch = name;
                break;
            }
        ASSERT_FALSE(swatch.empty()) << "no swatch in sight gives another colour than " << Text(*before);
        const Rgb colour = swatches.at(swatch);

        // The folder gave keys to a device before.
        const std::filesystem::path folder = DeviceFolder(c.device);
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        WriteFile(folder / "KeysGiven.json", R"({"keysGiven": true})");
        if (c.macros)
            WriteFile(folder / "macro.config",
                      R"({"MacroInfo": [{"MacroName": "one", "Guid": "5f0e7b1c-0d4a-4c39-9a57-2b1f6a3c8e10"}]})");

        ASSERT_NO_FATAL_FAILURE(Leave(c));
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
        const auto unansweredSent = [&] {
            const auto more = Take(c.product);
            received.insert(received.end(), more.begin(), more.end());
            return std::any_of(received.begin(), received.end(), [&](const auto& r) { return r[3] == c.unanswered; });
        };
        ASSERT_TRUE(Poll(unansweredSent, 60s)) << "the arrival wrote no request of that command\n" << Log("tavrik.log");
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

        // The swatch, clicked as the request hangs: the device takes the
        // lighting block with its colour, the page shows the colour.
        const std::optional<ProbeControl> at = InSight(Probe(), swatch);
        ASSERT_TRUE(at) << swatch << " is not in sight\n" << Log("tavrik.log");
        const milliseconds clickedAfter = std::chrono::duration_cast<milliseconds>(Clock::now() - requested);
        const size_t seen = received.size();
        driver_->Click(at->CenterX(), at->CenterY());
        const Clock::time_point clicked = Clock::now();
        std::optional<milliseconds> written, coloured;
        Poll(
            [&] {
                const auto more = Take(c.product);
                received.insert(received.end(), more.begin(), more.end());
                const auto now = std::chrono::duration_cast<milliseconds>(Clock::now() - clicked);
                if (!written && WritesColour({received.begin() + std::ptrdiff_t(seen), received.end()}, colour))
                    written = now;
                if (!coloured && ShownColour() == colour) coloured = now;
                return written && coloured;
            },
            kHungBound);

        // Then another tab: its page in sight.
        const std::optional<ProbeControl> tab = InSight(Probe(), "key_Op_tab");
        ASSERT_TRUE(tab) << "the Keys tab is not in sight\n" << Log("tavrik.log");
        driver_->Click(tab->CenterX(), tab->CenterY());
        const Clock::time_point tabClicked = Clock::now();
        std::optional<milliseconds> tabShown;
        if (Poll([&] { return InSight(Probe(), "KeySetControlItem").has_value(); }, kHungBound))
            tabShown = std::chrono::duration_cast<milliseconds>(Clock::now() - tabClicked);

        const milliseconds bound = WaitBound(kShownWithin);
        const std::string measured = std::string(c.name) + ": the device received" + sent + ", the page back " +
                                     Ms(back) + " after the request, " + swatch + " clicked " +
                                     std::to_string(clickedAfter.count()) + " ms after it, its block on the device " +
                                     Ms(written) + " and its colour " + Text(colour) + " on the page " + Ms(coloured) +
                                     " after the click, the Keys " + "tab shown " + Ms(tabShown) +
                                     " after its click; bound " + std::to_string(bound.count()) + " ms";
        std::cout << measured << std::endl;
        const auto within = [&](std::optional<milliseconds> t) { return t && *t <= bound; };
        EXPECT_TRUE(within(back)) << measured;
        EXPECT_TRUE(within(written)) << measured;
        EXPECT_TRUE(within(coloured)) << measured;
        EXPECT_TRUE(within(tabShown)) << measured;
        if (!within(back) || !within(written) || !within(coloured) || !within(tabShown))
            Screenshot(std::string("arrival_write_clicks_") + c.product + "_" + std::to_string(c.unanswered));

        // The device answered the click: the write it gave way to goes again
        // whole and the device is owed nothing. Nobody asked for the write: no
        // message says how it went.
        EXPECT_TRUE(Poll([&] { return !std::filesystem::exists(folder / "KeysBehind.json"); }, 60s))
            << "the keys are still pending in " << folder << "\n"
            << Log("tavrik.log");
        EXPECT_FALSE(FindProbeControl(*driver_, "msg_root").has_value())
            << "a message was shown: "
            << (FindProbeControl(*driver_, "MessageText") ? FindProbeControl(*driver_, "MessageText")->text : "");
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
