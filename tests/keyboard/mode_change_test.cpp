// A lighting mode change starts from dark. The spectrum cycle lights every
// LED; after it, each mode must show what it shows from a fresh start: an LED
// the mode does not light is off in the engine's LED vector, in the page's
// preview and in the frames the stream thread sends to the emulated keyboard.
// The reference is a page that ran nothing but the mode.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "keyboard/key_led_fill.h"
#include "keyboard/key_position_places.h"
#include "keyboard/key_position_table.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/keyboard/driven_tick_source.h"
#include "tests/keyboard/effect_test_support.h"
#include "tests/link/test_light_setting.h"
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

// One step of the mode, as the light thread runs it.
void StepMode(CCorvaneKeyboardDevice& page, uint8_t mode) {
    ASSERT_EQ(page.GetRunningMode(), mode);
    page.RunModeStep();
}

// The mode as the profile operations set it (brightness 5, speed 4, colour
// 10, 20, 30), with music style `style`: foreground red, background blue.
void EnterMode(CCorvaneKeyboardDevice& page, uint8_t mode, uint8_t colorful, uint8_t style) {
    page.SetLightSetting(tavrik::test::TestLightSetting(mode, colorful, 5, {10, 20, 30}));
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

// --- Through a whole cycle after a start from dark ---------------------------

// A mode lights the whole keyboard, or chosen keys only (key presses,
// ripples, sparkles, a running key).
enum class Reach { Whole, Chosen };

struct CycleCase {
    uint8_t mode;
    uint8_t colorful;
    uint8_t musicStyle;  // of mode 21
    Reach reach;
};

void PrintTo(const CycleCase& c, std::ostream* out) {
    *out << "mode " << int(c.mode) << (c.colorful ? " colourful" : "") << " style " << int(c.musicStyle)
         << (c.reach == Reach::Whole ? " (whole keyboard)" : " (chosen keys)");
}

// Longer than the longest cycle of any mode (192 steps of the wheel).
constexpr int kCycleSteps = 400;
constexpr int kFirstStripLed = 126;

const CycleCase kCycles[] = {
    {1, 0, 0, Reach::Whole},   {1, 1, 0, Reach::Whole},   {2, 0, 0, Reach::Whole},   {2, 1, 0, Reach::Whole},
    {3, 1, 0, Reach::Whole},   {5, 0, 0, Reach::Whole},   {5, 1, 0, Reach::Whole},   {9, 0, 0, Reach::Whole},
    {9, 1, 0, Reach::Whole},   {10, 0, 0, Reach::Whole},  {10, 1, 0, Reach::Whole},  {13, 0, 0, Reach::Whole},
    {13, 1, 0, Reach::Whole},  {14, 1, 0, Reach::Whole},  {15, 1, 0, Reach::Whole},  {17, 0, 0, Reach::Whole},
    {18, 1, 0, Reach::Whole},  {21, 0, 0, Reach::Whole},  {21, 0, 1, Reach::Whole},  {21, 0, 2, Reach::Whole},
    {21, 0, 3, Reach::Whole},  {21, 0, 4, Reach::Whole},  {21, 0, 5, Reach::Whole},  {21, 0, 6, Reach::Whole},
    {23, 1, 0, Reach::Whole},  {26, 0, 0, Reach::Whole},  {27, 0, 0, Reach::Whole},  {30, 0, 0, Reach::Whole},
    {30, 1, 0, Reach::Whole},  {4, 0, 0, Reach::Chosen},  {6, 1, 0, Reach::Chosen},  {7, 1, 0, Reach::Chosen},
    {8, 0, 0, Reach::Chosen},  {11, 1, 0, Reach::Chosen}, {12, 1, 0, Reach::Chosen}, {16, 1, 0, Reach::Chosen},
    {20, 0, 0, Reach::Chosen}, {24, 0, 0, Reach::Chosen}, {25, 0, 0, Reach::Chosen}, {29, 1, 0, Reach::Chosen},
};

// Music in every band, from silence to louder than full scale and again, so
// that every music style draws all it can (each bar height in turn).
void FeedBands(CCorvaneKeyboardDevice& page, int step) {
    std::array<int32_t, 25> levels;
    levels.fill(step % 8 * 400);
    page.SetAudioSpectrum(levels.data(), int(levels.size()));
}

void StepCycleCase(EffectPage& page, const CycleCase& c, int step) {
    if (c.mode == kMusicMode) FeedBands(page, step);
    StepMode(page, c.mode);
}

// The keys and strip LEDs of the picture.
std::vector<int> PictureLeds() {
    std::vector<int> leds;
    for (int p = 0; p < kLedCount; ++p)
        if (KeyPositionPlaces[size_t(p)].Exists()) leds.push_back(p);
    return leds;
}

// In a mode that lights the whole keyboard every key of the picture and every
// LED of the strip is lit at some step of the cycle, in the engine's vector;
// in a mode that lights chosen keys the strip stays dark.
TEST(ModeCycle, AWholeKeyboardModeLightsEveryLedOfThePicture) {
    for (const CycleCase& c : kCycles) {
        SCOPED_TRACE(::testing::PrintToString(c));
        EffectPage page;
        RunSpectrum(page);
        EnterMode(page, c.mode, c.colorful, c.musicStyle);
        std::vector<bool> lit(kLedCount, false);
        for (int s = 0; s < kCycleSteps; ++s) {
            StepCycleCase(page, c, s);
            for (int p = 0; p < kLedCount; ++p)
                if (!Dark(page.Led(p))) lit[size_t(p)] = true;
        }
        std::vector<int> wrong;
        for (int p : PictureLeds()) {
            if (c.reach == Reach::Whole && !lit[size_t(p)]) wrong.push_back(p);
            if (c.reach == Reach::Chosen && p >= kFirstStripLed && lit[size_t(p)]) wrong.push_back(p);
        }
        EXPECT_TRUE(wrong.empty()) << (c.reach == Reach::Whole ? "dark through the cycle:" : "strip LEDs lit:")
                                   << List(wrong);
    }
}

// In a one-colour whole-keyboard mode every LED of the picture shows the
// mode's colour at the mode's level, step after step; in the others an LED
// the tables miss shows what the key nearest to it shows: M1 as the key
// beside it, Ins and End as Delete, the right Win and App as the keys above
// them, the strip as the key above it.
TEST(ModeCycle, LedsTheTablesMissFollowTheKeysAroundThem) {
    const CycleCase oneColour[] = {{1, 0, 0, Reach::Whole}, {2, 0, 0, Reach::Whole}, {10, 0, 0, Reach::Whole}};
    for (const CycleCase& c : oneColour) {
        SCOPED_TRACE(::testing::PrintToString(c));
        EffectPage page;
        EnterMode(page, c.mode, c.colorful, c.musicStyle);
        for (int s = 0; s < 130; ++s) {
            StepCycleCase(page, c, s);
            const LedColor first = page.Led(KeyMatrix[2][0]);
            ASSERT_EQ(first.r, 10);
            if (c.mode == 10) break;  // a wave: only the colour is one
            for (int p : PictureLeds()) ASSERT_EQ(page.Led(p), first) << "LED " << p << " at step " << s;
        }
        for (int p : PictureLeds()) {
            const LedColor led = page.Led(p);
            EXPECT_EQ(std::vector<int>({led.r, led.g, led.b}), std::vector<int>({10, 20, 30})) << "LED " << p;
        }
    }
    const struct {
        int led, key;
    } beside[] = {{120, 21}, {124, 105}, {35, 56}, {57, 56}, {13, 12}, {125, 93}, {126, 105}, {138, 108}, {111, 95}};
    const CycleCase colourful[] = {{2, 1, 0, Reach::Whole}, {10, 1, 0, Reach::Whole}, {21, 0, 0, Reach::Whole}};
    for (const CycleCase& c : colourful) {
        SCOPED_TRACE(::testing::PrintToString(c));
        EffectPage page;
        EnterMode(page, c.mode, c.colorful, c.musicStyle);
        for (int s = 0; s < 50; ++s) {
            StepCycleCase(page, c, s);
            for (const auto& b : beside) ASSERT_EQ(page.Led(b.led), page.Led(b.key)) << "LED " << b.led;
        }
    }
}

// Tools > New, or a switch to another profile: a profile load that keeps the
// mode starts from dark as a mode change does. In Breathing no LED turns
// white (the custom colours of the new profile stay out of other modes), and
// the page shows what a page that has just entered Breathing shows.
TEST(ModeCycle, AProfileLoadInBreathingStartsFromDarkAndLeavesNoLedWhite) {
    EffectPage page;
    page.LoadProfile(1);
    ASSERT_EQ(page.GetRunningMode(), 2);
    page.Document().SetCustomLightColors(std::vector<LedColor>(kLedCount, LedColor{255, 255, 255, 255}), 0);
    page.Document().SetCustomLightGroupIndex(0);
    page.SaveProfile();
    for (int s = 0; s < 37; ++s) page.RunModeStep();

    page.LoadProfile(1);
    page.LoadCustomColors();  // as the main window does after a profile load
    EffectPage fresh;
    fresh.LoadProfile(1);
    for (int s = 0; s < kCycleSteps; ++s) {
        page.RunModeStep();
        fresh.RunModeStep();
        for (int p = 0; p < kLedCount; ++p) {
            const LedColor led = page.Led(p);
            ASSERT_FALSE(led.r == 255 && led.g == 255 && led.b == 255 && led.brightness > 0)
                << "LED " << p << " white at step " << s;
            ASSERT_EQ(led, fresh.Led(p)) << "LED " << p << " at step " << s;
        }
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
    // The page in its window, with its lighting on.
    void OpenPage(CCorvaneKeyboardDevice** out) {
        devtest::SkinWindow* window = Open(PageSkin(), 800, 300);
        auto* page = window->Find<CCorvaneKeyboardDevice>(L"page");
        ASSERT_NE(page, nullptr);
        SetUpPage(*page);
        page->SetPageXml(L"XML\\DeviceXml\\keyboarddevice.xml");
        page->InitPage();
        ASSERT_EQ(page->GetLightButtons().size(), size_t(kLedCount));
        page->SetLightingEnabled(1);
        *out = page;
    }
};

TEST_F(ModeChangePreview, KeysTheNewModeDoesNotLightShowDark) {
    const ModeCase cases[] = {{2, 0, 0, 20, true}, {13, 1, 0, 4, true}, {18, 1, 0, 4, true}, {21, 0, 0, 3, true}};
    CCorvaneKeyboardDevice* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPage(&page));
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

// The preview's key colours through a cycle: in a whole-keyboard mode every
// key and strip LED of the picture shows a light at some step, and each key
// shows what the engine's vector holds for it.
TEST_F(ModeChangePreview, AWholeKeyboardModeLightsEveryKeyOfThePreview) {
    const CycleCase cases[] = {{2, 0, 0, Reach::Whole}, {10, 1, 0, Reach::Whole}, {21, 0, 0, Reach::Whole}};
    CCorvaneKeyboardDevice* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPage(&page));
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        RunSpectrum(*page);
        page->SendLedFrame();
        EnterMode(*page, c.mode, c.colorful, c.musicStyle);
        std::vector<bool> lit(kLedCount, false);
        for (int s = 0; s < 200; ++s) {
            if (c.mode == kMusicMode) FeedBands(*page, s);
            StepMode(*page, c.mode);
            page->SendLedFrame();
            for (int p : PictureLeds()) {
                const CDeviceKeyButtonUI* button = page->GetLightButtons()[size_t(p)];
                const LedColor led = page->Leds().GetLed(p);
                ASSERT_EQ(button->GetLightColor(), KeyButtonColorWord(led)) << "key " << p << " at step " << s;
                ASSERT_EQ(button->GetLightLevel(), led.brightness) << "key " << p << " at step " << s;
                if (button->GetLightLevel() != 0 && button->GetLightColor() != 0) lit[size_t(p)] = true;
            }
        }
        std::vector<int> dark;
        for (int p : PictureLeds())
            if (!lit[size_t(p)]) dark.push_back(p);
        EXPECT_TRUE(dark.empty()) << "keys of the preview dark through the cycle:" << List(dark);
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
        ASSERT_EQ(ReadTablesThroughWorker(kb.page), 1);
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
        // The emulated keyboard has one LED for the strip and the positions
        // without a key: the frame holds the last of them.
        std::map<size_t, int> sharing;
        for (size_t i = 0; i < kKeyPositionCount; ++i) ++sharing[map[i]];
        int dark = 0;
        std::vector<int> kept;
        for (size_t i = 0; i < kKeyPositionCount; ++i) {
            const size_t j = map[i];
            if (j == kNoKeyPosition || 3 * j + 2 >= frame.size() || sharing[j] > 1 || !Dark(expected[i])) continue;
            ++dark;
            if ((frame[3 * j] | frame[3 * j + 1] | frame[3 * j + 2]) != 0) kept.push_back(int(i));
        }
        EXPECT_GT(dark, 0) << "the style lights every streamed key";
        EXPECT_TRUE(kept.empty()) << "keys the style does not light streamed with a colour:" << List(kept);
        // The keys beside the key matrix go out as the keys next to them: M1
        // as the key right of it, Ins as Delete under it.
        const auto streamed = [&](size_t position) {
            const size_t j = map[position];
            return std::vector<uint8_t>(frame.begin() + std::ptrdiff_t(3 * j),
                                        frame.begin() + std::ptrdiff_t(3 * j + 3));
        };
        EXPECT_EQ(streamed(120), streamed(21)) << "M1";
        EXPECT_EQ(streamed(35), streamed(56)) << "Ins";
        if (style == 0) {
            EXPECT_FALSE(Dark(expected[120])) << "M1 dark in the music mode";
        }
    }
}

}  // namespace
