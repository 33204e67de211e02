/*
 * Tests LedState, which keeps one packed colour word per LED and renders lighting effects into it.
 * Each effect step reads a LightSetting together with the state's own counters: m_effectStep is
 * the position in a curve or wheel, m_effectAuxA a hue or palette index, m_flashOn and m_flashTick
 * the flash phase, and m_keyLevel and m_ring the per-key fade. The tests write these members
 * directly before a step, so each case starts from a chosen point, then check the counters and
 * every LED. A generation number and a one-shot watch report only writes that change some LED.
 */
#include "link/led_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/effect_tables.h"

namespace {

// Fields not passed stay zero from the value-initialised LightSetting, mode included. The default
// user colour 10, 20, 30 is easy to tell apart from a wheel or palette colour in the expectations.
LightSetting Setting(uint8_t brightness, uint8_t speed, uint8_t direction, uint8_t colourful, uint8_t r = 10,
                     uint8_t g = 20, uint8_t b = 30) {
    LightSetting s{};
    s.brightness = brightness;
    s.speed = speed;
    s.direction = direction;
    s.colorful = colourful;
    s.red = r;
    s.green = g;
    s.blue = b;
    return s;
}

// Expectations are built in r, g, b, level order and compared through PackLedColor, because
// GetLedColor returns the packed word.
LedColor Led(uint8_t r, uint8_t g, uint8_t b, uint8_t level) { return {r, g, b, level}; }

// Checks every LED up to GetLedCount, so the fixture's count of five sets how many are compared; a
// failure names the LED.
void ExpectAllLeds(const LedState& state, LedColor expected) {
    for (int i = 0; i < state.GetLedCount(); ++i) {
        EXPECT_EQ(state.GetLedColor(i), PackLedColor(expected)) << "LED " << i;
    }
}

// Counting up, reaching the limit gives 0 (127 + 1 with limit 128), and a value already past the
// limit also gives 0. Counting down from 0 gives limit minus step (192 - 16 = 176), and 200
// counting down with limit 128 gives 127.
TEST(StepCounter, CountsUpAndDownThroughItsLimit) {
    const struct {
        uint8_t direction, limit, value, step, expected;
    } cases[] = {
        {1, 128, 5, 1, 6},   {1, 128, 127, 1, 0},  {1, 192, 190, 1, 191},
        {1, 192, 191, 1, 0}, {1, 4, 3, 1, 0},      {1, 192, 250, 16, 0},  // already beyond the limit
        {0, 128, 5, 1, 4},   {0, 128, 1, 1, 0},    {0, 128, 0, 1, 127},
        {0, 4, 0, 1, 3},     {0, 192, 0, 16, 176}, {0, 128, 200, 1, 127},  // a counter left high by another mode
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LedState::StepCounter(c.direction, c.limit, c.value, c.step), c.expected)
            << int(c.direction) << " " << int(c.limit) << " " << int(c.value) << " " << int(c.step);
    }
}

// SetUp gives every test five dark LEDs, so step functions return 5 and ExpectAllLeds checks five
// words.
class LedStateTest : public ::testing::Test {
protected:
    void SetUp() override { state.SetLedCount(5); }
    LedState state;
};

// The packed word puts brightness in the top byte and red in the low byte: 0x11223344 reads back
// as r 0x44 and brightness 0x11. Writes to an index outside the vector are dropped, and reads
// there give 0.
TEST_F(LedStateTest, AccessorsIgnoreIndexesOutsideTheVector) {
    state.SetLedColor(2, 0x11223344);
    EXPECT_EQ(state.GetLedColor(2), 0x11223344u);
    state.SetLedColor(-1, 0xFFFFFFFF);
    state.SetLedColor(5, 0xFFFFFFFF);
    EXPECT_EQ(state.GetLedColor(-1), 0u);
    EXPECT_EQ(state.GetLedColor(5), 0u);
    EXPECT_EQ(state.GetLed(2).r, 0x44);
    EXPECT_EQ(state.GetLed(2).brightness, 0x11);
}

