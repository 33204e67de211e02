// The lighting sync across devices: its five steps, its pacing on the sync
// thread, emulated keyboards in and out of sync, device lists that change
// while the thread runs, and a stop while it idles.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "keyboard/lighting_sync.h"
#include "platform/os/event.h"
#include "platform/os/handle.h"
#include "platform/os/thread.h"
#include "tests/keyboard/effect_test_support.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace kbtest;
using Values = SyncLightState::Values;

// Only effect, direction, colorful and speed vary between callers; brightness 5 and colour 10, 20,
// 30 stay fixed, so an expected lit colour can be written as {10, 20, 30, level}.
Values Setting(uint8_t effect, uint8_t direction = 1, uint8_t colorful = 0, uint8_t speed = 4) {
    Values v;
    v.effect = effect;
    v.brightness = 5;
    v.speed = speed;
    v.direction = direction;
    v.colorful = colorful;
    v.red = 10;
    v.green = 20;
    v.blue = 30;
    return v;
}

// One call of Step from `before`, after the clock moves `advanceMs`. `expected` is checked on LEDs
// 0 and 14, and `hueAfter` is checked against the hue field that matches the effect.
struct StepCase {
    const char* name;
    Values setting;
    LightingSync::State before;
    uint32_t advanceMs;  // clock movement before the step
    LedColor expected;
    uint8_t hueAfter;  // breathing or colour-cycle hue, or flash hue
};

// A device page in sync, 15 LEDs.
struct SyncedPage {
    // The sync flag of 1 lets Step draw on this page; the step test clears it on a second page to
    // get one that must be skipped.
    SyncedPage() {
        page.SetLedCount(15);
        page.CommandChannel().SetSyncFlag(1);
    }
    CCorvaneUSBDevice page;
};

TEST(LightingSyncSteps, EachEffectBroadcastsItsColour) {
    const StepCase cases[] = {
        {"breathing", Setting(0), {}, 0, {10, 20, 30, Shade(BreathCurve[1])}, 0},
        {"breathing backwards", Setting(0, 0), {}, 0, {10, 20, 30, Shade(BreathCurve[127])}, 0},
        {"breathing colourful, phase 0", Setting(0, 1, 1), {127, 0}, 0, Wheel(16, 0), 16},
        {"breathing colourful, phase 1", Setting(0, 1, 1), {0, 16}, 0, Wheel(32, Shade(BreathCurve[1])), 32},
        {"breathing colourful, phase 2", Setting(0, 1, 1), {1, 32}, 0, Wheel(32, Shade(BreathCurve[2])), 32},
        {"breathing colourful, backwards to 0", Setting(0, 0, 1), {1, 176}, 0, Wheel(0, 0), 0},
        {"static", Setting(1), {}, 0, {10, 20, 30, 255}, 0},
        {"flash before its period", Setting(2), {}, 0, {}, 0},
        {"flash on", Setting(2), {}, 1400, {10, 20, 30, 255}, 14},
        {"flash colourful", Setting(2, 1, 1, 0), {0, 0, 0, 0, 14}, 5600, Wheel(28, 255), 28},
        {"flash off", Setting(2), {0, 0, 0, 1, 14, 1000}, 1400, {}, 28},
        {"colour cycle", Setting(3), {0, 0, 7}, 0, Wheel(8, 255), 8},
        {"colour cycle ignores the direction", Setting(3, 0), {0, 0, 191}, 0, Wheel(0, 255), 0},
        {"off", Setting(4), {}, 0, {}, 0},
        {"unknown effect draws nothing", Setting(9), {}, 0, {1, 1, 1, 1}, 0},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh pages, clock and sync for each case, so no hue or flash state carries from one
        // case into the next.
        SyncedPage a;
        SyncedPage unsynced;
        unsynced.page.CommandChannel().SetSyncFlag(0);
        DrivenTickSource clock;
        // Both the provider and the list passed to Step hold the unsynced page, so its unchanged
        // LED 0 shows that the step itself skips pages whose flag is 0.
        LightingSync sync([&] { return std::vector<CCorvaneUSBDevice*>{&a.page, &unsynced.page}; });
        sync.SetTickSource(&clock);
        sync.SetState(c.before);
        // The {1, 1, 1, 1} fill makes a dark result prove that the step wrote zeros. It also lets
        // "unknown effect draws nothing" expect the fill back unchanged.
        for (int i = 0; i < 15; ++i) {
            a.page.SetLedColor(i, PackLedColor({1, 1, 1, 1}));
            unsynced.page.SetLedColor(i, PackLedColor({1, 1, 1, 1}));
        }
        // The flash cases depend on this move: "flash on" advances 1400 ms and expects full colour
        // with flashHue 14, while "flash before its period" advances 0 ms and stays dark.
        clock.Advance(c.advanceMs);
        sync.Step(c.setting, {&a.page, &unsynced.page});
        for (int i : {0, 14}) EXPECT_EQ(a.page.Leds().GetLed(i), c.expected) << i;
        EXPECT_EQ(unsynced.page.Leds().GetLed(0), (LedColor{1, 1, 1, 1}));
        const LightingSync::State after = sync.GetState();
        // Effect 0 keeps its hue in breathHue, effect 2 in flashHue, and every other effect,
        // including off and unknown, in cycleHue.
        const uint8_t hue = c.setting.effect == 0   ? after.breathHue
                            : c.setting.effect == 2 ? after.flashHue
                                                    : after.cycleHue;
        EXPECT_EQ(hue, c.hueAfter);
    }
}

