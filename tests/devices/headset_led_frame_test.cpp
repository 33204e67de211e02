// The headset's LED output reports: built from the LED vector, checked and
// assembled by the emulated headset, and shown on the page's light buttons.
#include <chrono>

#include "shell/controls/device_key_button_ui.h"
#include "tests/devices/lit_device_test_support.h"
#include "tests/link/test_light_setting.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace devicestest;
using tavrik::devsim::LedFrameView;
using tavrik::devsim::ViewLedFrame;

// One LED value, which every LED is given, and the three bytes each LED should carry once the
// emulated headset has assembled the frame.
struct LedCase {
    const char* name;
    LedColor led;  // given to every LED
    uint8_t expectR, expectG, expectB;
};

// Tests name the case in their messages, not its bytes.
void PrintTo(const LedCase& c, std::ostream* out) { *out << c.name; }

// A headset page bound to an emulated device. Each test reads back what the device assembled, not
// what the page built.
class HeadsetLedFrame : public ::testing::TestWithParam<LedCase> {
protected:
    BoundPage bound{ProductKind::Headset};
    Emulator& device = bound.device;
    // The cast treats the page bound for ProductKind::Headset as a CCorvaneHS6533Device, so the
    // LED methods can be called on it directly.
    CCorvaneHS6533Device& page = static_cast<CCorvaneHS6533Device&>(*bound.page);

    // Holds the device's lock while viewing its memory, so the view is taken as one consistent
    // state.
    LedFrameView Frame() {
        auto lock = device.Lock();
        return ViewLedFrame(device.Memory());
    }
};

