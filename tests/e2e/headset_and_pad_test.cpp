// End to end with a headset and a mouse pad: both get their pages in the
// real Tavrik, a lighting mode picked on the headset's page reaches the
// emulated headset as its light block and as the LED frames the program
// streams to it, an equaliser preset and the virtual 7.1 switch reach its
// audio chip, and the pad's page fills its own mode list. The Sound tab shows
// the equaliser its chip plays, from its first show on.

#include "tests/e2e/tavrik_session.h"
#include "tests/e2e/emulator_record.h"

#include <json/json.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kModeCombo = "light_combo_modeSelect";

// The values the installed light-name lists give the mode called `name`.
std::set<int> ModeValuesNamed(const std::string& name) {
    std::set<int> values;
    std::ifstream in(std::filesystem::path(ProgramFolder()) / "DefaultData" / "default_light.json");
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors)) return values;
    for (const Json::Value& list : root["DefaultLightName"])
        for (const Json::Value& entry : list)
            if (entry["LightName"].asString() == name) values.insert(entry["value"].asInt());
    return values;
}

// The last LED frame the headset took: "leds frames N errors E RRGGBB ...".
struct LedFrame {
    int frames = -1;
    std::vector<std::string> leds;

    bool Uniform() const {
        return leds.size() == 13 && std::all_of(leds.begin(), leds.end(), [&](const auto& l) { return l == leds[0]; });
    }
};

// The headset page's equaliser state as its trace last said it ("" before).
std::string LastEqState(const std::string& log) {
    const std::string mark = "device HD: equaliser state: ";
    const size_t at = log.rfind(mark);
    if (at == std::string::npos) return "";
    const size_t from = at + mark.size();
    return log.substr(from, log.find('\n', from) - from);
}

class HeadsetAndPadTest : public TavrikSession {
protected:
    LedFrame HeadsetLeds() {
        LedFrame frame;
        const std::vector<std::string> answer = EmulatorCommand("peek headset leds", "leds frames");
        if (answer.empty()) return frame;
        std::istringstream words(answer.back());
        std::string word, errors;
        int errorCount = 0;
        if (!(words >> word >> word >> frame.frames >> errors >> errorCount)) return LedFrame{};
        for (std::string led; words >> led;) frame.leds.push_back(led);
        return frame;
    }

    // Opens the mode list and picks the row showing `text`; the pick counts
    // once the combo shows it.
    ::testing::AssertionResult PickMode(const std::string& text) {
        if (ChooseFromList(kModeCombo, text)) return ::testing::AssertionSuccess();
        const auto combo = FindProbeControl(*driver_, kModeCombo);
        const auto stillOpen = FindProbeControl(*driver_, std::string(kModeCombo) + "/0");
        return ::testing::AssertionFailure() << "the pick of \"" << text << "\" did not reach the combo: it shows \""
                                             << (combo ? combo->text : std::string("(no combo)")) << "\", the list is "
                                             << (stillOpen ? "still open" : "closed");
    }

    // The chip property's value as the emulator's audio chip holds it.
    std::optional<int> ChipValue(const std::string& property) {
        const std::vector<std::string> answer = EmulatorCommand("chip headset get " + property, "ok");
        const std::string prefix = "ok " + property + " ";
        if (answer.empty() || answer.back().rfind(prefix, 0) != 0) return std::nullopt;
        return std::stoi(answer.back().substr(prefix.size()));
    }

    // The equaliser as the Sound tab shows it and as the chip plays it.
    struct Equaliser {
        std::vector<int> chosen;  // the preset options shown chosen
        std::array<int, 10> sliders{};
        int slidersListed = 0;
        int optionsListed = 0;
        std::optional<int> chipOn;
        std::array<int, 10> chipBands{};  // -99: the chip did not answer

        // What the chip plays: its bands while its equaliser is on, flat while off.
        std::array<int, 10> Playing() const { return chipOn == 1 ? chipBands : std::array<int, 10>{}; }
        std::string Text() const {
            std::ostringstream out;
            out << "chosen:";
            for (int n : chosen) out << " " << n;
            out << "; sliders (" << slidersListed << " listed):";
            for (int v : sliders) out << " " << v;
            out << "; chip equaliser " << (chipOn ? std::to_string(*chipOn) : "?") << ", bands:";
            for (int v : chipBands) out << " " << v;
            return out.str();
        }
    };

    Equaliser ReadEqualiser() {
        Equaliser eq;
        const std::string option = "6533_eq_option_", slider = "6533_eq_hz_slider_", chosen = "#chosen";
        for (const ProbeControl& c : Probe()) {
            if (c.name.rfind(option, 0) == 0) {
                const std::string rest = c.name.substr(option.size());
                if (rest.find('#') == std::string::npos) ++eq.optionsListed;
                if (rest.size() > chosen.size() &&
                    rest.compare(rest.size() - chosen.size(), chosen.size(), chosen) == 0)
                    eq.chosen.push_back(std::stoi(rest.substr(0, rest.size() - chosen.size())));
            } else if (c.name.rfind(slider, 0) == 0 && c.name.find('#') == std::string::npos) {
                const int k = std::stoi(c.name.substr(slider.size()));
                std::istringstream words(c.text);
                int value = 0;
                if (k >= 0 && k < 10 && words >> value) {
                    eq.sliders[size_t(k)] = value;
                    ++eq.slidersListed;
                }
            }
        }
        eq.chipOn = ChipValue("Enable_EQ_GFX");
        for (size_t k = 0; k < eq.chipBands.size(); ++k)
            eq.chipBands[k] = ChipValue("EQ_Slider" + std::to_string(k + 1)).value_or(-99);
        return eq;
    }

