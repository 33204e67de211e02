// The keyboard's light and stream threads: their start and stop, the light
// thread's dispatch of the lighting modes and the music styles, and the
// reset and entry of a mode.
#include <algorithm>
#include <array>

#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/key_led_fill.h"
#include "keyboard/stream_schedule.h"
#include "link/channel_watch.h"
#include "link/device/steady_step.h"
#include "link/effect_tables.h"
#include "platform/os/handle.h"

namespace {

using K = CCorvaneKeyboardDevice;

enum class Pacing : uint8_t {
    Threshold,        // a step once the mode's speed threshold of ticks has passed
    EverySecondTick,  // the music mode, whatever the speed
    Playlist,         // the effect playlist on every pass
};

// What a mode shows on the LEDs its tables do not reach (see key_led_fill.h).
enum class Outside : uint8_t {
    Own,         // the mode lights chosen keys only, or reaches every LED itself
    MatrixKeys,  // a whole-keyboard mode over the key matrix or sequence
    RingKeys,    // a whole-keyboard mode over the rings
    ByStyle,     // the music mode: as its style draws
};

struct LightModeStep {
    Pacing pacing;
    uint8_t thresholdRow;
    int (K::*step)();
    Outside outside;
};

constexpr uint8_t kLastTableMode = 30;
constexpr uint8_t kMusicMode = 21;
constexpr uint8_t kScreenSyncMode = 22;

constexpr uint8_t kStaticMode = 1;
constexpr uint8_t kLightsOffMode = 20;

// The modes whose frames the stream thread sends to the keyboard.
bool IsStreamedMode(uint8_t mode) { return mode == kMusicMode || mode == kScreenSyncMode; }
// The modes whose step paints the LEDs from the current lighting alone, the
// same way every time: after one step the next ones change nothing.
bool IsSteadyMode(uint8_t mode) { return mode == kStaticMode || mode == kLightsOffMode; }
constexpr uint32_t kMusicTicks = 2;

// Modes 0..30; every mode above 30 runs the playlist.
const std::array<LightModeStep, kLastTableMode + 1> kLightModes = {{
    {Pacing::Playlist, 0, nullptr, Outside::Own},                           // 0
    {Pacing::Threshold, 1, &K::StepStatic, Outside::RingKeys},              // 1
    {Pacing::Threshold, 2, &K::StepBreathing, Outside::MatrixKeys},         // 2
    {Pacing::Threshold, 3, &K::StepSpectrum, Outside::Own},                 // 3
    {Pacing::Threshold, 4, &K::StepReactiveKeys, Outside::Own},             // 4
    {Pacing::Threshold, 5, &K::StepRandomBreathing, Outside::MatrixKeys},   // 5
    {Pacing::Threshold, 6, &K::StepReactiveRipple, Outside::Own},           // 6
    {Pacing::Threshold, 7, &K::StepStarlight, Outside::Own},                // 7
    {Pacing::Threshold, 8, &K::StepKeyPressFade, Outside::Own},             // 8
    {Pacing::Threshold, 9, &K::StepColumnSpectrum, Outside::MatrixKeys},    // 9
    {Pacing::Threshold, 10, &K::StepColumnWave, Outside::MatrixKeys},       // 10
    {Pacing::Threshold, 11, &K::StepPairSequence, Outside::Own},            // 11
    {Pacing::Threshold, 12, &K::StepRippleFromCentre, Outside::Own},        // 12
    {Pacing::Threshold, 13, &K::StepSequenceFlow, Outside::MatrixKeys},     // 13
    {Pacing::Threshold, 14, &K::StepRowWave, Outside::MatrixKeys},          // 14
    {Pacing::Threshold, 15, &K::StepKeyColorCycle, Outside::Own},           // 15
    {Pacing::Threshold, 16, &K::StepRippleFromLeft, Outside::Own},          // 16
    {Pacing::Threshold, 17, &K::StepFxColor, Outside::Own},                 // 17
    {Pacing::Threshold, 18, &K::StepRings, Outside::RingKeys},              // 18
    {Pacing::Threshold, 19, &K::StepCustomColors, Outside::Own},            // 19
    {Pacing::Threshold, 20, &K::StepLightsOff, Outside::Own},               // 20
    {Pacing::EverySecondTick, 0, &K::StepMusic, Outside::ByStyle},          // 21
    {Pacing::Threshold, 22, &K::StepScreenSync, Outside::Own},              // 22
    {Pacing::Threshold, 23, &K::StepFlash, Outside::Own},                   // 23
    {Pacing::Threshold, 24, &K::StepSweep, Outside::Own},                   // 24
    {Pacing::Threshold, 25, &K::StepKeyPressFade, Outside::Own},            // 25
    {Pacing::Threshold, 2, &K::StepBreathingPalette, Outside::Own},         // 26
    {Pacing::Threshold, 23, &K::StepFlashPalette, Outside::Own},            // 27
    {Pacing::Playlist, 0, nullptr, Outside::Own},                           // 28
    {Pacing::Threshold, 29, &K::StepRunningKeys, Outside::Own},             // 29
    {Pacing::Threshold, 30, &K::StepPhasedBreathing, Outside::MatrixKeys},  // 30
}};

// A style of the music mode: its step, and the fill of the LEDs it leaves
// out (null: it draws over every LED).
struct MusicStyle {
    int (K::*step)();
    const KeyLedFill& (*outside)();
};

// The styles draw over the matrix's columns or rows (0, 1, 5, 6), over its
// columns that reach the bottom row (4), over the rings (3) or over every LED
// (2). Another style draws nothing.
const std::array<MusicStyle, 7> kMusicStyles = {{
    {&K::StepMusicStyle0, &MatrixKeyFill},          // 0
    {&K::StepMusicStyle1, &MatrixKeyFill},          // 1
    {&K::StepMusicStyle2, nullptr},                 // 2
    {&K::StepMusicStyle3, &RingKeyFill},            // 3
    {&K::StepMusicStyle4, &BottomedColumnKeyFill},  // 4
    {&K::StepMusicStyle5, &MatrixKeyFill},          // 5
    {&K::StepMusicStyle6, &MatrixKeyFill},          // 6
}};

const MusicStyle* MusicStyleOf(uint8_t style) { return style < kMusicStyles.size() ? &kMusicStyles[style] : nullptr; }

// The fill of the LEDs the mode's tables miss; null when the mode's own
// steps decide every LED.
const KeyLedFill* OutsideFillOf(uint8_t mode, uint8_t musicStyle) {
    if (mode > kLastTableMode) return nullptr;
    switch (kLightModes[mode].outside) {
        case Outside::MatrixKeys:
            return &MatrixKeyFill();
        case Outside::RingKeys:
            return &RingKeyFill();
        case Outside::ByStyle: {
            const MusicStyle* style = MusicStyleOf(musicStyle);
            return style && style->outside ? &style->outside() : nullptr;
        }
        default:
            return nullptr;
    }
}

// The ticks the mode counts between two of its steps; 0 for a mode with work
// on every pass.
uint32_t TicksPerStep(uint8_t mode, uint8_t speed) {
    if (mode > kLastTableMode || kLightModes[mode].pacing == Pacing::Playlist) return 0;
    const LightModeStep& entry = kLightModes[mode];
    return entry.pacing == Pacing::EverySecondTick ? kMusicTicks : SpeedThresholdOf(entry.thresholdRow, speed);
}

CCorvaneKeyboardDevice& PageOf(void* parameter) {
    return *static_cast<CCorvaneKeyboardDevice*>(static_cast<win::WorkerParam*>(parameter)->owner);
}

win::HANDLE StopEventOf(void* parameter) { return static_cast<win::WorkerParam*>(parameter)->stopEvent; }

}  // namespace