// The LED count is capped at kMaxLeds, so 1000 is never stored.
TEST_F(LedStateTest, SetLedCountZeroesEvenWhenTheCountIsUnchanged) {
    state.SetLedColor(0, 0xFFFFFFFF);
    state.SetLedCount(5);
    EXPECT_EQ(state.GetLedColor(0), 0u);
    state.SetLedCount(1000);
    EXPECT_EQ(state.GetLedCount(), LedState::kMaxLeds);
}

// The default counter 0 counting down wraps to 127, where the breath curve is dark. At counter 63
// brightness 5 gives level 254 (255 * 255 >> 8). When the counter reaches 0, the hue in
// m_effectAuxA moves from 0 to 16.
TEST_F(LedStateTest, BreathingCountsDownAndAdvancesTheHueWhenTheCounterReachesZero) {
    const LightSetting s = Setting(5, 0, /*direction*/ 0, /*colourful*/ 0);
    EXPECT_EQ(state.StepBreathing(s), 5);
    EXPECT_EQ(state.m_effectStep, 127);
    ExpectAllLeds(state, Led(10, 20, 30, 0));  // breath curve 127 is dark
    state.m_effectStep = 64;
    state.StepBreathing(s);
    EXPECT_EQ(state.m_effectStep, 63);
    ExpectAllLeds(state, Led(10, 20, 30, 254));  // 255 * 255 >> 8
    state.m_effectStep = 1;
    state.StepBreathing(s);
    EXPECT_EQ(state.m_effectStep, 0);
    EXPECT_EQ(state.m_effectAuxA, 16);
}

// Each case sets counter and hue, takes one step, and checks both counters and all five LEDs.
// Every step returns the LED count. Brightness 1 to 5 gives 51, 102, 153, 201 and 255, and larger
// values are clamped (77 breathes at 254).
TEST_F(LedStateTest, StepsTable) {
    enum Step { Breathing, Palette, Spectrum };
    const struct {
        const char* what;
        Step step;
        LightSetting setting;
        uint8_t counter, hue;            // before
        uint8_t counterAfter, hueAfter;  // after
        LedColor led;
    } cases[] = {
        {"breathing down from 0 wraps to 127, hue kept", Breathing, Setting(5, 0, 0, 0), 0, 0, 127, 0,
         Led(10, 20, 30, 0)},
        {"breathing at the peak, wheel colour", Breathing, Setting(4, 0, 0, 1), 65, 32, 64, 32, Led(248, 255, 0, 200)},
        {"breathing up to 0 moves the hue to 192", Breathing, Setting(5, 0, 1, 1), 127, 176, 0, 192, Led(255, 1, 0, 0)},
        {"breathing hue past 192 restarts at 0", Breathing, Setting(5, 0, 0, 1), 1, 192, 0, 0, Led(255, 1, 0, 0)},
        {"breathing user colour, level clamped", Breathing, Setting(77, 0, 1, 0), 62, 0, 63, 0, Led(10, 20, 30, 254)},
        {"palette mid-curve", Palette, Setting(2, 0, 1, 0), 30, 2, 31, 2, Led(255, 255, 255, 29)},
        {"palette wraps at 4", Palette, Setting(5, 0, 0, 1), 1, 3, 0, 0, Led(0, 255, 180, 0)},
        {"spectrum down from 0 wraps to 191", Spectrum, Setting(1, 0, 0, 0), 0, 9, 191, 9, Led(255, 0, 0, 51)},
        {"spectrum up", Spectrum, Setting(3, 0, 1, 0), 100, 9, 101, 9, Led(0, 182, 255, 153)},
        {"spectrum up from 191 wraps to 0", Spectrum, Setting(3, 0, 1, 0), 191, 9, 0, 9, Led(255, 1, 0, 153)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before every case so no case inherits the counters of the one before it.
        state.m_effectStep = c.counter;
        state.m_effectAuxA = c.hue;
        int count = 0;
        switch (c.step) {
            case Breathing:
                count = state.StepBreathing(c.setting);
                break;
            case Palette:
                count = state.StepBreathingPalette(c.setting);
                break;
            case Spectrum:
                count = state.StepSpectrum(c.setting);
                break;
        }
        EXPECT_EQ(count, 5);
        EXPECT_EQ(state.m_effectStep, c.counterAfter);
        EXPECT_EQ(state.m_effectAuxA, c.hueAfter);
        ExpectAllLeds(state, c.led);
    }
}

// The hue advances by 16 each time the counter wraps to 0, 128 ticks apart, and 192 goes back to
// 0. That gives the 13 hues 0, 16, ..., 192 per cycle; the 14th wrap shows 16 again.
TEST_F(LedStateTest, ColourfulBreathingShowsThirteenHuesPerCycle) {
    const LightSetting s = Setting(3, 0, /*direction*/ 1, /*colourful*/ 1);
    std::vector<int> hues;
    for (int tick = 0; tick < 128 * 14; ++tick) {
        state.StepBreathing(s);
        if (state.m_effectStep == 0) hues.push_back(state.m_effectAuxA);
    }
    const std::vector<int> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 0, 16};
    EXPECT_EQ(hues, expected);
    state.m_effectAuxA = 192;
    // Counter 63 counting up reaches the curve's peak, so brightness 3 lights at (255 * 153) >> 8.
    state.m_effectStep = 63;  // peak of the curve at the next tick
    state.StepBreathing(s);
    const RgbEntry c = ColorWheel[192];
    ExpectAllLeds(state, Led(c.r, c.g, c.b, (255 * 153) >> 8));
}