    // Starts Tavrik, waits for the headset's first read and opens the Sound
    // tab: the equaliser of its first show, once its options and sliders are
    // all listed.
    ::testing::AssertionResult ShowSoundTab(const std::string& log, Equaliser& eq) {
        tavrik_ = StartTavrik(log, {{"TAVRIK_HEADSET_IDS", kHeadsetIds}});
        if (!tavrik_->Started()) return ::testing::AssertionFailure() << "Tavrik did not start";
        if (!WaitForShownWindow()) return ::testing::AssertionFailure() << "no window\n" << Log(log);
        if (!WaitForDeviceRead("HD")) return ::testing::AssertionFailure() << "the headset was not read\n" << Log(log);
        if (!ShowDevicePage("hs6533_device_page") || !Click("6533_voice_Op_tab"))
            return ::testing::AssertionFailure() << "no Sound tab\n" << Log(log);
        if (!Poll(
                [&] {
                    eq = ReadEqualiser();
                    return eq.slidersListed == 10 && eq.optionsListed == 13;
                },
                30s))
            return ::testing::AssertionFailure() << "the tab does not list its equaliser: " << eq.Text();
        return ::testing::AssertionSuccess();
    }

    // Ends Tavrik and waits for its window to go.
    void StopTavrik() {
        tavrik_->Stop();
        tavrik_.reset();
        ASSERT_TRUE(Poll([&] { return FindMainWindow() == 0; }, 30s));
    }

    // The main window's device entries, left to right.
    std::vector<ProbeControl> DeviceEntries() {
        std::vector<ProbeControl> entries;
        if (const Window main = FindMainWindow())
            for (const ProbeControl& c : ReadUiProbe(*driver_, main))
                if (c.name == "device_select" && c.right > c.left) entries.push_back(c);
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
        return entries;
    }
};

