// The light threads of the mouse, headset and mouse-pad pages driven pass by
// pass: with the command channel closed or the lighting sync driving the LEDs
// a pass has nothing to do, and the thread sleeps on its events without
// passes until the change that gives it work wakes it.
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "link/led_color.h"
#include "link/light_setting.h"
#include "tests/devices/lit_device_test_support.h"
#include "tests/devices/mouse_test_support.h"
#include "tests/keyboard/driven_tick_source.h"
#include "tests/link/test_light_setting.h"

namespace {

using devicestest::Emulator;
using devicestest::ProductKind;
using kbtest::DrivenTickSource;

// One page with its emulated device, its light thread on the driven clock.
struct ThreadedPage {
    Emulator* device = nullptr;
    CCorvaneUSBDevice* page = nullptr;
    std::function<void()> start;
    std::function<void()> stop;
};

struct PageKind {
    const char* name;
    ProductKind product;
};

void PrintTo(const PageKind& kind, std::ostream* out) { *out << kind.name; }

class LightThreadSleep : public ::testing::TestWithParam<PageKind> {
protected:
    void SetUp() override {
        if (GetParam().product == ProductKind::MouseCable) {
            mouse = std::make_unique<mousetest::BoundMouse>(ProductKind::MouseCable);
            mouse->page->SetTickSource(&ticks);
            bound = {&mouse->device, mouse->page.get(), [this] { mouse->page->StartLightThread(); },
                     [this] { mouse->page->StopLightThread(); }};
        } else {
            lit = std::make_unique<devicestest::BoundPage>(GetParam().product);
            lit->page->SetTickSource(&ticks);
            bound = {&lit->device, lit->page.get(), [this] { lit->page->StartLightThread(); },
                     [this] { lit->page->StopLightThread(); }};
        }
    }
    void TearDown() override { bound.stop(); }

    CDeviceProtocol& Channel() { return bound.page->CommandChannel(); }

    // A change that gives the thread no work costs it one look, after which
    // it sleeps again without passes.
    void ExpectOneLookAndSleep(const std::function<void()>& change) {
        const uint64_t passes = ticks.Passes();
        change();
        ticks.RunPasses(1, 2);
        EXPECT_TRUE(ticks.Asleep());
        EXPECT_EQ(ticks.Passes(), passes + 1);
    }

    // After the change that gives the page work its thread runs passes.
    void ExpectPassesRun(const std::function<void()>& change) {
        change();
        ticks.RunPasses(3, 2);
        EXPECT_FALSE(ticks.AsleepNow());
    }

