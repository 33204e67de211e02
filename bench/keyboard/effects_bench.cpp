// The keyboard's PC-side effect steps on a full 170-LED page, one benchmark
// per step, and a lighting-sync step with its broadcast to four keyboards.
// Goal: at most 50 us of CPU time per call each. BM_LightThreadLoad runs one
// connected page's light thread for 10 s at speed 4 (a step on every pass)
// with a full per-key effect list and reports the thread's CPU time over the
// wall time. Goal: at most 1 % of one core.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "bench/keyboard/connected_keyboard.h"
#include "bench/keyboard/thread_cpu_ticks.h"
#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/key_led_fill.h"
#include "keyboard/lighting_sync.h"
#include "platform/os/clock.h"
#include "tests/link/test_light_setting.h"

namespace {

// A keyboard page with 170 keys and 170 LEDs and a fixed random sequence, so every run of a
// random-driven step sees the same numbers. The using-declaration makes EnterLightMode public, and
// the two helpers below fill the per-key and playlist tables under their locks.
class BenchPage : public CCorvaneKeyboardDevice {
public:
    using CCorvaneKeyboardDevice::EnterLightMode;
    BenchPage() {
        SetKeyCount(170);
        SetLedCount(170);
        uint32_t seed = 12345;
        // The random source is a linear congruential generator: each call sets seed to seed *
        // 1103515245 + 12345 in unsigned 32-bit arithmetic, wrapping on overflow, and returns it.
        // The lambda is mutable so that its own copy of seed, starting at 12345, carries from call
        // to call.
        SetRandomSource([seed]() mutable { return seed = seed * 1103515245u + 12345u; });
    }
    // Every key with an effect of its own, of every type.
    void FullKeyEffects() {
        // Modes and speeds cycle 0..4 and colorful alternates 0/1 over the 170 entries. For
        // example, entry 7 gets mode 2, speed 2 and colorful 1, and entry 10 gets mode 0, speed 0
        // and colorful 0.
        std::vector<LightSetting> list(170);
        for (size_t i = 0; i < list.size(); ++i) {
            list[i].mode = uint8_t(i % 5);
            list[i].brightness = 5;
            list[i].speed = uint8_t(i % 5);
            list[i].colorful = uint8_t(i % 2);
            list[i].red = 200;
            list[i].present = 1;
        }
        // The list is built before the lock is taken, so KeyEffectLock is held only for the
        // assignment into m_keyEffects.
        std::lock_guard<win::CCriticalSection> guard(KeyEffectLock);
        m_keyEffects = list;
    }
    void Playlist() {
        // Six steps with modes 0..5, each at speed 4 with time 5, so the playlist passes through
        // six different modes.
        std::vector<LedEffectStep> steps(6);
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i].setting.mode = uint8_t(i);
            steps[i].setting.brightness = 5;
            steps[i].setting.speed = 4;
            steps[i].setting.colorful = 1;
            steps[i].time = 5;
        }
        // The list and its count change together under EffectListLock.
        std::lock_guard<win::CCriticalSection> guard(EffectListLock);
        m_effectList = steps;
        m_nEffectListCount = int(steps.size());
    }
};

// Stores the test setting for mode and colorful, then enters that mode, so the step under test
// starts from its mode's state rather than from whatever mode the page was built in.
void Prepare(BenchPage& page, uint8_t mode, uint8_t colorful) {
    page.SetLightSetting(tavrik::test::TestLightSetting(mode, colorful, 5, {200, 100, 50}));
    page.EnterLightMode(mode, nullptr);
}

// Instantiated once per step: a member-function pointer to the step and the mode it belongs to.
// Each benchmark builds a fresh page, prepares Mode with colorful 1, and calls the step once per
// iteration.
template <int (CCorvaneKeyboardDevice::*Step)(), uint8_t Mode>
void RunStep(benchmark::State& state) {
    BenchPage page;
    Prepare(page, Mode, 1);
    for (auto _ : state) {
        // The key-press modes get a key on every 8th call, as a fast typist would.
        if (Mode == 4 || Mode == 6 || Mode == 8 || Mode == 25) {
            // The static counter is one per instantiation, so each key-press benchmark has its
            // own, and it keeps counting across repeated runs of that benchmark. For example, n =
            // 8 presses key 51 with 2, and n = 16 presses key 49 with 1.
            static int n = 0;
            if (++n % 8 == 0) page.TriggerKeyEffect(48 + n % 5, 1 + (n / 8) % 2);
        }
        // DoNotOptimize keeps the step's int result alive, so the call cannot be dropped.
        benchmark::DoNotOptimize((page.*Step)());
    }
}

