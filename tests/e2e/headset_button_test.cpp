// End to end: the headset's own lighting button. Pressed on the emulated
// headset (a new mode, brightness and colour in its active block, then its
// "settings changed" event), the real program's headset page shows what the
// headset now holds, and a swatch clicked afterwards writes the headset's
// mode and brightness in the swatch's colour, not the page's earlier
// lighting over the headset's choice.

#include "tests/e2e/page_clicks.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kModeCombo = "light_combo_modeSelect";
// The headset's choice: the light-mode code of Static in the shipped lists.
constexpr int kStaticCode = 4;
constexpr int kChosenBrightness = 1;
constexpr int kChosenSpeedCode = 3;
constexpr Rgb kChosenColour{10, 200, 30};

// The block of profile 0 as the headset holds it.
struct HeadsetBlock {
    int mode = -1, brightness = -1, speedCode = -1;
    Rgb colour{-1, -1, -1};
    std::string text;
};

class HeadsetButtonTest : public PageClicksSession {
protected:
    HeadsetBlock Block() {
        HeadsetBlock block;
        const std::vector<std::string> answer = EmulatorCommand("peek headset block 0", "block");
        if (answer.empty()) return block;
        block.text = answer.back();
        // "block P active A mode M brightness B speedcode S colorful C rgb R G B bytes ..."
        std::istringstream words(block.text);
        std::string word;
        int profile = 0, active = 0, colourful = 0, mode = 0, brightness = 0, speedCode = 0;
        Rgb colour{};
        if (words >> word >> profile >> word >> active >> word >> mode >> word >> brightness >> word >> speedCode >>
            word >> colourful >> word >> colour[0] >> colour[1] >> colour[2]) {
            block.mode = mode;
            block.brightness = brightness;
            block.speedCode = speedCode;
            block.colour = colour;
        }
        return block;
    }
};

TEST_F(HeadsetButtonTest, ThePageFollowsTheButtonAndASwatchKeepsTheHeadsetsChoice) {
    StartEmulator({"headset"});
    tavrik_ = StartTavrik("tavrik.log", {{"TAVRIK_HEADSET_IDS", kHeadsetIds}});
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("HD")) << Log("tavrik.log");
    ASSERT_NO_FATAL_FAILURE(ShowLightingTab());
    // The profile's lighting, Wave, on the page.
    ASSERT_TRUE(WaitForControl(kModeCombo, [](const ProbeControl& c) { return c.text == "Wave"; }))
        << Log("tavrik.log");
    HeadsetBlock block;
    Take("headset");

    // The button: Static at brightness 1 in a colour of the headset's own.
    char colour[16];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", kChosenColour[0], kChosenColour[1], kChosenColour[2]);
    Command(std::string("poke headset params 6 ") + colour);
    Command("light headset " + std::to_string(kStaticCode) + " " + std::to_string(kChosenBrightness) + " " +
            std::to_string(kChosenSpeedCode));
    const bool followed =
        WaitForControl(kModeCombo, [](const ProbeControl& c) { return c.text == "Static"; }).has_value();
    if (!followed) Screenshot("headset_button_not_followed");
    ASSERT_TRUE(followed) << "the page did not follow the headset's button\n" << Log("tavrik.log");
    std::optional<Rgb> shown;
    EXPECT_TRUE(Poll(
        [&] {
            shown = ShownColour();
            return shown == kChosenColour;
        },
        30s))
        << "the page shows " << (shown ? Text(*shown) : "no colour");
    // Reading the headset's change writes nothing back to it.
    for (const std::vector<uint8_t>& r : Take("headset")) EXPECT_NE(r[3], 0x06) << "a block write followed the read";

    // A swatch: the headset keeps its mode, brightness and speed in the
    // swatch's colour.
    const std::map<std::string, Rgb> swatches = SwatchColours();
    const std::string swatch = SwatchToClick(swatches);
    ASSERT_FALSE(swatch.empty()) << "no swatch in sight";
    ASSERT_TRUE(Click(swatch));
    EXPECT_TRUE(Poll(
        [&] {
            block = Block();
            return block.colour == swatches.at(swatch);
        },
        30s))
        << block.text << "\n"
        << Log("tavrik.log");
    EXPECT_EQ(block.mode, kStaticCode) << block.text;
    EXPECT_EQ(block.brightness, kChosenBrightness) << block.text;
    EXPECT_EQ(block.speedCode, kChosenSpeedCode) << block.text;
    EXPECT_TRUE(WaitForControl(kModeCombo, [](const ProbeControl& c) { return c.text == "Static"; }));
    if (HasFailure()) Screenshot("headset_button");
}

}  // namespace
}  // namespace tavrik::test