TEST(LightingSyncSteps, ForwardersTakeTheProcessSettingAndTheCurrentDevices) {
    SyncedPage a;
    LightingSync sync([&] { return std::vector<CCorvaneUSBDevice*>{&a.page}; });
    GetSyncLightState().Store(Setting(1));
    sync.StaticStep();
    EXPECT_EQ(a.page.Leds().GetLed(3), (LedColor{10, 20, 30, 255}));
    sync.OffStep();
    EXPECT_EQ(a.page.Leds().GetLed(3), LedColor{});
    // As in the step cases, where {0, 0, 7} draws Wheel(8), a cycle step draws the hue after the
    // one it held, so a fresh sync shows Wheel(1, 255).
    sync.ColorCycleStep();
    EXPECT_EQ(a.page.Leds().GetLed(3), Wheel(1, 255));
    // Broadcast stores the packed word as given, so it is read back with GetLedColor rather than
    // GetLed.
    sync.Broadcast(7, 8, 9, 10);
    EXPECT_EQ(a.page.Leds().GetLedColor(3), PackLedColor({7, 8, 9, 10}));
    // GetSyncLightState is process-wide; resetting it keeps this test's setting out of later
    // tests.
    GetSyncLightState().Store(Values{});
}

// Three emulated keyboards, two of them in sync.
class LightingSyncThread : public ::testing::Test {
protected:
    // The first emulator is kept so a test can reopen that channel. Only first and second join the
    // sync; third stays out as the page whose colours must not change.
    void SetUp() override {
        for (auto* kb : {&first, &second, &third}) {
            auto& device = sim.Plug(ProductKind::KeyboardCable);
            if (kb == &first) firstDevice = &device;
            SetUpPage(kb->page);
            kb->page.CommandChannel().m_timeouts = FastTimeouts();
            ASSERT_TRUE(tavrik::test::OpenCommandChannel(kb->page.CommandChannel(), device));
        }
        first.page.CommandChannel().SetSyncFlag(1);
        second.page.CommandChannel().SetSyncFlag(1);
        // With the driven clock, the thread's waits advance only through RunPasses, so tests count
        // passes instead of sleeping.
        sync.SetTickSource(&clock);
    }
    void TearDown() override {
        // The thread is joined before the channels it writes to are closed.
        Stop();
        for (auto* kb : {&first, &second, &third}) tavrik::test::CloseCommandChannel(kb->page.CommandChannel());
    }
    void Start() {
        // A manual-reset event stays signalled once set, so Run sees the stop at whichever wait it
        // is in.
        stop = win::CreateEventW(nullptr, win::TRUE, win::FALSE, nullptr);
        thread = std::thread([this] { sync.Run(stop); });
    }
    void Stop() {
        // The joinable check lets TearDown call Stop after a test already stopped the thread, or
        // never started it.
        if (!thread.joinable()) return;
        win::SetEvent(stop);
        thread.join();
        win::CloseHandle(stop);
    }
    // The copy is taken under listLock because the test thread edits `devices` while the sync
    // thread calls this provider.
    std::vector<CCorvaneUSBDevice*> Devices() {
        std::lock_guard lock(listLock);
        return devices;
    }

    struct Page {
        CCorvaneKeyboardDevice page;
    };
    tavrik::devsim::SimFixture sim;
    Page first, second, third;
    Emulator* firstDevice = nullptr;
    Page spare;  // joins the lists while the thread runs
    std::mutex listLock;
    std::vector<CCorvaneUSBDevice*> devices{&first.page, &second.page, &third.page};
    DrivenTickSource clock;
    // Declared after listLock and devices, so both are constructed before the provider can run.
    LightingSync sync{[this] { return Devices(); }};
    win::HANDLE stop = nullptr;
    std::thread thread;
};

