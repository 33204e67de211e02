// The keyboard's custom colours against the emulated keyboard: a group read
// from the keyboard lands on the key positions through the LED map and in the
// profile's group, the colours go back on page 0, the groups of the document
// are shown and filled, and a failed read keeps the profile as it was.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/window_thread.h"
#include "pages/light_control_ui.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/support/own_steps.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/keyboard_model.h"

namespace {

using namespace kbtest;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

constexpr int kGroup = 2;

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The colour the keyboard holds for its LED k on a page: (k, 255 - k, page).
LedColor DeviceColor(int k, int page) { return {uint8_t(k), uint8_t(255 - k), uint8_t(page), 255}; }

class CustomColorsOf : public ::testing::Test {
protected:
    explicit CustomColorsOf(ProductKind kind) : kb(kind) {}
    void SetUp() override {
        ASSERT_EQ(ReadTablesThroughWorker(kb.page), 1);
        kb.page.LoadProfile(1);
        LightSetting s = kb.page.GetLightSetting();
        s.mode = 19;
        s.customGroup = kGroup;
        kb.page.SetLightSetting(s);
        kb.page.Document().SetCustomLightGroupIndex(kGroup);
        kb.page.Document().GetCustomLightColors(kGroup, 170);  // a full group in the document
        kb.page.SaveProfile();
        auto lock = kb.device.Lock();
        auto& colors = kb.device.Memory().colors;
        for (int page : {0, kGroup}) {
            for (int k = 0; k < 170; ++k) {
                const LedColor c = DeviceColor(k, page);
                colors[size_t(page * 512 + 3 * k)] = c.r;
                colors[size_t(page * 512 + 3 * k + 1)] = c.g;
                colors[size_t(page * 512 + 3 * k + 2)] = c.b;
            }
        }
    }
    std::filesystem::path ProfileFile() { return win::ToFsPath(kb.page.GetProfilePath().str()); }
    std::vector<uint8_t> DevicePage(int page) {
        auto lock = kb.device.Lock();
        return tavrik::devsim::ViewColorPage(kb.device.Memory(), page);
    }
    // The keyboard's group kGroup on the page's LEDs and in the document's
    // group, and sent back on page 0.
    void ExpectDeviceGroupShownAndSent();

