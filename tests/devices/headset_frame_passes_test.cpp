// The headset's frames go from its light thread: at each frame the thread runs
// the passes that fell due every 2 ms since the last, each at its own time,
// then sends the LEDs, so the emulated headset receives what a pass every 2 ms
// painted, whether or not its page is shown.
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/devices/lit_device_test_support.h"
#include "tests/keyboard/driven_tick_source.h"

namespace {

using namespace devicestest;
using kbtest::DrivenTickSource;
using tavrik::devsim::LedFrameView;
using tavrik::devsim::ViewLedFrame;

constexpr uint32_t kPassMs = 2;

struct ModeCase {
    const char* name;
    uint8_t mode;
    uint8_t speed;
    uint8_t colorful;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

void SetMode(CCorvaneLitDevice& page, const ModeCase& c) {
    LightSetting s;
    s.mode = c.mode;
    s.speed = c.speed;
    s.brightness = 5;
    s.colorful = c.colorful;
    s.direction = 1;
    s.red = 200;
    s.green = 100;
    s.blue = 50;
    page.SetLightSetting(s);
    HeadsetLightBlock block = page.GetLightBlock();
    block[light_block::kMode] = c.mode;
    block[light_block::kSpeed] = c.speed;
    block[light_block::kBrightness] = 5;
    block[light_block::kColorful] = c.colorful;
    page.SetLightBlock(block);
}

class HeadsetFramePasses : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        SetMode(*framed.page, GetParam());
        SetMode(*stepped.page, GetParam());
        framed.page->SetTickSource(&ticks);
        // Hidden to the tray, the window shows no page.
        framed.page->SetPageShown(false);
        framed.page->SetWindowActive(0);
        framed.page->StartLightThread();
    }

    // One frame of the light thread, `gap` after the one before.
    void Frame(uint32_t gap) { ticks.RunPasses(1, gap); }

    // The reference: a pass every 2 ms from the thread's start up to `now`.
    void StepTo(uint32_t now) {
        while (now - steppedAt >= kPassMs) {
            steppedAt += kPassMs;
            stepped.page->RunLightPass(steppedPasses, steppedAt);
        }
    }

    static LedFrameView Sent(Emulator& device) {
        auto lock = device.Lock();
        return ViewLedFrame(device.Memory());
    }

    // The clock outlives the page whose thread waits on it.
    DrivenTickSource ticks;
    BoundPage framed{ProductKind::Headset};
    BoundPage stepped{ProductKind::Headset};
    uint32_t steppedAt = 1000;  // the driven clock's start
    uint32_t steppedPasses = 0;
};

const ModeCase kModes[] = {
    {"WaveColourful", CCorvaneLitDevice::kModeWave, 4, 1},
    {"WavePlainFast", CCorvaneLitDevice::kModeWave, 6, 0},
    {"Spectrum", CCorvaneLitDevice::kModeSpectrum, 5, 1},
    {"Breathing", CCorvaneLitDevice::kModeBreathing, 3, 0},
    {"RingChase", CCorvaneLitDevice::kModeRingChase, 6, 1},
    {"RunningLight", CCorvaneLitDevice::kModeRunningLight, 5, 1},
    {"Flash", CCorvaneLitDevice::kModeFlash, 4, 1},
};

INSTANTIATE_TEST_SUITE_P(Modes, HeadsetFramePasses, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HeadsetFramePasses, FramesCarryWhatAPassEvery2MsPainted) {
    // Frames on time, late and early, for long enough that the fastest
    // flash (1.4 s) turns.
    const uint32_t gaps[] = {20, 20, 17, 23, 20, 3, 19, 39, 20, 20, 40, 20, 20, 20};
    std::vector<uint32_t> all;
    for (int round = 0; round < 10; ++round) all.insert(all.end(), std::begin(gaps), std::end(gaps));
    LedFrameView first;
    bool changed = false;
    uint32_t frames = 0;
    for (uint32_t gap : all) {
        SCOPED_TRACE("frame " + std::to_string(frames) + " at +" + std::to_string(gap) + " ms");
        Frame(gap);
        StepTo(ticks.Now());
        ASSERT_TRUE(stepped.page->SendLiveFrame());
        ++frames;
        // A frame that would send what the one before sent is not sent.
        const LedFrameView sent = Sent(framed.device);
        const LedFrameView expected = Sent(stepped.device);
        ASSERT_EQ(sent.errors, 0u) << sent.lastError;
        ASSERT_GT(sent.frames, 0u);
        EXPECT_EQ(sent.leds, expected.leds);
        if (frames == 1) first = sent;
        changed = changed || sent.leds != first.leds;
    }
    EXPECT_TRUE(changed) << "the mode animated nothing: the comparison says nothing";
}

// While the lighting sync drives the LEDs or the channel is closed the thread
// sleeps: no passes run, and that time is not caught up later.
TEST_P(HeadsetFramePasses, NoPassesWhileSyncedOrClosedAndNoCatchUpAfter) {
    struct Pause {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
    };
    CDeviceProtocol& channel = framed.page->CommandChannel();
    const Pause pauses[] = {
        {"synced", [&] { channel.SetSyncFlag(1); }, [&] { channel.SetSyncFlag(0); }},
        {"closed", [&] { tavrik::test::CloseCommandChannel(channel); },
         [&] { ASSERT_TRUE(tavrik::test::OpenCommandChannel(channel, framed.device)); }},
    };
    for (const Pause& p : pauses) {
        SCOPED_TRACE(p.name);
        Frame(20);
        StepTo(ticks.Now());
        const std::vector<uint32_t> before = [&] {
            std::vector<uint32_t> leds;
            for (int i = 0; i < CCorvaneHS6533Device::kHeadsetLeds; ++i)
                leds.push_back(framed.page->Leds().GetLedColor(i));
            return leds;
        }();
        p.begin();
        // The thread looks, and sleeps.
        Frame(300);
        ASSERT_TRUE(ticks.AsleepNow());
        for (int i = 0; i < CCorvaneHS6533Device::kHeadsetLeds; ++i)
            EXPECT_EQ(framed.page->Leds().GetLedColor(i), before[size_t(i)]) << "LED " << i << " stepped";
        p.end();
        // The reference skips the same time, without passes.
        steppedAt += 300;
        Frame(20);
        StepTo(ticks.Now());
        for (int i = 0; i < CCorvaneHS6533Device::kHeadsetLeds; ++i)
            EXPECT_EQ(framed.page->Leds().GetLedColor(i), stepped.page->Leds().GetLedColor(i)) << "LED " << i;
    }
}

}  // namespace