    DrivenTickSource ticks;
    std::unique_ptr<mousetest::BoundMouse> mouse;
    std::unique_ptr<devicestest::BoundPage> lit;
    ThreadedPage bound;
};

const PageKind kKinds[] = {
    {"Mouse", ProductKind::MouseCable},
    {"Headset", ProductKind::Headset},
    {"MousePad", ProductKind::MousePad},
};

INSTANTIATE_TEST_SUITE_P(Pages, LightThreadSleep, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LightThreadSleep, ClosedChannelSleepsUntilItOpens) {
    tavrik::test::CloseCommandChannel(Channel());
    bound.start();
    ticks.RunPasses(1, 2);
    EXPECT_TRUE(ticks.Asleep());
    EXPECT_TRUE(ticks.Pauses().empty()) << "no pause: nothing polls";

    CCorvaneUSBDevice other;
    ExpectOneLookAndSleep([&] { other.CommandChannel().SetSyncFlag(1); });
    ExpectOneLookAndSleep([&] { bound.page->SetWindowActive(1); });

    ExpectPassesRun([&] { ASSERT_TRUE(tavrik::test::OpenCommandChannel(Channel(), *bound.device)); });
}

// A page shown no more only animates buttons nobody sees: its thread sleeps
// until the page is shown again. The headset's thread sends the headset its
// frames whatever the window shows.
TEST_P(LightThreadSleep, PageShownNoMoreSleepsUntilShownAgain) {
    bound.page->SetPageShown(false);
    if (GetParam().product == ProductKind::Headset) {
        ExpectPassesRun([&] { bound.start(); });
        return;
    }
    bound.start();
    ticks.RunPasses(1, 2);
    EXPECT_TRUE(ticks.Asleep());
    ExpectOneLookAndSleep([&] { bound.page->SetWindowActive(1); });
    ExpectPassesRun([&] { bound.page->SetPageShown(true); });
}

TEST_P(LightThreadSleep, SyncedPageSleepsUntilItLeavesTheSync) {
    Channel().SetSyncFlag(1);
    bound.start();
    ticks.RunPasses(1, 2);
    EXPECT_TRUE(ticks.Asleep());
    // Closing and reopening its channel leaves it in the sync: still asleep.
    ExpectOneLookAndSleep([&] { tavrik::test::CloseCommandChannel(Channel()); });
    ExpectOneLookAndSleep([&] { ASSERT_TRUE(tavrik::test::OpenCommandChannel(Channel(), *bound.device)); });

    ExpectPassesRun([&] { Channel().SetSyncFlag(0); });
}

// In a steady mode (Static, lights off) one step paints the LEDs for good:
// the thread of a page seen steps once and sleeps, and whatever changes what
// the step paints from wakes it for the step that paints the change.
struct SteadyKind {
    const char* name;
    ProductKind product;
    uint8_t staticMode;
    uint8_t offMode;
};

void PrintTo(const SteadyKind& kind, std::ostream* out) { *out << kind.name; }

class SteadyLightThread;

struct SteadyChange {
    const char* name;
    // What LED 0 shows once the thread sleeps again, in the page's colours.
    LedColor shown;
    std::function<void(SteadyLightThread&)> change;
};

void PrintTo(const SteadyChange& change, std::ostream* out) { *out << change.name; }

constexpr LedColor kRed{200, 0, 0, 0};
constexpr LedColor kBlue{0, 0, 200, 0};
constexpr LedColor kDark{0, 0, 0, 0};

class SteadyLightThread : public ::testing::TestWithParam<std::tuple<SteadyKind, SteadyChange>> {
public:
    void SetUp() override {
        const SteadyKind& kind = std::get<0>(GetParam());
        if (kind.product == ProductKind::MouseCable) {
            mouse = std::make_unique<mousetest::BoundMouse>(ProductKind::MouseCable);
            mouse->page->SetTickSource(&ticks);
            page = mouse->page.get();
            document = &mouse->page->Document();
        } else {
            lit = std::make_unique<devicestest::BoundPage>(kind.product);
            lit->page->SetTickSource(&ticks);
            page = lit->page.get();
        }
    }
    void TearDown() override {
        if (mouse) mouse->page->StopLightThread();
        if (lit) lit->page->StopLightThread();
    }

    static LightSetting Lighting(uint8_t mode, LedColor colour) {
        return tavrik::test::TestLightSetting(mode, 0, kMaxBrightnessLevel, {colour.r, colour.g, colour.b});
    }
    // The lighting as a profile brings it: the document's, applied.
    void ApplyProfile(uint8_t mode, LedColor colour) {
        if (lit) {
            // The pad's lighting as its profile's apply leaves it.
            lit->page->SetLightSetting(Lighting(mode, colour));
            lit->page->SetLightBlock(light_block::WithLighting(lit->page->GetLightBlock(), Lighting(mode, colour)));
            return;
        }
        document->SetLightInfo(Lighting(mode, colour));
        page->ApplyLightProfile();
    }
    void StartThread() {
        if (mouse) mouse->page->StartLightThread();
        if (lit) lit->page->StartLightThread();
    }
    // Lets the thread run its frames until it sleeps on its events; the bound
    // only ends a thread that never does.
    bool RunUntilAsleep() {
        for (int frame = 0; frame < 200; ++frame) {
            if (ticks.AsleepNow()) return true;
            ticks.RunPasses(1, 2 * kPreviewFrameMs);
        }
        return ticks.AsleepNow();
    }
    bool Shows(LedColor colour) {
        const LedColor led = page->Leds().GetLed(0);
        return led.r == colour.r && led.g == colour.g && led.b == colour.b;
    }
    uint8_t StaticMode() const { return std::get<0>(GetParam()).staticMode; }
    uint8_t OffMode() const { return std::get<0>(GetParam()).offMode; }