// The expected bytes show a cap of 247 and scaling by the level over 256. For example, red 200 at
// level 128 gives 200*128/256 = 100. Level 0 gives zero whatever the colour.
const LedCase kLedCases[] = {
    {"FullWhiteIsCapped", {255, 255, 255, 255}, 247, 247, 247},
    {"ValuesAboveTheCapAreCapped", {250, 249, 248, 255}, 247, 247, 247},
    {"LevelScalesEachChannel", {200, 100, 50, 128}, 100, 50, 25},
    {"DarkLedSendsZero", {255, 0, 0, 0}, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Values, HeadsetLedFrame, ::testing::ValuesIn(kLedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One live frame must produce exactly one assembled frame with no report errors. Every LED in it
// must carry the expected bytes.
TEST_P(HeadsetLedFrame, TwelveReportsInOrderMakeOneFrame) {
    const LedCase& c = GetParam();
    for (int i = 0; i < CCorvaneHS6533Device::kHeadsetLeds; ++i) page.SetLedColor(i, PackLedColor(c.led));
    ASSERT_TRUE(page.SendLiveFrame());
    const LedFrameView frame = Frame();
    EXPECT_EQ(frame.errors, 0u) << frame.lastError;
    ASSERT_EQ(frame.frames, 1u);
    for (const auto& led : frame.leds) {
        EXPECT_EQ(led[0], c.expectR);
        EXPECT_EQ(led[1], c.expectG);
        EXPECT_EQ(led[2], c.expectB);
    }
}

// This page has no bound device, so BuildLedReports is checked byte by byte. Each report starts
// 0xFF, then an id pair in the fixed order below, then a zero in byte 3.
TEST(HeadsetLedReports, SixValueReportsCarryZeroInByteTen) {
    CCorvaneHS6533Device page;
    page.SetLedCount(CCorvaneHS6533Device::kHeadsetLeds);
    for (int i = 0; i < CCorvaneHS6533Device::kHeadsetLeds; ++i)
        page.SetLedColor(i, PackLedColor({uint8_t(i * 10 + 5), 7, 9, 255}));
    const auto reports = page.BuildLedReports();
    const std::pair<uint8_t, uint8_t> order[] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                                 {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                                 {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    for (size_t r = 0; r < reports.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(reports[r][0], 0xFF);
        EXPECT_EQ(reports[r][1], order[r].first);
        EXPECT_EQ(reports[r][2], order[r].second);
        EXPECT_EQ(reports[r][3], 0);
        // Reports with second id byte 0xAD to 0xAF hold six values in bytes 4 to 9. The others
        // hold seven, in bytes 4 to 10. Every byte after those must be zero.
        const bool six = reports[r][2] >= 0xAD;
        for (size_t b = six ? 10 : 11; b < 17; ++b) EXPECT_EQ(reports[r][b], 0) << "byte " << b;
    }
    // Red of LED 6 ends the first report; red of LED 7 starts the second.
    EXPECT_EQ(reports[0][10], (65 * 255) >> 8);
    EXPECT_EQ(reports[1][4], (75 * 255) >> 8);
}

// The emulated headset refuses a 0xAD report that arrives before its 0xAA report, and counts one
// error for each refusal.
TEST(HeadsetLedReports, OutOfOrderReportIsRefusedByTheEmulatedHeadset) {
    tavrik::devsim::DeviceMemory m;
    uint8_t second[17] = {0xFF, 0x22, 0xAD};
    EXPECT_FALSE(tavrik::devsim::TakeLedReport(m, second, sizeof second));
    EXPECT_EQ(m.ledErrors, 1u);
    uint8_t first[17] = {0xFF, 0x22, 0xAA, 0, 248};
    // With 248 in byte 4 this report is refused. With 1 in that byte it is taken, so the refusal
    // turns on that value.
    EXPECT_FALSE(tavrik::devsim::TakeLedReport(m, first, sizeof first));
    EXPECT_EQ(m.ledErrors, 2u);
    uint8_t stray[17] = {0xFF, 0x22, 0xAD, 0, 1, 1, 1, 1, 1, 1, 9};
    first[4] = 1;
    EXPECT_TRUE(tavrik::devsim::TakeLedReport(m, first, sizeof first));
    // A six-value report with a nonzero byte 10 is refused, so no frame is ever completed.
    EXPECT_FALSE(tavrik::devsim::TakeLedReport(m, stray, sizeof stray));  // byte 10 of a six-value report
    EXPECT_EQ(m.ledFrames, 0u);
}

// With lighting disabled, SendLiveFrame still reports success but writes nothing. Once it is
// re-enabled, one frame writes twelve records.
TEST(HeadsetLedFrameSwitches, LightingOffSendsNothing) {
    BoundPage bound{ProductKind::Headset};
    auto& page = static_cast<CCorvaneHS6533Device&>(*bound.page);
    page.SetLightingEnabled(0);
    EXPECT_TRUE(page.SendLiveFrame());
    EXPECT_TRUE(bound.device.Record().empty());
    page.SetLightingEnabled(1);
    EXPECT_TRUE(page.SendLiveFrame());
    EXPECT_EQ(bound.device.Record().size(), 12u);
}

}  // namespace

namespace {

// The container and button names must be the ones BuildDevicePage looks up. The ASSERT confirms
// that the second button was mapped to LED 1.
TEST(HeadsetLedFrameSwitches, HiddenButtonKeepsItsOverlayWhileItsLedIsSent) {
    BoundPage bound{ProductKind::Headset};
    auto& page = static_cast<CCorvaneHS6533Device&>(*bound.page);
    auto* picture = new DuiLib::CContainerUI();
    picture->SetName(L"hs6533_device_key_light");
    CDeviceKeyButtonUI* buttons[2] = {};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = static_cast<CDeviceKeyButtonUI*>(CDeviceKeyButtonUI::CreateControl());
        buttons[i]->SetName(i == 0 ? L"light_0" : L"light_1");
        picture->Add(buttons[i]);
    }
    page.Add(picture);
    page.SetPageXml(L"XML\\DeviceXml\\hs6533device.xml");
    page.BuildDevicePage();
    ASSERT_EQ(page.GetLightButtons()[1], buttons[1]);
    buttons[1]->SetVisible(false);
    // The hidden button's colour is captured before the LEDs change. It must come out of the frame
    // unchanged.
    const DuiLib::DWORD hiddenBefore = buttons[1]->GetLightColor();
    page.SetLedColor(0, PackLedColor({10, 20, 30, 200}));
    page.SetLedColor(1, PackLedColor({40, 50, 60, 255}));
    page.SendLedFrame();
    // Only one frame reaches the device across the SendLedFrame and SendLiveFrame calls, as the
    // frames count checks.
    ASSERT_TRUE(page.SendLiveFrame());
    EXPECT_EQ(buttons[0]->GetLightColor(), KeyButtonColorWord({10, 20, 30, 200}));
    EXPECT_EQ(buttons[0]->GetLightLevel(), 200);
    EXPECT_EQ(buttons[1]->GetLightColor(), hiddenBefore);
    auto lock = bound.device.Lock();
    const auto frame = ViewLedFrame(bound.device.Memory());
    ASSERT_EQ(frame.frames, 1u);
    // LED 1 at level 255 sends (40*255)>>8 = 39 red and (60*255)>>8 = 59 blue, even though its
    // button is hidden.
    EXPECT_EQ(frame.leds[1][0], (40 * 255) >> 8);
    EXPECT_EQ(frame.leds[1][2], (60 * 255) >> 8);
}

}  // namespace

// The headset's light thread, on the system's clock: one frame of twelve
// reports after the passes of each wake, and the frames no closer together
// than the wired frame period (the clock counts whole milliseconds, so a
// period may end up to 1 ms early). At 20 ms that is at most 50 frames, 600
// reports, a second.
namespace {

// The size check comes first, so short records are never indexed past their end.
bool StartsFrame(const tavrik::devsim::RecordEntry& r) {
    return r.bytes.size() > 2 && r.bytes[0] == 0xFF && r.bytes[1] == 0x22 && r.bytes[2] == 0xAA;
}

TEST(HeadsetLightThread, FramesKeepTheWiredPeriod) {
    BoundPage bound{ProductKind::Headset};
    // The wave at its fastest changes the LEDs at every frame.
    const LightSetting wave = tavrik::test::TestLightSetting(CCorvaneLitDevice::kModeWave, 1, 4, {200, 100, 50});
    bound.page->SetLightSetting(wave);
    bound.page->SetLightBlock(light_block::WithLighting(bound.page->GetLightBlock(), wave));
    // Clearing the record drops the traffic from setup, so only reports sent by the thread are
    // counted.
    bound.device.ClearRecord();

    constexpr size_t kFrames = 12;
    bound.page->StartLightThread();
    // Waits up to 20 s for twelve assembled frames, then stops the thread before the record is
    // read.
    ASSERT_TRUE(tavrik::test::WaitUntil(
        [&] {
            auto lock = bound.device.Lock();
            return tavrik::devsim::ViewLedFrame(bound.device.Memory()).frames >= kFrames;
        },
        std::chrono::seconds(20)));
    bound.page->StopLightThread();

    std::vector<std::chrono::steady_clock::time_point> starts;
    size_t reports = 0;
    for (const auto& r : bound.device.Record()) {
        // Only records that start with 0xFF are counted as LED reports; other traffic in the
        // record is skipped.
        if (r.bytes.empty() || r.bytes[0] != 0xFF) continue;
        ++reports;
        if (StartsFrame(r)) starts.push_back(r.time);
    }
    ASSERT_GE(starts.size(), kFrames);
    EXPECT_EQ(reports, 12 * starts.size()) << "twelve reports make each frame";
    // For example, with a 20 ms frame period, consecutive frame starts must be at least 19 ms
    // apart.
    const auto period = std::chrono::milliseconds(kPreviewFrameMs - 1);
    for (size_t k = 1; k < starts.size(); ++k)
        EXPECT_GE(starts[k] - starts[k - 1], period)
            << "frame " << k << " came " << std::chrono::duration<double, std::milli>(starts[k] - starts[k - 1]).count()
            << " ms after the one before";
}

}  // namespace
