/*
 * Keeps a device page's LED words and the state of its lighting effects. Every LED write goes
 * through Put, which stores only a changed word. After a write that changed something, Changed
 * advances the generation and, if a watch is set, calls the listener once. The whole-device steps
 * advance byte counters with StepCounter and fill all LEDs from the colour wheel, the palette or
 * the user colour, scaled by a curve. The reactive fade levels and the ring are separate arrays
 * that the fade and rotate methods change without touching the LEDs.
 */
#include "link/led_state.h"

#include <algorithm>

#include "link/effect_tables.h"

namespace {

// The few fields of a light setting the effects read.
uint8_t LevelOf(const LightSetting& s) { return BrightnessLevelOf(s.brightness); }
LedColor UserColor(const LightSetting& s, uint8_t level) { return {s.red, s.green, s.blue, level}; }
LedColor Rgb(const RgbEntry& e, uint8_t level) { return {e.r, e.g, e.b, level}; }
// Gives curve/256 of level. Example: curve 128 at level 200 gives 100, and curve 255 at level 200
// gives 199.
uint8_t Scaled(uint8_t level, uint8_t curve) { return uint8_t((unsigned(curve) * level) >> 8); }

constexpr int kEffectTypeStatic = 1;
constexpr int kEffectTypeOff = 4;

}  // namespace

void LedState::SetLedCount(int count) {
    // The array always has at least one element, so leds_ is set even for count 0. It is
    // reallocated only when the count changes.
    count = std::clamp(count, 0, kMaxLeds);
    if (count != count_ || !leds_) {
        leds_ = std::make_unique<std::atomic<uint32_t>[]>(size_t(std::max(count, 1)));
        count_ = count;
    }
    // Zeroing and Changed happen even when the size was kept, so a watcher hears of every call.
    for (int i = 0; i < count_; ++i) leds_[i].store(0, std::memory_order_relaxed);
    Changed();
}

// Put does no bounds check; callers keep index within [0, count_).
bool LedState::Put(int index, uint32_t word) {
    // Most steps of a still mode write what is there already: only a new word
    // is stored and counted.
    if (leds_[index].load(std::memory_order_relaxed) == word) return false;
    leds_[index].store(word, std::memory_order_relaxed);
    return true;
}

// The generation goes up before the watch is looked at, and a watcher sets
// its watch before it looks at the generation again (both sequentially
// consistent): a change either shows in the watcher's second look or finds
// the watch set and calls the listener.
void LedState::Changed() {
    generation_.fetch_add(1);
    // The plain load keeps writers from a store when nobody watches. The exchange lets only one of
    // several concurrent writers call the listener.
    if (watched_.load() && watched_.exchange(false) && listener_) listener_();
}

// A change that arrives between the store and the load calls the listener and ends the watch.
// WatchChanges then also returns false.
bool LedState::WatchChanges(uint32_t seen) {
    watched_.store(true);
    if (generation_.load() == seen) return true;
    watched_.store(false);
    return false;
}

void LedState::SetLedColor(int index, uint32_t packed) {
    if (index >= 0 && index < count_ && Put(index, packed)) Changed();
}

uint32_t LedState::GetLedColor(int index) const {
    if (index < 0 || index >= count_) return 0;
    return leds_[index].load(std::memory_order_relaxed);
}

// Examples with limit 128 and step 1: counting up, 127 becomes 0; counting down, 0 becomes 255 as
// a byte and so 127. With limit 192 and step 16, counting down, 5 becomes 245 and so 176.
uint8_t LedState::StepCounter(uint8_t direction, uint8_t limit, uint8_t value, uint8_t step) {
    if (direction) {
        const unsigned next = unsigned(value) + step;
        return next >= limit ? 0 : uint8_t(next);
    }
    const uint8_t next = uint8_t(value - step);
    return next >= limit ? uint8_t(limit - step) : next;
}

// Changed runs once for the whole fill, and not at all when every LED already held the word.
void LedState::FillAll(LedColor color) {
    const uint32_t word = PackLedColor(color);
    bool changed = false;
    for (int i = 0; i < count_; ++i) changed |= Put(i, word);
    if (changed) Changed();
}