// --- Start and stop --------------------------------------------------------------

void CCorvaneKeyboardDevice::SetTickSources(LightTickSource* light, LightTickSource* stream) {
    m_lightTicks.store(light ? light : &SystemTickSource());
    m_streamTicks.store(stream ? stream : &SystemTickSource());
}

void CCorvaneKeyboardDevice::SetRandomSource(std::function<uint32_t()> source) {
    win::CriticalSectionGuard lock(m_effectLock);
    m_random = std::move(source);
}

uint32_t CCorvaneKeyboardDevice::Random() { return m_random ? m_random() : uint32_t(m_randomEngine()); }

bool CCorvaneKeyboardDevice::StartWorkerThread(WorkerRecord& record, win::LPTHREAD_START_ROUTINE routine,
                                               std::atomic<int>& running) {
    return record.Start(this, routine, running);
}

void CCorvaneKeyboardDevice::StopWorkerThread(WorkerRecord& record, win::DWORD boundMs, const char* name) {
    record.Stop(boundMs, name);
}

void CCorvaneKeyboardDevice::StartLightThreads() {
    StopLightThreads();
    StartWorkerThread(m_lightThread, &KeyboardLightThreadProc, m_runningLightThreads);
    StartWorkerThread(m_streamThread, &KeyboardStreamThreadProc, m_runningLightThreads);
}

