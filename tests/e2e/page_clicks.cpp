/*
 * Helpers for end-to-end tests that click a lighting swatch and then the Keys tab, timing how soon
 * the window and the device show each click. SwatchColours reads the swatch colours from the skin.
 * Take drains the emulator's record for one product, and WaitForRequest and ClickSwatchThenTab
 * both append what it returns to a caller's vector, so one vector can gather every report across a
 * case. ShowLightingTab and then SwatchToClick come before ClickSwatchThenTab, which needs a
 * swatch in sight whose colour differs from the one shown. ClickTimes keeps an empty duration for
 * anything that never appeared within kHungBound.
 */
#include "tests/e2e/page_clicks.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <regex>

#include "tests/e2e/child_process.h"
#include "tests/e2e/emulator_record.h"
#include "tests/support/wait_bound.h"

namespace tavrik::test {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Command byte, at report byte 3, of a parameter write; WritesColour looks for it.
constexpr uint8_t kWriteParams = 0x06;
// Only ends a run whose window never shows it, and lets a window that waits
// out the device be measured rather than cut short.
constexpr milliseconds kHungBound = 30s;

// Truncates to whole milliseconds.
milliseconds Since(Clock::time_point start) { return std::chrono::duration_cast<milliseconds>(Clock::now() - start); }

}  // namespace

