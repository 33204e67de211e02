// The frame timer of a device entry, on a window's real timers: it rests while
// a frame would draw what the one before drew, and wakes at whatever may change
// what the page shows, whose next frame then draws it. A page whose LEDs
// change at every frame keeps the frame pace, and a page's threads may go on
// writing LEDs while the window and its entry go. The headset's frames go
// from its light thread: the window's frames never wait for its channel, and
// never take it from the headset's own reads.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "link/device/device_option_ui.h"
#include "link/device_packet.h"
#include "link/effect_tables.h"
#include "platform/os/message_queue.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/devices/lit_device_test_support.h"
#include "tests/link/test_light_setting.h"
#include "tests/shell/device_ui_fixture.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace devicestest;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

// LEDs the tests write themselves, and the colours of the static mode at full brightness.
constexpr LedColor kGreen{0, 200, 0, 255};
LedColor Lit(uint8_t red, uint8_t green, uint8_t blue) {
    return {red, green, blue, BrightnessLevelOf(kMaxBrightnessLevel)};
}

LightSetting StaticColour(uint8_t red, uint8_t green, uint8_t blue) {
    return tavrik::test::TestLightSetting(0, 0, kMaxBrightnessLevel, {red, green, blue});
}

// A page bound to its emulated device and to the entry of a shown window, its
// light buttons 0 and 1 bound to LEDs 0 and 1, in a lighting mode with its
// light thread running.
class FrameRest : public devtest::DeviceUiTest {
public:
    void Bind(ProductKind kind, uint8_t mode) {
        bound = std::make_unique<BoundPage>(kind);
        CCorvaneLitDevice& page = Page();
        auto* picture = new DuiLib::CContainerUI();
        picture->SetName(kind == ProductKind::Headset ? L"hs6533_device_key_light" : L"mousepad_device_key_light");
        for (int i = 0; i < 2; ++i) {
            buttons[i] = static_cast<CDeviceKeyButtonUI*>(CDeviceKeyButtonUI::CreateControl());
            buttons[i]->SetName(i == 0 ? L"light_0" : L"light_1");
            picture->Add(buttons[i]);
        }
        page.Add(picture);
        page.SetPageXml(kind == ProductKind::Headset ? L"XML\\DeviceXml\\hs6533device.xml"
                                                     : L"XML\\DeviceXml\\mousepaddevice.xml");
        page.BuildDevicePage();
        HeadsetLightBlock block{};
        block[light_block::kMode] = mode;
        block[light_block::kSpeed] = 9;
        page.SetLightBlock(block);
        page.SetLightSetting(StaticColour(200, 0, 0));
        page.StartLightThread();

        window = Open("<Window size=\"200,100\"><VerticalLayout name=\"root\"/></Window>", 200, 100);
        auto* root = window->Find<DuiLib::CContainerUI>(L"root");
        ASSERT_NE(root, nullptr);
        entry = new CDeviceOptionUI;
        root->Add(entry);
        entry->SetDevice(&page);
        entry->ArmTimer(TIMER_OPTION_FRAME, CDeviceOptionUI::kFirstFrameMs);
    }

    CCorvaneLitDevice& Page() { return *bound->page; }

    // Serves the window's messages and timers until `done` holds (the bound
    // only ends a hung run).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = tavrik::test::Deadline(std::chrono::seconds(10));
        for (;;) {
            devtest::Pump();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            win::MsgWaitForMultipleObjects(0, nullptr, 0, 5, win::QS_ALLINPUT);
        }
    }

    bool Rests() const { return entry->TimerPeriod(TIMER_OPTION_FRAME) == 0; }
    // The last frame the emulated headset took.
    tavrik::devsim::LedFrameView Sent() {
        auto lock = bound->device.Lock();
        return tavrik::devsim::ViewLedFrame(bound->device.Memory());
    }
    // The headset's reads and writes wait `ms` (scaled) for a reply.
    void ReadsWait(int ms) {
        ProtocolTimeouts timeouts = Page().CommandChannel().m_timeouts;
        timeouts.wiredRead = uint32_t(tavrik::test::WaitBoundMs(ms));
        Page().CommandChannel().m_timeouts = timeouts;
    }
    bool Shows(int button, LedColor led) const {
        return buttons[button]->GetLightColor() == KeyButtonColorWord(led) &&
               buttons[button]->GetLightLevel() == led.brightness;
    }

    std::unique_ptr<BoundPage> bound;
    devtest::SkinWindow* window = nullptr;
    CDeviceOptionUI* entry = nullptr;
    CDeviceKeyButtonUI* buttons[2] = {};
};