void CCorvaneKeyboardDevice::StopLightThreads() {
    // Both are told first, so that they wind down together.
    if (m_lightThread.stopEvent) win::SetEvent(m_lightThread.stopEvent);
    if (m_streamThread.stopEvent) win::SetEvent(m_streamThread.stopEvent);
    StopWorkerThread(m_lightThread, win::kWorkerStopBoundMs, "keyboard light thread");
    StopWorkerThread(m_streamThread, win::kWorkerStopBoundMs, "keyboard stream thread");
}

// --- Light thread ------------------------------------------------------------------

win::DWORD CCorvaneKeyboardDevice::KeyboardLightThreadProc(void* parameter) {
    win::SetCurrentThreadName("keyboard light");
    CCorvaneKeyboardDevice& page = PageOf(parameter);
    page.RunLightThread(StopEventOf(parameter));
    page.m_runningLightThreads.fetch_sub(1);
    return 0;
}

void CCorvaneKeyboardDevice::RunLightThread(win::HANDLE stopEvent) {
    LightTickSource& clock = *m_lightTicks.load();
    // An open, a close or a sync change of the channel wakes the thread.
    const channel_watch::Scope watch(m_lightThread.wakeEvent);
    // A pass has nothing to do while the channel is closed or the lighting
    // sync drives the LEDs; outside the streamed modes the steps only animate
    // the page, which nobody sees while another page is shown or the window is
    // inactive. The thread then sleeps until the change that gives it work
    // wakes it: the channel's open or sync change, a mode change, the page
    // shown again, the window's activation.
    //
    // In a steady mode without per-key effects the LEDs hold the step's
    // colours once it ran: the thread sleeps until the mode, the lighting or
    // the per-key effects change (each wakes it) or the sync paints the LEDs
    // over.
    SteadyStep steady;
    const auto idle = [this, &steady] {
        const uint8_t mode = m_runningMode.load();
        return LightThreadIdle(steady, mode, !IsStreamedMode(mode) && !IsPageSeen(),
                               [this] { return !PerLedEffectsPresent(); });
    };
    uint32_t last = clock.Now();
    uint32_t ticks = 0;
    // A tick is counted once at least 2 ms have passed since the last one.
    const auto countTick = [&](uint32_t at) {
        if (at - last > 1) {
            last = at;
            ++ticks;
        }
    };
    // In the streamed modes without per-key overlays a pass that reaches no
    // step only counts a tick: the thread sleeps until the pass that steps,
    // and the passes it slept through count their ticks as a pass every
    // millisecond would have counted them, so the steps fall on the same
    // milliseconds as with a pass every millisecond.
    bool slept = false;
    uint32_t lastPass = last;
    const auto pass = [&](uint32_t now) {
        if (slept) {
            slept = false;
            const uint32_t due = TicksPerStep(m_runningMode.load(), m_runningSpeed.load());
            for (uint32_t at = lastPass + 1; int32_t(now - at) > 0 && ticks < due; ++at) countTick(at);
        }
        lastPass = now;
        countTick(now);
        win::CriticalSectionGuard lock(m_effectLock);
        const PassTimeScope at(*this, now);
        const SteadyStep::Input read{m_runningMode.load(), LightInputVersion()};
        if (DispatchLightStep(ticks)) steady.Stepped(read, IsSteadyMode(read.mode) && !PerLedEffectsPresent());
        ApplyKeyOverlays();
    };
    // Outside the streamed modes the passes only animate the preview: they
    // run a frame at a time. A mode change wakes the thread, so a streamed
    // mode gets its passes at once.
    const auto previewOnly = [this] { return !IsStreamedMode(m_runningMode.load()); };
    const auto passWait = [&]() -> uint32_t {
        constexpr uint32_t kPassMs = LightTickSource::kPassMs;
        slept = false;
        const uint8_t mode = m_runningMode.load();
        const uint32_t due = TicksPerStep(mode, m_runningSpeed.load());
        if (!IsStreamedMode(mode) || ticks >= due || PerLedEffectsPresent()) return kPassMs;
        // The steps' ticks fall every 2 ms after the last one.
        const int32_t left = int32_t(last + 2 * (due - ticks) - clock.Now());
        if (left <= int32_t(kPassMs)) return kPassMs;
        slept = true;
        return uint32_t(left);
    };
    RunLightPasses(clock, stopEvent, m_lightThread.wakeEvent, LightTickSource::kPassMs, idle, previewOnly, pass,
                   passWait);
}

bool CCorvaneKeyboardDevice::DispatchLightStep(uint32_t& ticks) {
    const uint8_t mode = m_runningMode.load();
    const bool playlist = mode > kLastTableMode || kLightModes[mode].pacing == Pacing::Playlist;
    if (!playlist) {
        if (ticks < TicksPerStep(mode, m_runningSpeed.load())) return false;
        ticks = 0;
    }
    RunModeStep();
    return true;
}