std::string Text(const Rgb& c) {
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

std::map<std::string, Rgb> SwatchColours() {
    std::map<std::string, Rgb> colours;
    const std::string skin = ReadTextFile(ProgramFolder() + "skin/XML/CustomControlXML/LightControl.xml");
    // The "#FF" before the six hex digits is taken as alpha and skipped; buttons written another
    // way are not matched.
    const std::regex swatch(R"re(<Button name="(color_option_\d+)"[^>]*bkcolor="#FF([0-9A-Fa-f]{6})")re");
    for (std::sregex_iterator m(skin.begin(), skin.end(), swatch), end; m != end; ++m) {
        // For example, "1E90FF" parses to 0x1E90FF and splits into {30, 144, 255}.
        const int rgb = std::stoi((*m)[2].str(), nullptr, 16);
        colours[(*m)[1].str()] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    }
    return colours;
}

std::string Commands(const std::vector<std::vector<uint8_t>>& reports) {
    std::string text;
    // Room for a space, two hex digits and the terminator.
    char hex[4];
    for (const std::vector<uint8_t>& r : reports) {
        if (r[3] == 0x12 || r[3] == 0xAA) continue;
        std::snprintf(hex, sizeof hex, " %02x", r[3]);
        text += hex;
    }
    // The leading space lets callers append the text straight after a word; commands 0x1A then
    // 0x03 give " 1a 03".
    return text.empty() ? " none" : text;
}

std::string Ms(std::optional<milliseconds> t) { return t ? std::to_string(t->count()) + " ms" : "never"; }

bool ClickTimes::Within(milliseconds bound) const {
    const auto within = [&](std::optional<milliseconds> t) { return t && *t <= bound; };
    // A click whose effect never appeared has an empty time, which fails here.
    return within(written) && within(coloured) && within(tabShown);
}

std::string ClickTimes::Describe() const {
    return swatch + "'s block on the device " + Ms(written) + " and its colour " + Text(colour) + " on the page " +
           Ms(coloured) + " after its click, the Keys tab shown " + Ms(tabShown) + " after its click";
}

std::vector<std::vector<uint8_t>> PageClicksSession::Take(const std::string& product) {
    return CommandReports(EmulatorCommand("take " + product), product);
}

void PageClicksSession::Command(const std::string& line) {
    ASSERT_EQ(EmulatorCommand(line), std::vector<std::string>{"ok"}) << line;
}

std::optional<ProbeControl> PageClicksSession::InSight(const std::vector<ProbeControl>& controls,
                                                       const std::string& name) {
    for (const ProbeControl& c : controls)
        if (c.name == name && c.right > c.left && c.bottom > c.top) return c;
    return std::nullopt;
}

std::optional<Rgb> PageClicksSession::ShownColour() {
    std::map<std::string, std::string> texts;
    for (const ProbeControl& c : Probe()) texts[c.name] = c.text;
    Rgb colour{};
    const char* fields[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
    for (size_t i = 0; i < colour.size(); ++i) {
        const std::string& text = texts[fields[i]];
        // An empty field or one with any non-digit gives no colour at all, so a half-typed value
        // is never read.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        colour[i] = std::stoi(text);
    }
    return colour;
}

bool PageClicksSession::WritesColour(const std::vector<std::vector<uint8_t>>& reports, const Rgb& colour) {
    return std::any_of(reports.begin(), reports.end(), [&](const std::vector<uint8_t>& r) {
        // Offset is little-endian in bytes 5 and 6; a multiple of 64 means the write starts at a
        // block's beginning.
        const int offset = r[5] | r[6] << 8;
        // The payload starts at report byte 8, so block bytes 6..8 sit at 14..16, and a length of
        // at least 9 reaches them.
        return r[3] == kWriteParams && offset % 64 == 0 && r[4] >= 9 && r[14] == colour[0] && r[15] == colour[1] &&
               r[16] == colour[2];
    });
}

void PageClicksSession::ShowLightingTab() {
    // Clicks only when the tab is not already shown, then waits for its page either way.
    if (!InSight(Probe(), "LightControlItem")) {
        ASSERT_TRUE(Click("deng_Op_tab")) << Log("tavrik.log");
    }
    ASSERT_TRUE(Poll([&] { return InSight(Probe(), "LightControlItem").has_value(); }, 60s)) << Log("tavrik.log");
}

std::string PageClicksSession::SwatchToClick(const std::map<std::string, Rgb>& swatches) {
    const std::optional<Rgb> before = ShownColour();
    // Without a readable shown colour no swatch can be told apart, so none is chosen.
    if (!before) return "";
    const std::vector<ProbeControl> controls = Probe();
    // The map is ordered by name, so the first qualifying name wins.
    for (const auto& [name, colour] : swatches)
        if (colour != *before && InSight(controls, name)) return name;
    return "";
}

ClickTimes PageClicksSession::ClickSwatchThenTab(const std::string& product, const std::string& swatch,
                                                 const Rgb& colour, std::vector<std::vector<uint8_t>>& received) {
    ClickTimes times;
    times.swatch = swatch;
    times.colour = colour;
    // The swatch: the device takes the lighting block with its colour, the
    // page shows the colour.
    const std::optional<ProbeControl> at = InSight(Probe(), swatch);
    // A swatch out of sight leaves all three times empty, so Within fails.
    if (!at) return times;
    // Reports already in `received` before the click are left out, so an earlier write of the same
    // colour does not count.
    const size_t seen = received.size();
    driver_->Click(at->CenterX(), at->CenterY());
    const Clock::time_point clicked = Clock::now();
    // Poll's result is not checked: a time still empty after kHungBound is itself the finding.
    Poll(
        [&] {
            const auto more = Take(product);
            received.insert(received.end(), more.begin(), more.end());
            if (!times.written && WritesColour({received.begin() + std::ptrdiff_t(seen), received.end()}, colour))
                times.written = Since(clicked);
            if (!times.coloured && ShownColour() == colour) times.coloured = Since(clicked);
            return times.written && times.coloured;
        },
        kHungBound);

    // Then another tab: its page in sight.
    const std::optional<ProbeControl> tab = InSight(Probe(), "key_Op_tab");
    // Without the Keys tab in sight, tabShown stays empty.
    if (!tab) return times;
    driver_->Click(tab->CenterX(), tab->CenterY());
    const Clock::time_point tabClicked = Clock::now();
    if (Poll([&] { return InSight(Probe(), "KeySetControlItem").has_value(); }, kHungBound))
        times.tabShown = Since(tabClicked);
    return times;
}

bool PageClicksSession::WaitForRequest(const std::string& product, uint8_t command,
                                       std::vector<std::vector<uint8_t>>& received, milliseconds timeout) {
    return Poll(
        [&] {
            const auto more = Take(product);
            received.insert(received.end(), more.begin(), more.end());
            // Searches everything in `received`, so a request appended before this call also
            // counts.
            return std::any_of(received.begin(), received.end(), [&](const auto& r) { return r[3] == command; });
        },
        timeout);
}

void PageClicksSession::ExpectNothingSaid() {
    EXPECT_FALSE(FindProbeControl(*driver_, "msg_root").has_value())
        << "a message was shown: "
        << (FindProbeControl(*driver_, "MessageText") ? FindProbeControl(*driver_, "MessageText")->text : "");
}

}  // namespace tavrik::test
