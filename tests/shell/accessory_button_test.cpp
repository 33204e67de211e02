// The own button of the mouse pad and of the headset, on the real main window
// with the device bound by the real scan to its emulated device: the device's
// report of the change makes the page show the device's lighting, without
// writing to the device, and a click on a swatch afterwards writes the
// device's mode and brightness in the swatch's colour rather than the
// lighting the page had before.

#include "devices/corvane_lit_device.h"
#include "link/device_packet.h"
#include "tests/shell/device_commands_fixture.h"
#include "tools/devsim/lit_accessory_model.h"

namespace commandstest {
namespace {

constexpr int kBoundMs = 10000;
// The static mode: its index in the page's list and its code, the same on
// both devices.
constexpr int kStatic = 3;
constexpr uint8_t kStaticCode = 4;
constexpr int kSwatch = 2;

class AccessoryButtonTest : public DeviceCommandsTest, public ::testing::WithParamInterface<ProductKind> {};

TEST_P(AccessoryButtonTest, TheDevicesOwnChangeIsWhatTheNextSwatchClickKeeps) {
    FindTheEmulatedHeadset();
    CCorvaneUSBDevice* page = ConnectDevice(GetParam());
    ASSERT_NE(page, nullptr);
    auto* lit = dynamic_cast<CCorvaneLitDevice*>(page);
    ASSERT_NE(lit, nullptr);
    CLightControlUI* light = page->GetLightControl();
    // The profile's lighting, once the connect has shown it: the shipped
    // wave at brightness 4.
    ASSERT_TRUE(PumpFor([&] { return light->GetLightMode() == 0 && light->GetBrightness() == 4; }, kBoundMs))
        << "the page shows mode " << light->GetLightMode() << " at brightness " << light->GetBrightness();
    ASSERT_TRUE(PumpFor([&] { return lit->IsEventChannelOpen(); }, kBoundMs))
        << "nothing listens to the device's events";
    device_->ClearRecord();

    // The user presses the device's button: static at brightness 1.
    ASSERT_TRUE(tavrik::devsim::ChangeLitAccessoryLight(*device_, kStaticCode, 1, 3));
    EXPECT_TRUE(PumpFor([&] { return light->GetLightMode() == kStatic; }, kBoundMs))
        << "the page still shows mode " << light->GetLightMode();
    EXPECT_EQ(light->GetBrightness(), 1);
    EXPECT_EQ(page->CurrentLightSetting().mode, kStatic);
    // A write would go out beside the window, after the page showed the change.
    EXPECT_TRUE(CommandsOver());
    EXPECT_TRUE(device_->Requests(CMD_WRITE_PARAMS).empty()) << "reading the change wrote the device";

    commands_->OnColorOptionClick(kSwatch);
    const DWORD swatch = light->GetColorOption(kSwatch);
    std::vector<uint8_t> block;
    ASSERT_TRUE(PumpFor(
        [&] {
            block = LastBlockWrite();
            return block.size() >= 9;
        },
        kBoundMs))
        << "the swatch wrote no block";
    EXPECT_EQ(block[1], kStaticCode);
    EXPECT_EQ(block[2], 1);
    EXPECT_EQ(block[3], 3);
    EXPECT_EQ(block[5], 0);
    EXPECT_EQ(block[6], uint8_t(swatch >> 16));
    EXPECT_EQ(block[7], uint8_t(swatch >> 8));
    EXPECT_EQ(block[8], uint8_t(swatch));
}

INSTANTIATE_TEST_SUITE_P(Devices, AccessoryButtonTest, ::testing::Values(ProductKind::MousePad, ProductKind::Headset),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
}  // namespace commandstest