TEST_F(HeadsetAndPadTest, BothPagesShowAndTheHeadsetTakesLightingEqualiserAndSurround) {
    const std::set<int> staticValues = ModeValuesNamed("lamp_mode_static");
    ASSERT_FALSE(staticValues.empty());
    StartEmulator({"headset", "mousepad"});
    tavrik_ = StartTavrik("tavrik.log", {{"TAVRIK_HEADSET_IDS", kHeadsetIds}});
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");

    // 1. Both devices are listed; the headset's page comes first.
    ASSERT_TRUE(Poll([&] { return DeviceEntries().size() == 2; }, 60s)) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl("hs6533_device_page")) << Log("tavrik.log");
    // Its first read writes the profile's block: the record starts after it.
    // Each device's arrival raises the window, which closes an open list: the
    // pad is read (and so arrived) before a list is opened.
    for (const char* device : {"HD", "MousePad"}) ASSERT_TRUE(WaitForDeviceRead(device)) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl(kModeCombo, [](const ProbeControl& c) { return !c.text.empty(); })) << Log("tavrik.log");

    // 2. "Static": begin, the headset's 21-byte block of profile 0 with the
    //    mode's code, end; and the LEDs all take one colour.
    ASSERT_EQ(EmulatorCommand("clear headset"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(PickMode("Static")) << Log("tavrik.log");
    std::vector<std::vector<uint8_t>> reports;
    std::optional<size_t> block;
    ASSERT_TRUE(Poll(
        [&] {
            reports = CommandReports(EmulatorCommand("record headset"), "headset");
            block = FindBracketed(reports, 0x06);
            return block.has_value();
        },
        30s))
        << Log("tavrik.log");
    const std::vector<uint8_t>& write = reports[*block];
    EXPECT_EQ(write[4], 21);                   // length
    EXPECT_EQ(write[5] | (write[6] << 8), 0);  // offset: profile 0
    EXPECT_TRUE(staticValues.count(write[9])) << int(write[9]);
    for (size_t i = *block - 1; i <= *block + 1; ++i) EXPECT_TRUE(ChecksumValid(reports[i])) << i;

    // The frames rest once the static colour went: the last one shows it, lit.
    LedFrame frame;
    EXPECT_TRUE(Poll(
        [&] {
            frame = HeadsetLeds();
            return frame.Uniform() && frame.leds[0] != "000000";
        },
        30s))
        << "frames " << frame.frames;

    // 3. "Wave" moves colours across the LEDs.
    ASSERT_TRUE(PickMode("Wave")) << Log("tavrik.log");
    EXPECT_TRUE(Poll(
        [&] {
            frame = HeadsetLeds();
            return frame.leds.size() == 13 && !frame.Uniform();
        },
        30s))
        << "frames " << frame.frames;

    // 4. The second equaliser preset reaches the chip's ten bands.
    ASSERT_TRUE(Click("6533_voice_Op_tab"));
    ASSERT_TRUE(Click("6533_eq_option_2"));
    constexpr std::array<int, 10> kRock{7, 11, 6, -3, -11, -1, 6, 13, 6, 13};
    std::array<int, 10> bands{};
    EXPECT_TRUE(Poll(
        [&] {
            for (size_t k = 0; k < bands.size(); ++k)
                bands[k] = ChipValue("EQ_Slider" + std::to_string(k + 1)).value_or(-99);
            return bands == kRock;
        },
        30s))
        << Log("tavrik.log");
    EXPECT_EQ(ChipValue("Enable_EQ_GFX"), 1);

    // 5. The 7.1 tab's switch turns the chip's virtual surround on and off.
    ASSERT_EQ(ChipValue("VirtualSurroundEffectControl"), 0);
    ASSERT_TRUE(Click("Virtual7.1_Op_tab"));
    for (const int expected : {1, 0}) {
        ASSERT_TRUE(Click("virtual_surround_option"));
        EXPECT_TRUE(Poll([&] { return ChipValue("VirtualSurroundEffectControl") == expected; }, 30s))
            << "surround " << expected << "\n"
            << Log("tavrik.log");
    }

    // 6. The pad's page, with its own mode list filled.
    const std::vector<ProbeControl> entries = DeviceEntries();
    ASSERT_EQ(entries.size(), 2u);
    driver_->Click(entries[1].CenterX(), entries[1].CenterY());
    EXPECT_TRUE(WaitForControl("mousepad_device_page")) << Log("tavrik.log");
    EXPECT_TRUE(WaitForDeviceRead("MousePad")) << Log("tavrik.log");
    EXPECT_TRUE(WaitForControl(kModeCombo, [](const ProbeControl& c) { return !c.text.empty(); })) << Log("tavrik.log");
    Screenshot("headset_and_pad");
}

// A new profile names no preset and a fresh chip's equaliser is off: the
// Sound tab's first show chooses no preset and shows flat bands. Choosing
// Rock brings the option, the sliders and the chip to it, and so does the
// next start while the chip plays it. A chip that no longer plays it (reset
// while the program was away) is shown as playing no preset, though the
// profile still names Rock: the start tells the chip nothing.
TEST_F(HeadsetAndPadTest, TheSoundTabShowsWhatTheChipPlays) {
    constexpr std::array<int, 10> kFlat{};
    constexpr std::array<int, 10> kRock{7, 11, 6, -3, -11, -1, 6, 13, 6, 13};
    StartEmulator({"headset"});

    // 1. First show.
    Equaliser eq;
    ASSERT_TRUE(ShowSoundTab("tavrik.log", eq));
    Screenshot("sound_tab_first_show");
    EXPECT_TRUE(eq.chosen.empty()) << eq.Text();
    EXPECT_EQ(eq.sliders, kFlat) << eq.Text();
    EXPECT_EQ(eq.chipOn, 0) << eq.Text();
    EXPECT_EQ(eq.sliders, eq.Playing()) << eq.Text();

    // 2. Rock chosen: all three on it.
    ASSERT_TRUE(Click("6533_eq_option_2"));
    EXPECT_TRUE(Poll(
        [&] {
            eq = ReadEqualiser();
            return eq.chosen == std::vector<int>{2} && eq.sliders == kRock && eq.chipOn == 1 && eq.chipBands == kRock;
        },
        30s))
        << eq.Text() << "\n"
        << Log("tavrik.log");

    // 3. The next start, the chip playing Rock still.
    StopTavrik();
    ASSERT_TRUE(ShowSoundTab("second.log", eq));
    Screenshot("sound_tab_stored_preset");
    EXPECT_EQ(eq.chosen, std::vector<int>{2}) << eq.Text();
    EXPECT_EQ(eq.sliders, kRock) << eq.Text();
    EXPECT_EQ(eq.chipOn, 1) << eq.Text();
    EXPECT_EQ(eq.sliders, eq.Playing()) << eq.Text();

    // 4. A start after the chip was reset.
    StopTavrik();
    ASSERT_EQ(EmulatorCommand("chip headset set Enable_EQ_GFX 0"), std::vector<std::string>{"ok"});
    for (int k = 1; k <= 10; ++k)
        ASSERT_EQ(EmulatorCommand("chip headset set EQ_Slider" + std::to_string(k) + " 0"),
                  std::vector<std::string>{"ok"});
    ASSERT_TRUE(ShowSoundTab("third.log", eq));
    EXPECT_TRUE(eq.chosen.empty()) << eq.Text();
    EXPECT_EQ(eq.sliders, kFlat) << eq.Text();
    EXPECT_EQ(eq.chipOn, 0) << eq.Text();
    EXPECT_EQ(eq.sliders, eq.Playing()) << eq.Text();
    EXPECT_EQ(LastEqState(Log("third.log")), "no preset") << Log("third.log");
    if (HasFailure()) Screenshot("sound_tab_after_a_chip_reset");
}

}  // namespace
}  // namespace tavrik::test