void CCorvaneKeyboardDevice::RunModeStep() {
    win::CriticalSectionGuard lock(m_effectLock);
    const uint8_t mode = m_runningMode.load();
    if (mode > kLastTableMode || kLightModes[mode].pacing == Pacing::Playlist) {
        RunEffectPlaylist();
        return;
    }
    (this->*kLightModes[mode].step)();
    if (const KeyLedFill* fill = OutsideFillOf(mode, CurrentAudioLightSetting().mode)) fill->Apply(m_leds);
}

int CCorvaneKeyboardDevice::StepMusic() {
    const MusicStyle* style = MusicStyleOf(CurrentAudioLightSetting().mode);
    return style ? (this->*style->step)() : 0;
}

// --- Stream thread -----------------------------------------------------------------

win::DWORD CCorvaneKeyboardDevice::KeyboardStreamThreadProc(void* parameter) {
    win::SetCurrentThreadName("keyboard stream");
    CCorvaneKeyboardDevice& page = PageOf(parameter);
    page.RunStreamThread(StopEventOf(parameter));
    page.m_runningLightThreads.fetch_sub(1);
    return 0;
}

void CCorvaneKeyboardDevice::RunStreamThread(win::HANDLE stopEvent) {
    LightTickSource& clock = *m_streamTicks.load();
    const channel_watch::Scope watch(m_streamThread.wakeEvent);
    StreamSchedule schedule;
    // Outside the streamed modes, with the channel closed or the lighting off
    // there is nothing to send: the thread sleeps until a mode change, the
    // channel's open or the lighting's return wakes it.
    const auto idle = [this] {
        return !IsStreamedMode(m_runningMode.load()) || !m_commandChannel.IsOpen() || !IsLightingEnabled();
    };
    while (clock.WaitPass(stopEvent)) {
        if (idle()) {
            schedule.Stop();
            if (!clock.SleepWhileIdle(stopEvent, m_streamThread.wakeEvent, idle)) break;
            continue;
        }
        if (!clock.Pause(stopEvent, schedule.WaitBeforeFrame(clock.Now()))) break;
        StreamLedFrame();
    }
}

void CCorvaneKeyboardDevice::WakeLightThreads() {
    m_lightThread.Wake();
    m_streamThread.Wake();
}

void CCorvaneKeyboardDevice::LightSettingChanged() {
    // Only a thread asleep in a steady mode waits for this; in the other
    // modes the next pass reads the setting anyway, and a wake would cut the
    // frame it waits short. A change of mode wakes it through the running
    // state.
    if (IsSteadyMode(m_runningMode.load())) m_lightThread.Wake();
}

bool CCorvaneKeyboardDevice::PauseStream(uint32_t ms) {
    return m_streamTicks.load()->Pause(m_streamThread.stopEvent, ms);
}

// --- Mode entry ----------------------------------------------------------------------

void CCorvaneKeyboardDevice::ResetEffectState() {
    win::CriticalSectionGuard lock(m_effectLock);
    m_leds.m_effectStep = 0;
    m_effects.m_effectPhase = 0;
    m_leds.m_keyHue.fill(0);
    m_effects.m_keyPressState.fill(0);
    m_leds.m_keyLevel.fill(0);
    for (auto& plane : m_effects.m_rippleBits) plane.fill(0);
    ResetMusicBands();
}

void CCorvaneKeyboardDevice::ResetMusicBands() {
    win::CriticalSectionGuard lock(m_effectLock);
    m_effects.m_musicBands.fill(0);
    m_effects.m_musicColumnArmed.fill(1);
}

void CCorvaneKeyboardDevice::EnterLightMode(uint8_t mode, const CustomColorsRead* fromDevice) {
    win::CriticalSectionGuard lock(m_effectLock);
    ResetEffectState();
    // The new mode starts from dark: an LED its steps do not reach stays off
    // in the preview and in the streamed frames, whatever the mode before.
    // The light thread, which may sleep over a steady step that painted the
    // LEDs before, paints them again; its pass waits for the effect lock, so
    // the entry hook below is done by then.
    StartLedsFromDark();
    switch (mode) {
        case 5:
            InitKeyBreathing();
            break;
        case 12:
            SeedRippleCentre();
            break;
        case 16:
            SeedRippleLeft();
            break;
        case 30:
            InitPhasedBreathing();
            break;
        case 19:
            if (fromDevice)
                TakeDeviceCustomColors(*fromDevice);
            else
                LoadCustomColors();
            InitColorOffsets();
            break;
        default:
            InitColorOffsets();
            break;
    }
}
