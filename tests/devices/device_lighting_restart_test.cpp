// The lighting of the mouse, the mouse pad and the headset started again (a
// mode change, a profile loaded, the defaults restored, a reconnect) shows
// the mode within a few frames and still shows it seconds later, through the
// real light thread bound to the emulated device: a restart that darkens the LEDs, also in a mode whose step
// paints them the same every time, has them painted again.
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tests/devices/lit_device_test_support.h"
#include "tests/devices/mouse_test_support.h"
#include "tests/keyboard/driven_tick_source.h"
#include "tests/keyboard/preview_frames.h"
#include "tests/link/test_light_setting.h"
#include "tests/support/own_steps.h"

namespace {

using devicestest::Emulator;
using devicestest::ProductKind;
using kbtest::DrivenTickSource;
using kbtest::kShownWithinMs;
using kbtest::kStillShownAfterMs;

constexpr uint32_t kFrameMs = kPreviewFrameMs;
constexpr uint8_t kBreathingMode = 2;
constexpr uint8_t kStaticMode = 3;
constexpr uint8_t kSpectrumMode = 1;

struct DeviceKind {
    const char* name;
    ProductKind product;
    uint8_t lightsOffMode;
};

void PrintTo(const DeviceKind& kind, std::ostream* out) { *out << kind.name; }

// One page with its emulated device, its light thread on the driven clock.
struct BoundDevice {
    Emulator* device = nullptr;
    CDeviceFamilyPage* page = nullptr;
    std::function<void()> stop;
};

class DeviceLightingRestart : public ::testing::TestWithParam<DeviceKind> {
protected:
    void SetUp() override {
        ticks.HoldWakes();
        if (GetParam().product == ProductKind::MouseCable) {
            mouse = std::make_unique<mousetest::BoundMouse>(ProductKind::MouseCable);
            mouse->page->SetTickSource(&ticks);
            bound = {&mouse->device, mouse->page.get(), [this] { mouse->page->StopLightThread(); }};
        } else {
            lit = std::make_unique<devicestest::BoundPage>(GetParam().product);
            lit->page->SetTickSource(&ticks);
            bound = {&lit->device, lit->page.get(), [this] { lit->page->StopLightThread(); }};
        }
        ASSERT_TRUE(tavrik::test::ConnectThroughWorker(*bound.page));
    }
    void TearDown() override { bound.stop(); }

    void Pick(uint8_t mode) { bound.page->CommitLighting(tavrik::test::TestLightSetting(mode, 0, 4, {200, 100, 50})); }

    // The preview's frames over `ms`: the light thread's passes, then the
    // frame the entry's timer draws.
    void RunFrames(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += kFrameMs) {
            ticks.RunFrame(kFrameMs);
            bound.page->SendLedFrame();
        }
    }

    // Whether every LED shows the page's lighting within `ms` of frames
    // (ShownWithinFrames): the static colour, dark, or lit in Breathing.
    bool ShownWithin(uint32_t ms, std::string* missed) {
        const LightSetting s = bound.page->CurrentLightSetting();
        const bool off = s.mode == GetParam().lightsOffMode;
        const auto shows = [&](int i) {
            const LedColor led = bound.page->Leds().GetLed(i);
            const bool lit = led.brightness != 0 && (led.r | led.g | led.b) != 0;
            if (off) return !lit;
            return lit && (s.colorful || (led.r == s.red && led.g == s.green && led.b == s.blue));
        };
        std::vector<int> leds(size_t(bound.page->Leds().GetLedCount()));
        std::iota(leds.begin(), leds.end(), 0);
        return kbtest::ShownWithinFrames(
            int(ms / kFrameMs), off || s.mode == kStaticMode, leds, [this] { RunFrames(kFrameMs); }, shows, missed);
    }

    DrivenTickSource ticks;
    std::unique_ptr<mousetest::BoundMouse> mouse;
    std::unique_ptr<devicestest::BoundPage> lit;
    BoundDevice bound;
};

const DeviceKind kKinds[] = {
    {"Mouse", ProductKind::MouseCable, 9},
    {"MousePad", ProductKind::MousePad, 8},
    {"Headset", ProductKind::Headset, 8},
};

INSTANTIATE_TEST_SUITE_P(Devices, DeviceLightingRestart, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DeviceLightingRestart, TheModeShowsAgainWithinAFewFramesAndKeepsShowing) {
    struct Path {
        const char* name;
        std::function<void(uint8_t mode)> run;
    };
    const Path paths[] = {
        {"mode change",
         [&](uint8_t mode) {
             Pick(kSpectrumMode);
             RunFrames(3 * kFrameMs);
             Pick(mode);
         }},
        {"profile load",
         [&](uint8_t) {
             bound.page->LoadProfile(1);
             bound.page->RefreshPage(1);
         }},
        {"defaults", [&](uint8_t) { bound.page->RestoreDefaultProfile(); }},
        {"reconnect",
         [&](uint8_t) {
             tavrik::test::CloseCommandChannel(bound.page->CommandChannel());
             RunFrames(2 * kFrameMs);
             ASSERT_TRUE(tavrik::test::OpenCommandChannel(bound.page->CommandChannel(), *bound.device));
             ASSERT_TRUE(tavrik::test::ConnectThroughWorker(*bound.page));
         }},
    };
    const struct {
        const char* name;
        uint8_t mode;
    } lightings[] = {{"static", kStaticMode}, {"lights off", GetParam().lightsOffMode}, {"breathing", kBreathingMode}};
    std::string missed;
    for (const Path& path : paths) {
        for (const auto& lighting : lightings) {
            SCOPED_TRACE(std::string(path.name) + ", " + lighting.name);
            Pick(lighting.mode);
            ASSERT_TRUE(ShownWithin(kShownWithinMs, &missed)) << "before the restart, not shown:" << missed;
            ASSERT_NO_FATAL_FAILURE(path.run(lighting.mode));
            EXPECT_TRUE(ShownWithin(kShownWithinMs, &missed)) << "after the restart, not shown:" << missed;
            RunFrames(kStillShownAfterMs);
            EXPECT_TRUE(ShownWithin(kShownWithinMs, &missed)) << "5 s after the restart, not shown:" << missed;
        }
    }
}

}  // namespace