// A hue of 100 left by another mode is read as palette entry 100 % 4. Counter 10 counting up reads
// curve entry 11. Once the counter wraps, the stored index is back below 4.
TEST_F(LedStateTest, PaletteStepsStayInsideThePalette) {
    const LightSetting s = Setting(5, 0, 1, 0);
    state.m_effectAuxA = 100;  // left by another mode
    state.m_effectStep = 10;
    state.StepBreathingPalette(s);
    const RgbEntry c = PaletteColors[100 % 4];
    ExpectAllLeds(state, Led(c.r, c.g, c.b, uint8_t((BreathCurve[11] * 255) >> 8)));
    state.m_effectStep = 127;
    state.StepBreathingPalette(s);
    EXPECT_LT(state.m_effectAuxA, 4);
}

// Counter 191 counting up wraps to 0, so spectrum shows wheel entry 0. Brightness 9 is clamped to
// 255.
TEST_F(LedStateTest, StaticSpectrumAndLightsOff) {
    state.StepStatic(Setting(2, 0, 0, 0, 1, 2, 3));
    ExpectAllLeds(state, Led(1, 2, 3, 102));
    state.m_effectStep = 191;
    state.StepSpectrum(Setting(9, 0, 1, 0));  // brightness clamped to the top level
    const RgbEntry c = ColorWheel[0];
    ExpectAllLeds(state, Led(c.r, c.g, c.b, 255));
    state.StepLightsOff();
    ExpectAllLeds(state, Led(0, 0, 0, 0));
}

// With speed 4 the phase toggles only after 1400 ticks; 1399 is not enough. The start lies 0x1000
// below the 32-bit wrap, so the later ticks overflow and the elapsed time must still come out
// right. Turning on also moves m_effectStep from 0 to 16, even without the colourful flag.
TEST_F(LedStateTest, FlashTogglesOncePerPeriodOfTheSpeed) {
    const LightSetting s = Setting(5, 4, 0, 0);
    const uint32_t start = 0xFFFFF000u;  // the tick count wraps during the test
    state.m_flashTick = start;
    state.StepFlash(s, start + 1399);
    EXPECT_EQ(state.m_flashOn, 0);
    ExpectAllLeds(state, Led(0, 0, 0, 0));
    state.StepFlash(s, start + 1400);
    EXPECT_EQ(state.m_flashOn, 1);
    EXPECT_EQ(state.m_effectStep, 16);
    ExpectAllLeds(state, Led(10, 20, 30, 255));
    state.StepFlash(s, start + 2799);
    EXPECT_EQ(state.m_flashOn, 1);
    state.StepFlash(s, start + 2800);
    EXPECT_EQ(state.m_flashOn, 0);
    ExpectAllLeds(state, Led(0, 0, 0, 0));
}

