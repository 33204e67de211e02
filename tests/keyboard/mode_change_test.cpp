// A lighting mode change starts from dark. The spectrum cycle lights every
// LED; after it, each mode must show what it shows from a fresh start: an LED
// the mode does not light is off in the engine's LED vector, in the page's
// preview and in the frames the stream thread sends to the emulated keyboard.
// The reference is a page that ran nothing but the mode.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "keyboard/key_position_table.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/keyboard/driven_tick_source.h"
#include "tests/keyboard/effect_test_support.h"
#include "tests/shell/device_ui_fixture.h"
#include "tools/devsim/keyboard_model.h"

namespace {

using namespace kbtest;

constexpr int kLedCount = 170;
constexpr uint8_t kSpectrumMode = 3;
constexpr uint8_t kMusicMode = 21;
constexpr int kSpectrumSteps = 40;

bool Dark(const LedColor& c) { return c.brightness == 0 || (c.r == 0 && c.g == 0 && c.b == 0); }

struct ModeCase {
    uint8_t mode;
    uint8_t colorful;
    uint8_t musicStyle;  // of mode 21
    int steps;
    // The mode's steps reach only some LEDs: the case has LEDs to look at.
    bool partial;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << "mode " << int(c.mode) << (c.colorful ? " colourful" : "") << " style " << int(c.musicStyle) << ", "
         << c.steps << " steps";
}

// A playlist step of kind 3 draws nothing: the playlist modes start from dark too.
std::vector<LedEffectStep> SilentPlaylist() {
    LedEffectStep step;
    step.setting.mode = 3;
    step.setting.brightness = 4;
    step.setting.speed = 4;
    step.time = 100000;
    return {step};
}

// One step of the mode, as the light thread dispatches it.
void StepMode(CCorvaneKeyboardDevice& page, uint8_t mode) {
    using K = CCorvaneKeyboardDevice;
    static const std::map<uint8_t, std::function<int(K&)>> steps = {
        {1, &K::StepStatic},          {2, &K::StepBreathing},       {3, &K::StepSpectrum},
        {4, &K::StepReactiveKeys},    {5, &K::StepRandomBreathing}, {6, &K::StepReactiveRipple},
        {7, &K::StepStarlight},       {8, &K::StepKeyPressFade},    {9, &K::StepColumnSpectrum},
        {10, &K::StepColumnWave},     {11, &K::StepPairSequence},   {12, &K::StepRippleFromCentre},
        {13, &K::StepSequenceFlow},   {14, &K::StepRowWave},        {15, &K::StepKeyColorCycle},
        {16, &K::StepRippleFromLeft}, {17, &K::StepFxColor},        {18, &K::StepRings},
        {20, &K::StepLightsOff},      {21, &K::StepMusic},          {23, &K::StepFlash},
        {24, &K::StepSweep},          {25, &K::StepKeyPressFade},   {26, &K::StepBreathingPalette},
        {27, &K::StepFlashPalette},   {29, &K::StepRunningKeys},    {30, &K::StepPhasedBreathing},
    };
    const auto found = steps.find(mode);
    if (found != steps.end()) {
        found->second(page);
        return;
    }
    page.RunEffectPlaylist();  // 0, 28 and above 30
}

// The mode as the profile operations set it (brightness 5, speed 4, colour
// 10, 20, 30), with music style `style`: foreground red, background blue.
void EnterMode(CCorvaneKeyboardDevice& page, uint8_t mode, uint8_t colorful, uint8_t style) {
    LightSetting s;
    s.mode = mode;
    s.brightness = 5;
    s.speed = 4;
    s.direction = 1;
    s.colorful = colorful;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    page.SetLightSetting(s);
    AudioLightSetting audio;
    audio.mode = style;
    audio.fgRed = 200;
    audio.bkBlue = 40;
    page.SetAudioLightInfo(audio);
    page.ApplyLightProfile();
    ASSERT_EQ(page.GetRunningMode(), mode);
}

// The same on a page that plays the silent playlist.
void EnterMode(EffectPage& page, uint8_t mode, uint8_t colorful, uint8_t style) {
    EnterMode(static_cast<CCorvaneKeyboardDevice&>(page), mode, colorful, style);
    page.SetPlaylist(SilentPlaylist());
}

std::vector<LedColor> LedsOf(CCorvaneKeyboardDevice& page) {
    std::vector<LedColor> leds;
    for (int i = 0; i < kLedCount; ++i) leds.push_back(page.Leds().GetLed(i));
    return leds;
}

// What the mode shows after `steps` steps on a page that ran nothing else.
std::vector<LedColor> FreshRun(const ModeCase& c) {
    EffectPage fresh;
    EnterMode(fresh, c.mode, c.colorful, c.musicStyle);
    for (int s = 0; s < c.steps; ++s) StepMode(fresh, c.mode);
    return LedsOf(fresh);
}

// The spectrum cycle run for a while: every LED lit in its hue.
void RunSpectrum(CCorvaneKeyboardDevice& page) {
    EnterMode(page, kSpectrumMode, 1, 0);
    for (int s = 0; s < kSpectrumSteps; ++s) StepMode(page, kSpectrumMode);
    for (int i = 0; i < kLedCount; ++i)
        ASSERT_FALSE(Dark(page.Leds().GetLed(i))) << "spectrum left LED " << i << " dark";
}

std::string List(const std::vector<int>& leds) {
    std::string text;
    for (int i : leds) text += " " + std::to_string(i);
    return text;
}

int DarkCount(const std::vector<LedColor>& leds) {
    int n = 0;
    for (const LedColor& c : leds) n += Dark(c) ? 1 : 0;
    return n;
}

const ModeCase kModes[] = {
    {0, 0, 0, 5, true},   {1, 0, 0, 1, false},  {1, 1, 0, 1, true},   {2, 0, 0, 20, true},   {2, 1, 0, 20, true},
    {4, 0, 0, 3, false},  {5, 1, 0, 10, true},  {6, 1, 0, 3, false},  {7, 1, 0, 6, false},   {8, 0, 0, 3, false},
    {9, 1, 0, 4, true},   {10, 0, 0, 4, true},  {10, 1, 0, 4, true},  {11, 1, 0, 12, false}, {12, 1, 0, 12, false},
    {13, 1, 0, 4, true},  {13, 0, 0, 4, true},  {14, 1, 0, 4, true},  {15, 1, 0, 4, false},  {16, 1, 0, 12, true},
    {17, 0, 0, 1, false}, {18, 1, 0, 4, true},  {20, 0, 0, 1, false}, {21, 0, 0, 3, true},   {21, 1, 1, 3, true},
    {21, 0, 2, 3, false}, {21, 0, 3, 3, true},  {21, 0, 4, 3, true},  {21, 0, 5, 3, true},   {21, 0, 6, 3, true},
    {23, 1, 0, 3, false}, {24, 0, 0, 6, false}, {25, 0, 0, 3, false}, {26, 0, 0, 5, false},  {27, 0, 0, 3, false},
    {28, 0, 0, 5, true},  {29, 1, 0, 8, true},  {30, 1, 0, 8, true},
};

// (a) The engine's LED vector after the change.
TEST(ModeChange, EveryLedTheNewModeDoesNotLightIsDarkInTheLedVector) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const std::vector<LedColor> expected = FreshRun(c);
        if (c.partial) {
            EXPECT_GT(DarkCount(expected), 0) << "the mode lights every LED";
        }