int LedState::StepBreathing(const LightSetting& s) {
    m_effectStep = StepCounter(s.direction, 128, m_effectStep, 1);
    if (m_effectStep == 0) {
        // The hue moves only when the breath counter returns to 0, once per breath cycle. The
        // sequence is 0, 16, …, 192, then 208 goes back to 0.
        m_effectAuxA = uint8_t(m_effectAuxA + 16);
        if (m_effectAuxA > 192) m_effectAuxA = 0;  // 192 itself shows, and equals hue 0
    }
    const uint8_t level = Scaled(LevelOf(s), BreathCurve[m_effectStep & 127]);
    FillAll(s.colorful ? Rgb(ColorWheel[m_effectAuxA], level) : UserColor(s, level));
    return count_;
}

int LedState::StepBreathingPalette(const LightSetting& s) {
    m_effectStep = StepCounter(s.direction, 128, m_effectStep, 1);
    if (m_effectStep == 0) {
        m_effectAuxA = uint8_t(m_effectAuxA + 1);
        if (m_effectAuxA >= PaletteColors.size()) m_effectAuxA = 0;
    }
    const uint8_t level = Scaled(LevelOf(s), BreathCurve[m_effectStep & 127]);
    // Another mode may have left the index anywhere: the palette is read modulo its size.
    FillAll(Rgb(PaletteColors[m_effectAuxA % PaletteColors.size()], level));
    return count_;
}

int LedState::StepStatic(const LightSetting& s) {
    FillAll(UserColor(s, LevelOf(s)));
    return count_;
}

int LedState::StepSpectrum(const LightSetting& s) {
    // Counter values run from 0 to 191 and select one wheel entry per step.
    m_effectStep = StepCounter(s.direction, 192, m_effectStep, 1);
    FillAll(Rgb(ColorWheel[m_effectStep], LevelOf(s)));
    return count_;
}

bool LedState::FlashToggleDue(const LightSetting& s, uint32_t now) {
    // Unsigned subtraction survives tick wrap-around. Example: last 0xFFFFFF00, now 0x100, elapsed
    // 0x200.
    if (now - m_flashTick < FlashPeriodMsOf(s.speed)) return false;
    m_flashOn = !m_flashOn;
    m_flashTick = now;
    return true;
}

int LedState::StepFlash(const LightSetting& s, uint32_t now) {
    if (FlashToggleDue(s, now)) {
        // The colour advances on each toggle, dark and lit alike, so successive lit phases are two
        // steps of 16 apart on the wheel.
        m_effectStep = uint8_t(m_effectStep + 16);
        if (m_effectStep >= 192) m_effectStep = 0;
    }
    if (!m_flashOn) {
        FillAll({});
    } else {
        FillAll(s.colorful ? Rgb(ColorWheel[m_effectStep], LevelOf(s)) : UserColor(s, LevelOf(s)));
    }
    return count_;
}

int LedState::StepFlashPalette(const LightSetting& s, uint32_t now) {
    if (FlashToggleDue(s, now)) {
        m_effectStep = uint8_t(m_effectStep + 1);
        if (m_effectStep >= PaletteColors.size()) m_effectStep = 0;
    }
    if (!m_flashOn) {
        FillAll({});
    } else {
        FillAll(Rgb(PaletteColors[m_effectStep % PaletteColors.size()], LevelOf(s)));
    }
    return count_;
}

void LedState::ClearLeds() { FillAll({}); }

int LedState::StepLightsOff() {
    ClearLeds();
    return count_;
}