// Each call is 5600 ticks after the last, enough to toggle at speed 0, and each toggle adds 16 to
// the wheel index. A sum of 192 or more gives 0: 176 gives 0, and so does 180 going dark. 250 + 16
// wraps in the byte to 10, which is below 192 and is kept. m_flashTick takes the call's tick.
TEST_F(LedStateTest, ColourfulFlashAdvancesTheWheelBySixteenAndWrapsAt192) {
    const LightSetting s = Setting(3, 0, 0, /*colourful*/ 1);
    const struct {
        uint8_t before, phaseBefore, after, phaseAfter;
    } cases[] = {{0, 0, 16, 1}, {160, 0, 176, 1}, {176, 0, 0, 1}, {170, 0, 186, 1}, {180, 1, 0, 0}, {250, 0, 10, 1}};
    uint32_t now = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.before));
        state.m_effectStep = c.before;
        state.m_flashOn = c.phaseBefore;
        now += 5600;
        state.StepFlash(s, now);
        EXPECT_EQ(state.m_effectStep, c.after);
        EXPECT_EQ(state.m_flashOn, c.phaseAfter);
        EXPECT_EQ(state.m_flashTick, now);
        const RgbEntry w = ColorWheel[c.after];
        ExpectAllLeds(state, c.phaseAfter ? Led(w.r, w.g, w.b, 153) : Led(0, 0, 0, 0));
    }
}

// Every call toggles and moves the palette index by one in four. Lit phases fall on odd calls, so
// only entries 1 and 3 are ever shown.
TEST_F(LedStateTest, FlashPaletteCyclesThroughFourColours) {
    const LightSetting s = Setting(5, 0, 0, 0);
    std::vector<int> shown;
    uint32_t now = 0;
    for (int i = 0; i < 10; ++i) {
        now += 5600;
        state.StepFlashPalette(s, now);
        if (state.m_flashOn) shown.push_back(state.m_effectStep);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 1, 3, 1}));
}

// Fades key 7 from full to 0 and records each level. The 300-step cap ends a fade that never
// reaches 0.
std::vector<int> FadeSequence(LedState& state, int mode) {
    state.m_keyLevel[7] = 255;
    std::vector<int> seq = {255};
    while (state.m_keyLevel[7] != 0 && seq.size() < 300) {
        state.FadeLedState(7, mode);
        seq.push_back(state.m_keyLevel[7]);
    }
    return seq;
}