        EffectPage page;
        RunSpectrum(page);
        EnterMode(page, c.mode, c.colorful, c.musicStyle);
        for (int s = 0; s < c.steps; ++s) StepMode(page, c.mode);
        std::vector<int> kept;
        std::vector<int> differ;
        for (int i = 0; i < kLedCount; ++i) {
            const LedColor led = page.Led(i);
            if (Dark(expected[size_t(i)]) && !Dark(led)) kept.push_back(i);
            if (!Dark(expected[size_t(i)]) && !(led == expected[size_t(i)])) differ.push_back(i);
        }
        EXPECT_TRUE(kept.empty()) << "LEDs the mode does not light kept a colour:" << List(kept);
        EXPECT_TRUE(differ.empty()) << "LEDs the mode lights differ from a fresh start:" << List(differ);
    }
}

// (b) The preview: a page with one light button per LED.
class ModeChangePreview : public devtest::DeviceUiTest {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        RegisterCorvaneKeyboardDevice();
    }
    static std::string PageSkin() {
        std::string xml = R"(<Window size="800,300"><VerticalLayout><CorvaneKeyboardDevice name="page">)"
                          R"(<Container name="keyboard_device_key_light_0">)";
        for (int p = 0; p < kLedCount; ++p) xml += R"(<DeviceKeyButton name="light_)" + std::to_string(p) + R"("/>)";
        return xml + "</Container></CorvaneKeyboardDevice></VerticalLayout></Window>";
    }
};