class StaticRest : public FrameRest, public ::testing::WithParamInterface<ProductKind> {};

INSTANTIATE_TEST_SUITE_P(Pages, StaticRest, ::testing::Values(ProductKind::MousePad, ProductKind::Headset),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST_P(StaticRest, AStaticPageRestsOnceAFrameFindsNoLedChanged) {
    Bind(GetParam(), CCorvaneLitDevice::kModeStatic);
    // The frames first draw the static colour, then rest, though the page's
    // light thread runs: writing the colour again changes no LED.
    ASSERT_TRUE(PumpUntil([&] { return Shows(0, Lit(200, 0, 0)) && Rests(); }))
        << "frame period " << entry->TimerPeriod(TIMER_OPTION_FRAME) << " ms";
    EXPECT_TRUE(entry->IsFrameResting());
    EXPECT_EQ(Page().RunningLightThreads(), 1);
}

// Each change wakes the resting frames, and the next frame draws it: the LED
// (or, for a change elsewhere, the button an earlier frame coloured and
// something else painted over) shows the LED vector again. The frames then
// rest again.
struct WakeCase {
    const char* name;
    LedColor shown;  // what button 0 shows after the change
    std::function<void(FrameRest&)> change;
};

void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.name; }

class FrameWake : public FrameRest, public ::testing::WithParamInterface<WakeCase> {};

const LedColor kRed = Lit(200, 0, 0);

const WakeCase kWakes[] = {
    // The light thread, which would paint the LED over, stops first.
    {"LedWrittenOnTheUiThread", kGreen,
     [](FrameRest& t) {
         t.Page().StopLightThread();
         t.Page().SetLedColor(0, PackLedColor(kGreen));
     }},
    {"LedWrittenOnAnotherThread", kGreen,
     [](FrameRest& t) {
         t.Page().StopLightThread();
         std::thread([&] { t.Page().SetLedColor(0, PackLedColor(kGreen)); }).join();
     }},
    {"LightThreadPaintsANewColour", Lit(0, 0, 200),
     [](FrameRest& t) { t.Page().SetLightSetting(StaticColour(0, 0, 200)); }},
    {"WindowMessage", kRed,
     [](FrameRest& t) {
         t.buttons[0]->SetLightColor(0, 0, true);
         win::PostMessageW(t.window->GetHWND(), win::WM_USER + 7, 0, 0);
     }},
    {"Activation", kRed,
     [](FrameRest& t) {
         t.buttons[0]->SetLightColor(0, 0, true);
         t.Page().SetWindowActive(1);
     }},
    {"LightingSwitchedOn", kRed,
     [](FrameRest& t) {
         t.Page().SetLightingEnabled(0);
         t.buttons[0]->SetLightColor(0, 0, true);
         t.Page().SetLightingEnabled(1);
     }},
    {"EntrySelected", kRed,
     [](FrameRest& t) {
         t.buttons[0]->SetLightColor(0, 0, true);
         t.entry->SetSelected(true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, FrameWake, ::testing::ValuesIn(kWakes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FrameWake, TheNextFrameDrawsTheChange) {
    Bind(ProductKind::MousePad, CCorvaneLitDevice::kModeStatic);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0, kRed) && Rests(); }));
    GetParam().change(*this);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0, GetParam().shown); }))
        << "button 0 shows " << std::hex << buttons[0]->GetLightColor();
    EXPECT_TRUE(PumpUntil([&] { return Rests(); }));
    EXPECT_TRUE(Shows(0, GetParam().shown));
}