void LedState::FadeLedState(int led, int mode) {
    // The bound is kMaxLeds, not the LED count, because the level array has kMaxLeds entries.
    if (led < 0 || led >= kMaxLeds) return;
    const uint8_t v = m_keyLevel[led];
    int decay = 0;
    // Example in mode 21: 200 (0xC8) meets mask 0x90 and drops by 45 to 155. In other modes 200
    // has bit 0x80 and drops to 160, 100 drops to 70, and 20 drops by 8 to 12.
    if (mode == 21) {
        if (v & 0x90)
            decay = 45;
        else if (v & 0x70)
            decay = 35;
        else if (v)
            decay = 1;
    } else {
        const int third = mode == 0 ? 15 : 10;
        if (v & 0x80)
            decay = 40;
        else if (v & 0x40)
            decay = 30;
        else if (v & 0x20)
            decay = third;
        else if (v > 16)
            decay = 8;
        else if (v)
            decay = 1;
    }
    // A fade ends dark: it never wraps below zero back to a bright level.
    m_keyLevel[led] = uint8_t(std::max(0, int(v) - decay));
}

void LedState::IgniteRingLeds() {
    for (int i = 0; i < 9; ++i) {
        // Only the first nine ring positions are read. A lit one sets its LED's level to full, so
        // its fade starts at the top.
        if (m_ring[i]) m_keyLevel[i] = 255;
    }
}

void LedState::RotateWaveRing(int length, bool up) {
    length = std::clamp(length, 0, kRingSize);
    if (length < 2) return;
    if (up) {
        // Example: ring a, b, c with length 3 becomes c, a, b when up and b, c, a when down.
        std::rotate(m_ring.begin(), m_ring.begin() + (length - 1), m_ring.begin() + length);
    } else {
        std::rotate(m_ring.begin(), m_ring.begin() + 1, m_ring.begin() + length);
    }
}

void LedState::RotateRing(bool up) { RotateWaveRing(kRingSize, up); }

void LedState::ClearFadeState() {
    m_keyLevel.fill(0);
    m_ring.fill(0);
}

// Example: h = 5 starts at hue 6 going forward and at 187 going backward; h = 0 backward gives
// 191.
void LedState::RenderWaveFrame(const LightSetting& s, uint8_t h) {
    unsigned hue;
    if (!s.direction) {
        hue = unsigned(h) + 1;
        if (hue >= 192) hue = 0;
    } else {
        hue = 192u - h;
        if (hue == 192) hue = 191;
    }
    hue &= 0xFF;  // a counter above 192 (left by another mode) stays inside the wheel
    const uint8_t level = LevelOf(s);
    bool changed = false;
    if (s.colorful) {
        for (int i = 0; i < count_; ++i) {
            changed |= Put(i, PackLedColor(Rgb(ColorWheel[hue], level)));
            // Each LED sits 12 wheel entries after the one before it, so 16 LEDs span the 192
            // entries.
            hue += 12;
            if (hue >= 192) hue -= 192;
        }
    } else {
        unsigned wave = hue;
        for (int i = 0; i < count_; ++i) {
            // Each LED sits 12 further along the 96-entry curve, so the brightness pattern repeats
            // every 8 LEDs. Example: hue 100 gives LED 0 index 16 and LED 1 index 28.
            wave = (wave + 12) % 96;
            changed |= Put(i, PackLedColor(UserColor(s, Scaled(level, WaveCurve[wave]))));
        }
    }
    if (changed) Changed();
}

void LedState::RenderStaticFrame(const LightSetting& s, uint8_t /*step*/) { FillAll(UserColor(s, LevelOf(s))); }

void LedState::RenderColorCycleFrame(const LightSetting& s, uint8_t h) { FillAll(Rgb(ColorWheel[h], LevelOf(s))); }

void LedState::RenderKeyStatic(const std::vector<LightSetting>& effects) {
    // LEDs beyond the count or without a record are left as they are. Each LED that changes goes
    // through Changed separately.
    const int n = std::min<int>(count_, int(effects.size()));
    for (int i = 0; i < n; ++i) {
        if (effects[i].mode == kEffectTypeStatic) {
            SetLedColor(i, PackLedColor(UserColor(effects[i], LevelOf(effects[i]))));
        }
    }
}

void LedState::RenderKeyOff(const std::vector<LightSetting>& effects) {
    const int n = std::min<int>(count_, int(effects.size()));
    for (int i = 0; i < n; ++i) {
        // A record of the off type darkens its LED. LEDs with other types keep their colour.
        if (effects[i].mode == kEffectTypeOff) SetLedColor(i, 0);
    }
}
