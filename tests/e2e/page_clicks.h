#pragma once

// What the end-to-end tests of a window that must not wait for a silent
// device share: the emulator's record and commands, the lighting page's
// colour swatches and fields, and the user's clicks on a swatch and then on
// the Keys tab, each timed from the click to the window showing what it did.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/tavrik_session.h"

namespace tavrik::test {

using Rgb = std::array<int, 3>;

std::string Text(const Rgb& c);
// The colour each swatch of the lighting page gives, as the installed skin
// paints it.
std::map<std::string, Rgb> SwatchColours();
// The commands of the reports in hex, leaving out the colour stream and the
// receiver's link queries that go on beside the program's other requests.
std::string Commands(const std::vector<std::vector<uint8_t>>& reports);
std::string Ms(std::optional<std::chrono::milliseconds> t);

// What the window showed of a swatch's click and then the Keys tab's, after
// each click.
struct ClickTimes {
    std::string swatch;
    Rgb colour{};
    std::optional<std::chrono::milliseconds> written;   // the block with its colour on the device
    std::optional<std::chrono::milliseconds> coloured;  // the colour in the page's fields
    std::optional<std::chrono::milliseconds> tabShown;  // the Keys tab's page in sight
    // Within `bound` each.
    bool Within(std::chrono::milliseconds bound) const;
    std::string Describe() const;
};

class PageClicksSession : public TavrikSession {
protected:
    // The reports the product received since the last look.
    std::vector<std::vector<uint8_t>> Take(const std::string& product);
    void Command(const std::string& line);
    // A control the window shows with room.
    static std::optional<ProbeControl> InSight(const std::vector<ProbeControl>& controls, const std::string& name);
    // The colour the page's colour fields show.
    std::optional<Rgb> ShownColour();
    // Whether one of the reports writes a lighting block that carries the
    // colour: the block's colour bytes 6..8, in a write from its start.
    static bool WritesColour(const std::vector<std::vector<uint8_t>>& reports, const Rgb& colour);
    // The page on its lighting tab, as the user leaves it.
    void ShowLightingTab();
    // A swatch in sight whose colour the page does not show yet, so that its
    // effect is told from what was there; "" when there is none.
    std::string SwatchToClick(const std::map<std::string, Rgb>& swatches);
    // Clicks the swatch, then the Keys tab, as `product` (the device of the
    // page shown) records its reports into `received`; waits for each up to
    // a bound that only ends a run whose window never shows it.
    ClickTimes ClickSwatchThenTab(const std::string& product, const std::string& swatch, const Rgb& colour,
                                  std::vector<std::vector<uint8_t>>& received);
    // Waits until `product` received a request of `command`, keeping what it
    // received into `received`.
    bool WaitForRequest(const std::string& product, uint8_t command, std::vector<std::vector<uint8_t>>& received,
                        std::chrono::milliseconds timeout);
    // No message is shown.
    void ExpectNothingSaid();
};

// How soon the window is to show what a click did while a device leaves a
// request unanswered. Waiting out the device instead takes two read
// time-outs of 5 s, which the scaled bound still tells apart.
inline constexpr std::chrono::milliseconds kShownWithin{500};

}  // namespace tavrik::test