TEST_F(ModeChangePreview, KeysTheNewModeDoesNotLightShowDark) {
    const ModeCase cases[] = {{2, 0, 0, 20, true}, {13, 1, 0, 4, true}, {18, 1, 0, 4, true}, {21, 0, 0, 3, true}};
    devtest::SkinWindow* window = Open(PageSkin(), 800, 300);
    auto* page = window->Find<CCorvaneKeyboardDevice>(L"page");
    ASSERT_NE(page, nullptr);
    SetUpPage(*page);
    page->SetPageXml(L"XML\\DeviceXml\\keyboarddevice.xml");
    page->InitPage();
    ASSERT_EQ(page->GetLightButtons().size(), size_t(kLedCount));
    page->SetLightingEnabled(1);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const std::vector<LedColor> expected = FreshRun(c);
        RunSpectrum(*page);
        page->SendLedFrame();
        EnterMode(*page, c.mode, c.colorful, c.musicStyle);
        for (int s = 0; s < c.steps; ++s) StepMode(*page, c.mode);
        page->SendLedFrame();
        std::vector<int> kept;
        std::vector<int> differ;
        for (int p = 0; p < kLedCount; ++p) {
            const CDeviceKeyButtonUI* button = page->GetLightButtons()[size_t(p)];
            const LedColor& want = expected[size_t(p)];
            if (Dark(want) && button->GetLightLevel() != 0 && button->GetLightColor() != 0) kept.push_back(p);
            if (!Dark(want) &&
                (button->GetLightColor() != KeyButtonColorWord(want) || button->GetLightLevel() != want.brightness))
                differ.push_back(p);
        }
        EXPECT_TRUE(kept.empty()) << "keys the mode does not light show a colour:" << List(kept);
        EXPECT_TRUE(differ.empty()) << "keys the mode lights differ from a fresh start:" << List(differ);
    }
}

// (c) The frames the stream thread sends in the music mode, right after the
// spectrum cycle, as the emulated keyboard holds them.
TEST(ModeChangeStream, MusicFramesCarryNothingOfTheModeBefore) {
    const uint8_t styles[] = {0, 3, 5};
    for (uint8_t style : styles) {
        SCOPED_TRACE("music style " + std::to_string(style));
        const std::vector<LedColor> expected = FreshRun({kMusicMode, 0, style, 3, true});
        DrivenTickSource light;
        DrivenTickSource stream;
        ConnectedKeyboard kb{ProductKind::KeyboardCable};
        ASSERT_EQ(kb.page.ReadDeviceTables(), 1);
        kb.page.SetTickSources(&light, &stream);
        EnterMode(kb.page, kSpectrumMode, 1, style);
        kb.page.StartLightThreads();
        light.RunPasses(1, 40);
        for (int i = 0; i < kLedCount; ++i) ASSERT_FALSE(Dark(kb.page.Leds().GetLed(i))) << i;

        EnterMode(kb.page, kMusicMode, 0, style);
        light.RunPasses(6, 2);
        const size_t sent = kb.device.Requests(CMD_STREAM_COLORS).size();
        stream.RunPasses(1, 20);
        ASSERT_GT(kb.device.Requests(CMD_STREAM_COLORS).size(), sent) << "no frame was streamed";
        kb.page.StopLightThreads();

        std::vector<uint8_t> frame;
        {
            auto lock = kb.device.Lock();
            frame = tavrik::devsim::ViewLiveFrame(kb.device.Memory());
        }
        const auto& map = kb.page.GetPositionMaps().ledIndex;
        int dark = 0;
        std::vector<int> kept;
        for (size_t i = 0; i < kKeyPositionCount; ++i) {
            const size_t j = map[i];
            if (j == kNoKeyPosition || 3 * j + 2 >= frame.size() || !Dark(expected[i])) continue;
            ++dark;
            if ((frame[3 * j] | frame[3 * j + 1] | frame[3 * j + 2]) != 0) kept.push_back(int(i));
        }
        EXPECT_GT(dark, 0) << "the style lights every streamed key";
        EXPECT_TRUE(kept.empty()) << "keys the style does not light streamed with a colour:" << List(kept);
    }
}

}  // namespace