TEST_F(LightingSyncThread, StepsEverySpeedPeriodOfTicks) {
    // Ticks per step for each speed, from 28 ticks at speed 0 down to 7 at speed 4. Each 2 ms pass
    // is one tick, so period - 1 passes leave the hue and one more moves it by 1.
    const std::pair<uint8_t, int> periods[] = {{0, 28}, {1, 23}, {2, 18}, {3, 13}, {4, 7}};
    // The colour cycle is used because each of its steps moves cycleHue by one.
    GetSyncLightState().Store(Setting(3));
    Start();
    for (auto [speed, period] : periods) {
        SCOPED_TRACE(int(speed));
        GetSyncLightState().speed.store(speed);
        const uint8_t hue = sync.GetState().cycleHue;
        clock.RunPasses(period - 1, 2);
        EXPECT_EQ(sync.GetState().cycleHue, hue);
        clock.RunPasses(1, 2);
        EXPECT_EQ(sync.GetState().cycleHue, hue + 1);
    }
    // A tick needs 2 ms: at 1 ms a pass, 7 ticks take 14 passes.
    const uint8_t hue = sync.GetState().cycleHue;
    // Speed is still 4 from the last round of the loop.
    clock.RunPasses(13, 1);
    EXPECT_EQ(sync.GetState().cycleHue, hue);
    clock.RunPasses(1, 1);
    EXPECT_EQ(sync.GetState().cycleHue, hue + 1);
}

TEST_F(LightingSyncThread, SyncedKeyboardsShowTheSameColoursAndOthersKeepTheirs) {
    third.page.SetLedColor(5, PackLedColor({9, 9, 9, 9}));
    GetSyncLightState().Store(Setting(0, 1, 1, 4));
    Start();
    // Each round is 7 two-millisecond passes, one step at speed 4. After each round, all 170 LEDs
    // of both synced keyboards must equal first's LED 0.
    for (int pass = 0; pass < 60; ++pass) {
        clock.RunPasses(7, 2);
        const uint32_t word = first.page.GetLedColor(0);
        for (int i = 0; i < 170; ++i) {
            ASSERT_EQ(first.page.GetLedColor(i), word) << i;
            ASSERT_EQ(second.page.GetLedColor(i), word) << i;
        }
    }
    // This rules out the rounds having matched only because nothing was drawn.
    EXPECT_NE(first.page.GetLedColor(0), 0u);
    EXPECT_EQ(third.page.GetLedColor(5), PackLedColor({9, 9, 9, 9}));
    EXPECT_EQ(third.page.GetLedColor(6), 0u);
}

// No open synced device remains, since third was never synced. The thread should sleep after one
// pass, with no pause and no colour drawn.
TEST_F(LightingSyncThread, SleepsWithoutAnOpenSyncedDeviceAndKeepsFeedingAClosedOne) {
    first.page.CommandChannel().SetSyncFlag(0);
    second.page.CommandChannel().SetSyncFlag(0);
    tavrik::test::CloseCommandChannel(second.page.CommandChannel());
    GetSyncLightState().Store(Setting(1, 1, 0, 5));
    Start();
    clock.RunPasses(1, 2);
    EXPECT_TRUE(clock.Asleep());
    // The pass count is recorded so each change below can be shown to cost exactly one more pass.
    uint64_t passes = clock.Passes();
    EXPECT_TRUE(clock.Pauses().empty());
    EXPECT_EQ(first.page.GetLedColor(0), 0u);

    // Changes that give it no work cost one look each: a synced device whose
    // channel is closed, an open one that leaves the sync.
    const std::function<void()> noWork[] = {
        [&] { second.page.CommandChannel().SetSyncFlag(1); },
        [&] {
            // Third joins and leaves before the pass, so the thread's look finds it out of the
            // sync.
            third.page.CommandChannel().SetSyncFlag(1);
            third.page.CommandChannel().SetSyncFlag(0);
        },
    };
    for (const auto& change : noWork) {
        change();
        clock.RunPasses(1, 2);
        EXPECT_TRUE(clock.Asleep());
        EXPECT_EQ(clock.Passes(), passes + 1);
        passes = clock.Passes();
    }
    // Second is synced but its channel is closed; with no open synced device, nothing is drawn to
    // it.
    EXPECT_EQ(second.page.GetLedColor(0), 0u);

    // An open device joining the sync wakes it; it keeps the closed synced one lit.
    first.page.CommandChannel().SetSyncFlag(1);
    clock.RunPasses(2, 2);
    EXPECT_EQ(second.page.GetLedColor(0), PackLedColor({10, 20, 30, 255}));
    EXPECT_EQ(first.page.GetLedColor(0), PackLedColor({10, 20, 30, 255}));

    // The synced channel closes: asleep again; it reopens: awake.
    tavrik::test::CloseCommandChannel(first.page.CommandChannel());
    clock.RunPasses(1, 2);
    EXPECT_TRUE(clock.Asleep());
    // LED 0 is cleared while the thread sleeps, so the colour after reopening proves that a new
    // step wrote it.
    first.page.SetLedColor(0, 0);
    ASSERT_TRUE(tavrik::test::OpenCommandChannel(first.page.CommandChannel(), *firstDevice));
    clock.RunPasses(1, 2);
    EXPECT_EQ(first.page.GetLedColor(0), PackLedColor({10, 20, 30, 255}));
}