// The entry's own timers and the results of the page's own work they bring
// back change nothing the page shows by themselves: the resting frames rest
// on (every status poll of an idle device would otherwise cost a frame).
struct OwnTimerCase {
    const char* name;
    DuiLib::UINT timer;
    uint8_t command;  // what the timer asks of the device on the page's worker; 0: nothing
};

void PrintTo(const OwnTimerCase& c, std::ostream* out) { *out << c.name; }

class OwnTimerRest : public FrameRest, public ::testing::WithParamInterface<OwnTimerCase> {};

const OwnTimerCase kOwnTimers[] = {
    {"StatusPoll", TIMER_OPTION_STATUS, CMD_READ_STATUS},
    {"KeepAlive", TIMER_OPTION_KEEPALIVE, CMD_BEGIN},
    {"OnlineCheck", TIMER_OPTION_ONLINE, 0},
};

INSTANTIATE_TEST_SUITE_P(Timers, OwnTimerRest, ::testing::ValuesIn(kOwnTimers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OwnTimerRest, TheFramesRestOn) {
    Bind(ProductKind::MousePad, CCorvaneLitDevice::kModeStatic);
    ASSERT_TRUE(PumpUntil([&] { return Shows(0, kRed) && Rests(); }));
    // Painted over: a frame would colour it from its LED again.
    buttons[0]->SetLightColor(0, 0, true);
    const OwnTimerCase& c = GetParam();
    const size_t asked = c.command ? bound->device.Requests(c.command).size() : 0;
    entry->ArmTimer(c.timer, 1);
    ASSERT_TRUE(PumpUntil([&] {
        if (c.command == 0) return entry->TimerPeriod(c.timer) == 0;
        return bound->device.Requests(c.command).size() > asked && !Page().DeviceQueueBusy();
    }));
    // A frame woken by the timer or by its result comes before a timer armed
    // after them for longer than the first frame's wait.
    entry->ArmTimer(TIMER_OPTION_1003, 2 * CDeviceOptionUI::kFirstFrameMs);
    ASSERT_TRUE(PumpUntil([&] { return entry->TimerPeriod(TIMER_OPTION_1003) == 0; }));
    EXPECT_TRUE(Rests());
    EXPECT_TRUE(entry->IsFrameResting());
    EXPECT_FALSE(Shows(0, kRed)) << "a frame ran";
}

// Pages whose LEDs change every frame keep the wired frame pace.
struct PaceCase {
    const char* name;
    ProductKind kind;
    uint8_t mode;
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

class FramePace : public FrameRest, public ::testing::WithParamInterface<PaceCase> {};

const PaceCase kPaces[] = {
    {"HeadsetWave", ProductKind::Headset, CCorvaneLitDevice::kModeWave},
    {"MousePadWave", ProductKind::MousePad, CCorvaneLitDevice::kModeWave},
};

INSTANTIATE_TEST_SUITE_P(Pages, FramePace, ::testing::ValuesIn(kPaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FramePace, FramesKeepTheWiredPeriod) {
    Bind(GetParam().kind, GetParam().mode);
    entry->KillOwnTimer(TIMER_OPTION_FRAME);
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        // An animated page's light thread changes its LEDs between two frames
        // (the window's messages wait: its timer would run a frame of its own).
        const uint32_t before = Page().Leds().Generation();
        ASSERT_TRUE(
            tavrik::test::WaitUntil([&] { return Page().Leds().Generation() != before; }, std::chrono::seconds(10)));
        entry->DeviceTimerProc(TIMER_OPTION_FRAME);
        EXPECT_EQ(entry->TimerPeriod(TIMER_OPTION_FRAME), CDeviceOptionUI::kFrameWiredMs);
        EXPECT_FALSE(entry->IsFrameResting());
    }
}

// The window closes, and its entry goes, while the page's light thread and
// another thread write LEDs: a write that would wake the resting frames posts
// to the window that is gone, and nothing reaches the entry.
TEST_F(FrameRest, TheWindowClosesWhileThreadsWriteLeds) {
    Bind(ProductKind::MousePad, CCorvaneLitDevice::kModeWave);
    CCorvaneLitDevice& page = Page();
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        for (uint32_t n = 0; !stop.load(); ++n) {
            page.SetLedColor(1, PackLedColor({uint8_t(n), 0, 0, 255}));
            writes.fetch_add(1);
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return writes.load() > 100; }));
    const DuiLib::HWND gone = window->GetHWND();
    devtest::CloseAll(windows_);
    EXPECT_EQ(page.GetDeviceOption(), nullptr);
    // A watch left for the window that is gone: the next change posts to it.
    ASSERT_TRUE(tavrik::test::WaitUntil([&] { return page.WatchLedChanges(page.Leds().Generation(), gone); },
                                        std::chrono::seconds(10)));
    EXPECT_TRUE(tavrik::test::WaitUntil([&] { return !page.Leds().IsWatched(); }, std::chrono::seconds(10)))
        << "no write ended the watch";
    stop.store(true);
    writer.join();
    page.StopLightThread();
}