    DrivenTickSource ticks;
    std::unique_ptr<mousetest::BoundMouse> mouse;
    std::unique_ptr<devicestest::BoundPage> lit;
    CCorvaneUSBDevice* page = nullptr;
    CBasicProfiledata* document = nullptr;
};

const SteadyKind kSteadyKinds[] = {
    {"Mouse", ProductKind::MouseCable, 3, 9},
    {"MousePad", ProductKind::MousePad, CCorvaneLitDevice::kModeStatic, CCorvaneLitDevice::kModeOff},
};

const SteadyChange kSteadyChanges[] = {
    {"AnotherColour", kBlue, [](SteadyLightThread& t) { t.page->SetLightSetting(t.Lighting(t.StaticMode(), kBlue)); }},
    {"ProfileInAnotherColour", kBlue, [](SteadyLightThread& t) { t.ApplyProfile(t.StaticMode(), kBlue); }},
    {"LightsOff", kDark, [](SteadyLightThread& t) { t.ApplyProfile(t.OffMode(), kRed); }},
    // The sync paints the LEDs over; once it ends the step paints them again.
    {"SyncPaintedTheLeds", kRed,
     [](SteadyLightThread& t) {
         t.page->CommandChannel().SetSyncFlag(1);
         t.page->SetLedColor(0, PackLedColor({0, 200, 0, 255}));
         t.page->CommandChannel().SetSyncFlag(0);
     }},
    // A change while another page is shown is stepped once the page shows again.
    {"ColourChangedWhileUnseen", kBlue,
     [](SteadyLightThread& t) {
         t.page->SetPageShown(false);
         t.page->SetLightSetting(t.Lighting(t.StaticMode(), kBlue));
         ASSERT_TRUE(t.RunUntilAsleep());
         EXPECT_TRUE(t.Shows(kRed)) << "an unseen page stepped";
         t.page->SetPageShown(true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Pages, SteadyLightThread,
                         ::testing::Combine(::testing::ValuesIn(kSteadyKinds), ::testing::ValuesIn(kSteadyChanges)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(SteadyLightThread, StepsOnceAndSleepsUntilWhatTheStepPaintsFromChanges) {
    ApplyProfile(StaticMode(), kRed);
    StartThread();
    ASSERT_TRUE(RunUntilAsleep()) << "the thread keeps passing in a steady mode";
    EXPECT_TRUE(Shows(kRed));

    // What gives the step nothing new wakes it for one look at most.
    const size_t looks = ticks.Waits().size();
    page->SetLightSetting(Lighting(StaticMode(), kRed));
    page->SetWindowActive(1);
    ASSERT_TRUE(ticks.WaitingAfter(looks));
    ticks.RunPasses(1, 2 * kPreviewFrameMs);
    EXPECT_TRUE(ticks.AsleepNow());

    const size_t waits = ticks.Waits().size();
    std::get<1>(GetParam()).change(*this);
    ASSERT_TRUE(ticks.WaitingAfter(waits)) << "the change did not wake the thread";
    ASSERT_TRUE(RunUntilAsleep()) << "the thread keeps passing after the change";
    const LedColor led = page->Leds().GetLed(0);
    EXPECT_TRUE(Shows(std::get<1>(GetParam()).shown)) << int(led.r) << "," << int(led.g) << "," << int(led.b);
}

}  // namespace