TEST_F(LightingSyncThread, DevicesLeaveAndJoinWhileTheThreadRuns) {
    // With no driven clock, the system clock drives the thread, so its steps race with the list
    // edits below.
    sync.SetTickSource(nullptr);  // the system clock: the thread runs freely
    GetSyncLightState().Store(Setting(3, 1, 0, 5));
    Start();
    CCorvaneKeyboardDevice& extra = spare.page;
    SetUpPage(extra);
    extra.CommandChannel().SetSyncFlag(1);
    const auto deadline = tavrik::test::Deadline(std::chrono::seconds(20));
    bool seenLit = false;
    // The loop runs at least 2000 rounds and keeps going until extra has been seen lit, bounded by
    // the 20 s deadline.
    for (int round = 0; round < 2000 || !seenLit; ++round) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        seenLit = seenLit || extra.GetLedColor(0) != 0;
        std::lock_guard lock(listLock);
        // Odd rounds drop the front and append extra; even rounds drop the back and put first in
        // front. Each round ends with three entries, sometimes repeated ones.
        if (round % 2) {
            devices.erase(devices.begin());
            devices.push_back(&extra);
        } else {
            devices.pop_back();
            devices.insert(devices.begin(), &first.page);
        }
        // The effect cycles through 0 to 4 so the thread meets every effect while the list
        // changes.
        GetSyncLightState().effect.store(uint8_t(round % 5));
    }
    // Once the thread has joined, `devices` is read without the lock.
    Stop();
    EXPECT_EQ(devices.size(), 3u);
}

// The system's waits, noting when the thread has gone to sleep on its events.
class NotedSleep : public LightTickSource {
public:
    bool WaitPass(win::HANDLE stop, uint32_t ms) override { return SystemTickSource().WaitPass(stop, ms); }
    bool Pause(win::HANDLE stop, uint32_t ms) override { return SystemTickSource().Pause(stop, ms); }
    // Each Sleep call is counted, the waiting test is woken, and then the base class sleeps on the
    // events. The other three waits pass straight to a system tick source.
    bool Sleep(win::HANDLE stop, win::HANDLE wake) override {
        {
            std::lock_guard lock(mutex);
            ++sleeps;
        }
        changed.notify_all();
        return LightTickSource::Sleep(stop, wake);
    }
    uint32_t Now() override { return SystemTickSource().Now(); }
    std::mutex mutex;
    std::condition_variable changed;
    int sleeps = 0;
};

TEST(LightingSyncStop, StopWhileIdleEndsWithinTheBound) {
    NotedSleep ticks;
    // The empty device list gives the thread no work, so it goes to sleep.
    LightingSync sync([] { return std::vector<CCorvaneUSBDevice*>{}; });
    sync.SetTickSource(&ticks);
    win::HANDLE stop = win::CreateEventW(nullptr, win::TRUE, win::FALSE, nullptr);
    // The promise is fulfilled only after Run returns. This lets the test bound the stop with
    // wait_for instead of a join that could block indefinitely.
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread thread([&] {
        sync.Run(stop);
        ended.set_value();
    });
    {
        // The predicate also covers a Sleep that happened before the wait began.
        std::unique_lock lock(ticks.mutex);
        EXPECT_TRUE(ticks.changed.wait_for(lock, tavrik::test::WaitBound(std::chrono::seconds(20)),
                                           [&] { return ticks.sleeps > 0; }));
    }
    // The stop is signalled only after the thread has slept, so what is measured is a stop from
    // idle.
    win::SetEvent(stop);
    EXPECT_EQ(done.wait_for(tavrik::test::WaitBound(std::chrono::milliseconds(win::kWorkerStopBoundMs))),
              std::future_status::ready);
    thread.join();
    win::CloseHandle(stop);
}

}  // namespace