    ConnectedKeyboard kb;
};

class CustomColors : public CustomColorsOf {
protected:
    CustomColors() : CustomColorsOf(ProductKind::KeyboardCable) {}
};

TEST_F(CustomColors, DeviceGroupLandsOnThePositionsThroughTheLedMap) {
    // The keyboard's block names its custom colours, group kGroup: a re-sync
    // reads them with it.
    ASSERT_EQ(tavrik::test::WriteBlockThroughWorker(kb.page, 0, 0, 1, 0, 0), 1);
    ASSERT_TRUE(tavrik::test::ResyncThroughWorker(kb.page));
    ExpectDeviceGroupShownAndSent();
}

void CustomColorsOf::ExpectDeviceGroupShownAndSent() {
    const auto& leds = kb.page.GetPositionMaps().ledIndex;
    int mapped = 0;
    const std::vector<LedColor> stored = kb.page.Document().GetCustomLightColors(kGroup, 170);
    for (int p = 0; p < 170; ++p) {
        const LedColor led = kb.page.Leds().GetLed(p);
        if (leds[size_t(p)] >= 170) continue;
        ++mapped;
        const LedColor expected = DeviceColor(leds[size_t(p)], kGroup);
        // Its colour: the light threads a connect starts give it the setting's brightness.
        EXPECT_EQ(PackLedColor({led.r, led.g, led.b, 255}), PackLedColor(expected)) << p;
        EXPECT_EQ(PackLedColor(stored[size_t(p)]), PackLedColor(expected)) << p;
    }
    EXPECT_GT(mapped, 90);
    // Sent back in the keyboard's order on page 0: the group's colours again.
    const std::vector<uint8_t> page0 = DevicePage(0);
    const std::vector<uint8_t> group = DevicePage(kGroup);
    for (int p = 0; p < 170; ++p) {
        const size_t k = leds[size_t(p)];
        if (k >= 170) continue;
        for (size_t b = 0; b < 3; ++b) EXPECT_EQ(page0[3 * k + b], group[3 * k + b]) << p;
    }
}

// The keyboard in its custom-colour mode, met by a re-sync or a connect, its
// colour read and its colour write answered 300 ms late: the keyboard's
// group is read and sent back on the page's worker, the window's thread only
// shows it, never asking the keyboard anything (a request from it would be
// refused and counted, link/window_thread.h).
struct LateCase {
    const char* name;
    ProductKind kind;
    bool connect;
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class CustomColorsOfALateKeyboard : public CustomColorsOf, public ::testing::WithParamInterface<LateCase> {
protected:
    CustomColorsOfALateKeyboard() : CustomColorsOf(GetParam().kind) {}
};

TEST_P(CustomColorsOfALateKeyboard, TheWorkerReadsAndSendsThemAndTheWindowShowsThem) {
    constexpr uint32_t kLateMs = 300;
    // The keyboard's block names its custom colours, group kGroup.
    ASSERT_EQ(tavrik::test::WriteBlockThroughWorker(kb.page, 0, 0, 1, 0, 0), 1);
    if (GetParam().connect) {
        // The page's profile has another mode: the keyboard's is news to a connect.
        LightSetting s = kb.page.GetLightSetting();
        s.mode = 1;
        kb.page.SetLightSetting(s);
        kb.page.SaveProfile();
    }
    ProtocolTimeouts waits = FastTimeouts();
    waits.wiredRead = waits.receiverRead = uint32_t(tavrik::test::WaitBoundMs(3000));
    kb.page.CommandChannel().m_timeouts = waits;
    for (uint8_t command : {CMD_READ_COLORS, CMD_WRITE_COLORS})
        kb.device.Inject({FaultKind::Delay, 1, command, 0, kLateMs});
    kb.device.ClearRecord();

    ASSERT_TRUE(GetParam().connect ? tavrik::test::ConnectThroughWorker(kb.page)
                                   : tavrik::test::ResyncThroughWorker(kb.page));
    EXPECT_EQ(window_thread::TakeRefused(), 0u) << "the window's thread asked the keyboard";
    EXPECT_EQ(kb.page.GetLightSetting().mode, 19);
    EXPECT_FALSE(kb.device.Requests(CMD_READ_COLORS).empty());
    EXPECT_FALSE(kb.device.Requests(CMD_WRITE_COLORS).empty());
    ExpectDeviceGroupShownAndSent();
}

INSTANTIATE_TEST_SUITE_P(ResyncAndConnect, CustomColorsOfALateKeyboard,
                         ::testing::Values(LateCase{"ResyncByCable", ProductKind::KeyboardCable, false},
                                           LateCase{"ResyncThroughTheReceiver", ProductKind::KeyboardReceiver, false},
                                           LateCase{"ConnectByCable", ProductKind::KeyboardCable, true},
                                           LateCase{"ConnectThroughTheReceiver", ProductKind::KeyboardReceiver, true}),
                         [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

TEST_F(CustomColors, FailedReadKeepsTheProfileByteForByte) {
    // The keyboard's block names its custom colours: a re-sync reads them.
    ASSERT_EQ(tavrik::test::WriteBlockThroughWorker(kb.page, 0, 0, 1, 0, 0), 1);
    kb.page.Document().SetCustomLightColors(std::vector<LedColor>(170, LedColor{7, 8, 9, 255}), kGroup);
    kb.page.SaveProfile();
    const std::string before = FileBytes(ProfileFile());
    const Fault faults[] = {
        {FaultKind::Status, 1, 0x0A, 0, 0, 0xFF},
        {FaultKind::NoReply, 1, 0x0A},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(int(fault.kind));
        kb.device.ClearRecord();
        kb.device.Inject(fault);
        ASSERT_TRUE(tavrik::test::ResyncThroughWorker(kb.page));
        EXPECT_FALSE(kb.device.Requests(0x0A).empty()) << "the colours were not asked for";
        kb.page.SaveProfile();
        EXPECT_EQ(FileBytes(ProfileFile()), before);
        // The page shows the profile's colours and sends them as after a good read.
        EXPECT_EQ(PackLedColor(kb.page.Leds().GetLed(0)), PackLedColor({7, 8, 9, 255}));
        EXPECT_FALSE(kb.device.Requests(0x0B).empty());
    }
    kb.device.Inject({FaultKind::Unplug, 1, 0x0A});
    ASSERT_TRUE(tavrik::test::ResyncThroughWorker(kb.page));
    kb.page.SaveProfile();
    EXPECT_EQ(FileBytes(ProfileFile()), before);
}

TEST_F(CustomColors, GroupsOfTheDocumentAreShownFilledAndSent) {
    kb.page.Document().SetCustomLightColors(std::vector<LedColor>(170, LedColor{1, 2, 3, 255}), 0);
    kb.page.Document().SetCustomLightColors(std::vector<LedColor>(170, LedColor{4, 5, 6, 255}), 1);
    kb.page.SetCustomColorGroup(1);
    EXPECT_EQ(kb.page.GetRunningGroup(), 1);
    kb.page.ReloadCustomColors();
    EXPECT_EQ(PackLedColor(kb.page.Leds().GetLed(169)), PackLedColor({4, 5, 6, 255}));
    const size_t k = kb.page.GetPositionMaps().ledIndex[0];
    ASSERT_LT(k, 170u);
    EXPECT_EQ(DevicePage(0)[3 * k], 4);
    kb.page.Document().SetCustomLightGroupIndex(0);
    kb.page.LoadCustomColors();
    EXPECT_EQ(PackLedColor(kb.page.Leds().GetLed(0)), PackLedColor({1, 2, 3, 255}));

    // Filling without a lighting page (no custom mode selected): the keyboard
    // changes, the document does not.
    kb.page.FillCustomColors(0);
    EXPECT_EQ(PackLedColor(kb.page.Leds().GetLed(0)), PackLedColor({0, 0, 0, 255}));
    EXPECT_EQ(DevicePage(0)[3 * k], 0);
    EXPECT_EQ(PackLedColor(kb.page.Document().GetCustomLightColors(0, 1)[0]), PackLedColor({1, 2, 3, 255}));

    // Out of mode 19 nothing is written to the keyboard.
    LightSetting s = kb.page.GetLightSetting();
    s.mode = 1;
    kb.page.SetLightSetting(s);
    kb.device.ClearRecord();
    kb.page.FillCustomColors(1);
    EXPECT_TRUE(kb.device.Requests(0x0B).empty());
    EXPECT_EQ(PackLedColor(kb.page.Leds().GetLed(0)), PackLedColor({s.red, s.green, s.blue, 255}));

    // The mode's step only sets the level of the brightness.
    s.brightness = 2;
    kb.page.SetLightSetting(s);
    kb.page.StepCustomColors();
    EXPECT_EQ(PackLedColor(kb.page.Leds().GetLed(0)), PackLedColor({s.red, s.green, s.blue, 102}));
}

}  // namespace