// Mode 0 subtracts 40 from 128 up, 30 from 64, 15 from 32, 8 from 17, then 1. Other modes subtract
// 10 in the 32 band and step by 1 only from 9. Mode 21 subtracts 45 when bit 0x80 or 0x10 is set
// and 35 from 32, then 1. From 255 that takes 20, 11 and 18 steps.
TEST_F(LedStateTest, FadeFollowsTheTableOfItsMode) {
    const std::vector<int> mode0 = {255, 215, 175, 135, 95, 65, 35, 20, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const std::vector<int> mode21 = {255, 210, 165, 120, 75, 40, 5, 4, 3, 2, 1, 0};
    const std::vector<int> other = {255, 215, 175, 135, 95, 65, 35, 25, 17, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const struct {
        int mode;
        const std::vector<int>& sequence;
    } cases[] = {{0, mode0}, {21, mode21}, {1, other}, {3, other}, {20, other}, {22, other}, {255, other}};
    for (const auto& c : cases) {
        const std::vector<int> seq = FadeSequence(state, c.mode);
        EXPECT_EQ(seq, c.sequence) << "mode " << c.mode;
        EXPECT_EQ(int(seq.size()) - 1, c.mode == 21 ? 11 : c.mode == 0 ? 20 : 18) << "mode " << c.mode;
    }
    // One decay step from values that pick each rule.
    const struct {
        int mode;
        uint8_t from, to;
    } steps[] = {
        {0, 0x80, 0x80 - 40},
        {0, 0x7F, 0x7F - 30},
        {0, 0x3F, 0x3F - 15},
        {0, 0x20, 0x20 - 15},
        {0, 0x1F, 0x1F - 8},
        {0, 17, 9},
        {0, 16, 15},
        {0, 1, 0},
        {0, 0, 0},
        {5, 0x3F, 0x3F - 10},
        {5, 0x20, 0x20 - 10},
        {5, 0, 0},
        {21, 0x90, 0x90 - 45},
        {21, 0x70, 0x70 - 45},  // bit 0x10 counts with 0x80
        {21, 0x6F, 0x6F - 35},
        {21, 0x2F, 0x2F - 35},
        {21, 0x0F, 0x0E},
        {21, 0, 0},
    };
    for (const auto& c : steps) {
        state.m_keyLevel[4] = c.from;
        state.FadeLedState(4, c.mode);
        EXPECT_EQ(state.m_keyLevel[4], c.to) << "mode " << c.mode << " from " << int(c.from);
    }
}

// In mode 21, levels 16 to 0x20 carry bit 0x10 and so lose 45; the result stays at 0 rather than
// wrapping to a bright byte. Indexes outside the LEDs are ignored.
TEST_F(LedStateTest, FadeNeverWrapsBackToBright) {
    const struct {
        uint8_t from;
        int mode;
    } cases[] = {{16, 21}, {17, 21}, {31, 21}, {0x20, 21}};
    for (const auto& c : cases) {
        state.m_keyLevel[3] = c.from;
        state.FadeLedState(3, c.mode);
        EXPECT_LT(state.m_keyLevel[3], c.from) << int(c.from);
    }
    state.m_keyLevel[3] = 16;
    state.FadeLedState(3, 21);
    EXPECT_EQ(state.m_keyLevel[3], 0);
    state.FadeLedState(-1, 0);
    state.FadeLedState(LedState::kMaxLeds, 0);  // outside: nothing happens
}

// The ring has 23 places: turning forward moves place 22 into 0, and turning back reverses that.
// RotateWaveRing turns only its first n places, caps n at the ring size, and leaves a ring of one
// place still. Ignition sets key level 255 for lit places 0 to 8, and ClearFadeState zeroes both
// the levels and the ring.
TEST_F(LedStateTest, RingRotatesAndIgnites) {
    state.m_ring[0] = 1;
    state.m_ring[22] = 2;
    state.RotateRing(true);
    EXPECT_EQ(state.m_ring[1], 1);
    EXPECT_EQ(state.m_ring[0], 2);
    state.RotateRing(false);
    EXPECT_EQ(state.m_ring[0], 1);
    EXPECT_EQ(state.m_ring[22], 2);

    state.m_ring.fill(0);
    state.m_ring[0] = 5;
    state.m_ring[7] = 9;
    state.RotateWaveRing(8, true);
    EXPECT_EQ(state.m_ring[1], 5);
    EXPECT_EQ(state.m_ring[0], 9);
    EXPECT_EQ(state.m_ring[8], 0);    // beyond the length: untouched
    state.RotateWaveRing(99, false);  // capped at the ring size: the whole ring turns
    EXPECT_EQ(state.m_ring[0], 5);
    EXPECT_EQ(state.m_ring[22], 9);
    state.RotateWaveRing(1, true);  // a ring of one place does not move
    EXPECT_EQ(state.m_ring[0], 5);

    state.m_ring.fill(0);
    state.m_ring[2] = 1;
    state.m_ring[9] = 1;  // only positions 0..8 ignite
    state.IgniteRingLeds();
    EXPECT_EQ(state.m_keyLevel[2], 255);
    EXPECT_EQ(state.m_keyLevel[9], 0);
    state.ClearFadeState();
    EXPECT_EQ(state.m_keyLevel[2], 0);
    EXPECT_EQ(state.m_ring[9], 0);
}

// In colourful frames LED i shows start hue plus 12 * i, wrapping at 192. From 191 the start is 0,
// and in direction 1 from 0 the start is 191, so LED 1 shows 203 - 192 = 11. Single-colour frames
// advance before reading, so LED 0 reads wave entry start + 12.
TEST_F(LedStateTest, WaveFrameStartsAfterTheGivenHue) {
    state.RenderWaveFrame(Setting(5, 0, /*direction*/ 0, /*colourful*/ 1), 191);
    for (int i = 0; i < 5; ++i) {
        const RgbEntry c = ColorWheel[i * 12];
        EXPECT_EQ(state.GetLedColor(i), PackLedColor(Led(c.r, c.g, c.b, 255))) << i;
    }
    state.RenderWaveFrame(Setting(5, 0, /*direction*/ 1, /*colourful*/ 1), 0);
    const RgbEntry first = ColorWheel[191];
    EXPECT_EQ(state.GetLedColor(0), PackLedColor(Led(first.r, first.g, first.b, 255)));
    EXPECT_EQ(state.GetLedColor(1), PackLedColor(Led(ColorWheel[11].r, ColorWheel[11].g, ColorWheel[11].b, 255)));

    state.RenderWaveFrame(Setting(5, 0, 0, 0, 1, 2, 3), 0);  // start hue 1, index advances first
    EXPECT_EQ(state.GetLedColor(0), PackLedColor(Led(1, 2, 3, uint8_t((255 * WaveCurve[13]) >> 8))));
    EXPECT_EQ(state.GetLedColor(1), PackLedColor(Led(1, 2, 3, uint8_t((255 * WaveCurve[25]) >> 8))));
}

// Wave curve indexes wrap at 96, where wheel hues wrap at 192.
TEST_F(LedStateTest, WaveFrameWrapsItsIndexes) {
    // Direction set from 100: start hue 92; colourful hues 92, 104, ..., 140.
    state.RenderWaveFrame(Setting(1, 0, 1, 1), 100);
    for (int i = 0; i < 5; ++i) {
        const RgbEntry c = ColorWheel[92 + 12 * i];
        EXPECT_EQ(state.GetLedColor(i), PackLedColor(Led(c.r, c.g, c.b, 51))) << i;
    }
    // Colourful from 170 (start 171): 171, 183, then 195 - 192 = 3, 15, 27.
    state.RenderWaveFrame(Setting(5, 0, 0, 1), 170);
    const int hues[] = {171, 183, 3, 15, 27};
    for (int i = 0; i < 5; ++i) {
        const RgbEntry c = ColorWheel[hues[i]];
        EXPECT_EQ(state.GetLedColor(i), PackLedColor(Led(c.r, c.g, c.b, 255))) << i;
    }
    // Single colour from 70 (start 71): wave indexes 83, 95, 11, 23, 35.
    state.RenderWaveFrame(Setting(3, 0, 0, 0, 7, 8, 9), 70);
    const int waves[] = {83, 95, 11, 23, 35};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(state.GetLedColor(i), PackLedColor(Led(7, 8, 9, uint8_t((153 * WaveCurve[waves[i]]) >> 8)))) << i;
    }
}

// Static frames ignore the step and the colourful flag, and brightness 4 gives 201. Colour-cycle
// frames show a wheel colour, not the user's; step 255 shows the same colour as wheel entry 63.
TEST_F(LedStateTest, StaticAndColourCycleFrames) {
    state.RenderStaticFrame(Setting(4, 0, 0, 1, 1, 2, 3), 77);  // the step is not read, nor the colourful flag
    ExpectAllLeds(state, Led(1, 2, 3, 201));
    state.RenderColorCycleFrame(Setting(2, 0, 0, 0, 1, 2, 3), 64);
    ExpectAllLeds(state, Led(0, 255, 1, 102));
    state.RenderColorCycleFrame(Setting(2, 0, 0, 0), 255);  // the top of the byte range reads the repeat
    const RgbEntry c = ColorWheel[63];
    ExpectAllLeds(state, Led(c.r, c.g, c.b, 102));
}

// Each renderer touches only LEDs whose effect has its mode: 1 for static, 4 for off. LED 2, with
// mode 0, keeps its word. The static LED shows red 200 with green and blue 0 at brightness 1,
// level 51.
TEST_F(LedStateTest, PerLedEffectsRenderOnlyTheirTypes) {
    state.SetLedColor(0, 0x01010101);
    state.SetLedColor(2, 0x02020202);
    std::vector<LightSetting> effects(3);
    effects[0].mode = 1;  // static
    effects[0].brightness = 1;
    effects[0].red = 200;
    effects[1].mode = 4;  // off
    effects[2].mode = 0;  // breathing: rendered by the family
    state.SetLedColor(1, 0x05050505);
    state.RenderKeyStatic(effects);
    state.RenderKeyOff(effects);
    EXPECT_EQ(state.GetLedColor(0), PackLedColor(Led(200, 0, 0, 51)));
    EXPECT_EQ(state.GetLedColor(1), 0u);
    EXPECT_EQ(state.GetLedColor(2), 0x02020202u);
}

// The generation goes up at a write that changes an LED, and only then; a
// watch set on the generation last seen hears of the next change once.
TEST_F(LedStateTest, OnlyWritesThatChangeAnLedAdvanceTheGenerationAndEndAWatch) {
    // The cases run in order, and several depend on the one before: the same wave frame and every
    // LED dark again change nothing only because the preceding case already wrote those words.
    int heard = 0;
    state.SetChangeListener([&] { ++heard; });
    const LightSetting red = Setting(5, 0, 0, 0, 200, 0, 0);
    state.StepStatic(red);
    const struct {
        const char* name;
        std::function<void()> write;
        bool changes;
    } cases[] = {
        {"the same static colour", [&] { state.StepStatic(red); }, false},
        {"the same LED word", [&] { state.SetLedColor(1, state.GetLedColor(1)); }, false},
        {"an LED outside the vector", [&] { state.SetLedColor(9, 0x01020304); }, false},
        {"another static colour", [&] { state.StepStatic(Setting(5, 0, 0, 0, 0, 200, 0)); }, true},
        {"one LED", [&] { state.SetLedColor(3, state.GetLedColor(3) ^ 1); }, true},
        {"a wave frame", [&] { state.RenderWaveFrame(Setting(5, 0, 0, 1), 7); }, true},
        {"the same wave frame", [&] { state.RenderWaveFrame(Setting(5, 0, 0, 1), 7); }, false},
        {"every LED dark", [&] { state.ClearLeds(); }, true},
        {"every LED dark again", [&] { state.ClearLeds(); }, false},
        {"a new count", [&] { state.SetLedCount(6); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t seen = state.Generation();
        heard = 0;
        // A watch is accepted on the generation just read.
        ASSERT_TRUE(state.WatchChanges(seen));
        c.write();
        EXPECT_EQ(state.Generation() != seen, c.changes);
        EXPECT_EQ(heard, c.changes ? 1 : 0);
        // A watch that heard nothing stays set; a change ends it after one call to the listener.
        EXPECT_EQ(state.IsWatched(), !c.changes);
        // The watch ended with the change: a second one is not heard.
        c.write();
        EXPECT_EQ(heard, c.changes ? 1 : 0);
        // Ends a watch left by an unchanged case so it cannot be counted in the next case.
        state.StopWatching();
    }
    // A watch on a generation the vector has left is refused.
    const uint32_t old = state.Generation();
    state.SetLedColor(0, state.GetLedColor(0) ^ 1);
    // Refused because an LED changed after the generation was read.
    EXPECT_FALSE(state.WatchChanges(old));
    EXPECT_FALSE(state.IsWatched());
}

}  // namespace