using K = CCorvaneKeyboardDevice;

// Each benchmark pairs a step with the mode number that Prepare enters before it runs.
void BM_StepStatic(benchmark::State& s) { RunStep<&K::StepStatic, 1>(s); }
void BM_StepBreathing(benchmark::State& s) { RunStep<&K::StepBreathing, 2>(s); }
void BM_StepReactiveKeys(benchmark::State& s) { RunStep<&K::StepReactiveKeys, 4>(s); }
void BM_StepRandomBreathing(benchmark::State& s) { RunStep<&K::StepRandomBreathing, 5>(s); }
void BM_StepReactiveRipple(benchmark::State& s) { RunStep<&K::StepReactiveRipple, 6>(s); }
void BM_StepStarlight(benchmark::State& s) { RunStep<&K::StepStarlight, 7>(s); }
void BM_StepKeyPressFade(benchmark::State& s) { RunStep<&K::StepKeyPressFade, 25>(s); }
void BM_StepColumnSpectrum(benchmark::State& s) { RunStep<&K::StepColumnSpectrum, 9>(s); }
void BM_StepColumnWave(benchmark::State& s) { RunStep<&K::StepColumnWave, 10>(s); }
void BM_StepPairSequence(benchmark::State& s) { RunStep<&K::StepPairSequence, 11>(s); }
void BM_StepRippleFromCentre(benchmark::State& s) { RunStep<&K::StepRippleFromCentre, 12>(s); }
void BM_StepSequenceFlow(benchmark::State& s) { RunStep<&K::StepSequenceFlow, 13>(s); }
void BM_StepRowWave(benchmark::State& s) { RunStep<&K::StepRowWave, 14>(s); }
void BM_StepKeyColorCycle(benchmark::State& s) { RunStep<&K::StepKeyColorCycle, 15>(s); }
void BM_StepRippleFromLeft(benchmark::State& s) { RunStep<&K::StepRippleFromLeft, 16>(s); }
void BM_StepFxColor(benchmark::State& s) { RunStep<&K::StepFxColor, 17>(s); }
void BM_StepRings(benchmark::State& s) { RunStep<&K::StepRings, 18>(s); }
void BM_StepCustomColors(benchmark::State& s) { RunStep<&K::StepCustomColors, 19>(s); }
void BM_StepSweep(benchmark::State& s) { RunStep<&K::StepSweep, 24>(s); }
void BM_StepRunningKeys(benchmark::State& s) { RunStep<&K::StepRunningKeys, 29>(s); }
void BM_StepPhasedBreathing(benchmark::State& s) { RunStep<&K::StepPhasedBreathing, 30>(s); }

// The LEDs Breathing's tables miss, filled after its step.
void BM_OutsideLedFill(benchmark::State& state) {
    BenchPage page;
    Prepare(page, 2, 1);
    // One Breathing step runs first, so each iteration only measures the fill over LEDs that
    // already hold that step's colours.
    page.StepBreathing();
    for (auto _ : state) MatrixKeyFill().Apply(page.Leds());
    // A fresh MatrixKeyFill supplies the count for the label.
    state.SetLabel(std::to_string(MatrixKeyFill().Count()) + " LEDs");
}

void BM_RunEffectPlaylist(benchmark::State& state) {
    BenchPage page;
    Prepare(page, 0, 1);
    // Mode 0 with the six-step playlist loaded; each iteration advances the playlist once.
    page.Playlist();
    for (auto _ : state) page.RunEffectPlaylist();
}

void BM_ApplyKeyOverlays(benchmark::State& state) {
    BenchPage page;
    // Only the per-key table is filled, with no light setting prepared, so the overlays are
    // applied over the page's default lighting.
    page.FullKeyEffects();
    for (auto _ : state) page.ApplyKeyOverlays();
}