// Behind a user's write to a headset that does not answer, the window's frame
// returns at once and sends nothing; the light thread's frames skip the
// channel the write holds, rather than wait for it, and the frame they missed
// goes once the write is over.
TEST_F(FrameRest, AHeadsetFrameBehindASilentUserWriteIsSkippedAndHoldsNoWindow) {
    Bind(ProductKind::Headset, CCorvaneLitDevice::kModeStatic);
    ASSERT_TRUE(PumpUntil([&] { return Sent().leds[0][0] != 0; })) << "the static colour never reached the headset";
    // A wait the window must not sit out.
    ReadsWait(1500);
    Emulator& device = bound->device;
    device.Inject({FaultKind::NoReply, 1, CMD_WRITE_PARAMS});
    const size_t writes = device.Requests(CMD_WRITE_PARAMS).size();
    Page().WriteCurrentProfileBlock();
    ASSERT_TRUE(tavrik::test::WaitUntil([&] { return device.Requests(CMD_WRITE_PARAMS).size() > writes; },
                                        std::chrono::seconds(10)));
    const uint32_t frames = Sent().frames;
    // A new colour: the light thread steps it and owes the headset its frame.
    Page().SetLightSetting(StaticColour(0, 0, 200));
    entry->DeviceTimerProc(TIMER_OPTION_FRAME);
    EXPECT_TRUE(Page().CommandChannel().IsBusy()) << "the window's frame waited for the silent write";
    EXPECT_EQ(Sent().frames, frames) << "a frame went into the channel the write holds";
    EXPECT_TRUE(PumpUntil([&] {
        const auto sent = Sent();
        return sent.leds[0][0] == 0 && sent.leds[0][2] != 0;
    })) << "the frame skipped behind the write never went";
}

// The headset's own change of its lighting (its button) is read back when it
// reports it: a read the headset answers 300 ms late, while the frames go, is
// taken. The frames never make the read give the channel way.
TEST_F(FrameRest, TheHeadsetsOwnColourIsTakenWithItsReadLateWhileFramesGo) {
    Bind(ProductKind::Headset, CCorvaneLitDevice::kModeWave);
    ReadsWait(5000);
    const uint32_t before = Sent().frames;
    ASSERT_TRUE(PumpUntil([&] { return Sent().frames > before + 2; })) << "no frames go";
    Emulator& device = bound->device;
    constexpr uint8_t kStaticCode = CCorvaneLitDevice::kModeStatic + 1;
    devicestest::ChangeLightOnTheDevice(device, kStaticCode, 1, 3, {12, 34, 56});
    Fault late;
    late.kind = FaultKind::Delay;
    late.command = CMD_READ_PARAMS;
    late.delayMs = 300;
    device.Inject(late);
    // What the headset's event arms.
    entry->DeviceTimerProc(TIMER_OPTION_RESYNC);
    const uint32_t framesAtRead = Sent().frames;
    EXPECT_TRUE(PumpUntil([&] {
        const LightSetting s = Page().CurrentLightSetting();
        return s.red == 12 && s.green == 34 && s.blue == 56;
    })) << "the headset's own colour was not taken";
    // The frames go on, now in the headset's own lighting.
    EXPECT_TRUE(PumpUntil([&] { return Sent().frames > framesAtRead; })) << "the frames stopped";
}

}  // namespace