void BM_SyncStep(benchmark::State& state) {
    // The pages are held by unique_ptr, so the raw pointers in devices stay valid as the vectors
    // grow.
    std::vector<std::unique_ptr<BenchPage>> pages;
    std::vector<CCorvaneUSBDevice*> devices;
    for (int i = 0; i < 4; ++i) {
        pages.push_back(std::make_unique<BenchPage>());
        pages.back()->CommandChannel().SetSyncFlag(1);
        devices.push_back(pages.back().get());
    }
    // The device source captures devices by reference and returns a copy, so the sync sees the
    // same four pages that are passed to Step.
    LightingSync sync([&] { return devices; });
    SyncLightState::Values setting;
    setting.effect = SyncLightState::Breathing;
    setting.brightness = 5;
    setting.speed = 4;
    setting.direction = 1;
    setting.colorful = 1;
    for (auto _ : state) sync.Step(setting, devices);
    state.SetLabel("breathing, 4 keyboards");
}

BENCHMARK(BM_StepStatic);
BENCHMARK(BM_StepBreathing);
BENCHMARK(BM_StepReactiveKeys);
BENCHMARK(BM_StepRandomBreathing);
BENCHMARK(BM_StepReactiveRipple);
BENCHMARK(BM_StepStarlight);
BENCHMARK(BM_StepKeyPressFade);
BENCHMARK(BM_StepColumnSpectrum);
BENCHMARK(BM_StepColumnWave);
BENCHMARK(BM_StepPairSequence);
BENCHMARK(BM_StepRippleFromCentre);
BENCHMARK(BM_StepSequenceFlow);
BENCHMARK(BM_StepRowWave);
BENCHMARK(BM_StepKeyColorCycle);
BENCHMARK(BM_StepRippleFromLeft);
BENCHMARK(BM_StepFxColor);
BENCHMARK(BM_StepRings);
BENCHMARK(BM_StepCustomColors);
BENCHMARK(BM_StepSweep);
BENCHMARK(BM_StepRunningKeys);
BENCHMARK(BM_StepPhasedBreathing);
BENCHMARK(BM_OutsideLedFill);
BENCHMARK(BM_RunEffectPlaylist);
BENCHMARK(BM_ApplyKeyOverlays);
BENCHMARK(BM_SyncStep);

void BM_LightThreadLoad(benchmark::State& state) {
    tavrik::devsim::SimFixture sim;
    auto& device = sim.Plug(tavrik::devsim::ProductKind::KeyboardCable);
    BenchPage page;
    // ConnectKeyboard skips the benchmark with an error when the emulated keyboard cannot be
    // reached, and returns before any threads start.
    if (!kbbench::ConnectKeyboard(page, device, state)) return;
    kbbench::ThreadCpuTicks ticks;
    // The page is handed ticks as a tick source; the reported figure is ticks.Percent(), read
    // inside the loop.
    page.SetTickSources(&ticks, nullptr);
    // Argument 1: the pass loop alone (lights off, no per-key effects), for comparison.
    const bool loopOnly = state.range(0) == 1;
    LightSetting light{};
    // Argument 1 uses mode 20 for the bare pass loop; argument 0 uses mode 6, which the label
    // calls reactive ripple.
    light.mode = loopOnly ? 20 : 6;
    light.speed = 4;
    light.brightness = 5;
    light.colorful = 1;
    page.SetLightSetting(light);
    page.ApplyLightProfile();
    // The per-key effects are set after the profile is applied.
    if (!loopOnly) page.FullKeyEffects();
    double percent = 0;
    // With Iterations(1) the body runs once: the threads start, the benchmark sleeps for 10000 ms,
    // reads the percent while they still run, and then stops them.
    for (auto _ : state) {
        page.StartLightThreads();
        win::Sleep(10000);
        percent = ticks.Percent();
        page.StopLightThreads();
    }
    // Closes the channel that ConnectKeyboard opened.
    tavrik::test::CloseCommandChannel(page.CommandChannel());
    state.counters["thread_cpu_percent"] = percent;
    state.SetLabel(loopOnly ? "pass loop only: lights off, no per-key effects"
                            : "reactive ripple, speed 4, 170 per-key effects (goal 1 %)");
}
BENCHMARK(BM_LightThreadLoad)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
