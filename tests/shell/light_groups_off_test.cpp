// The lighting groups a mode turns off, on the real main window with each
// device kind bound by the real scan to its emulated device: a click (and
// for the colour edits typing) on every control of an off group writes
// nothing to the device and leaves the control drawn disabled; in a mode
// that turns the group on, the same click writes the lighting block.

#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "link/device_packet.h"
#include "platform/os/messages.h"
#include "platform/ui/virtual_keys.h"
#include "tests/shell/device_commands_fixture.h"

namespace commandstest {
namespace {

constexpr int kLightingTab = 1;

// A group of the lighting page and the controls in it that a user clicks.
struct Group {
    const wchar_t* name;
    std::vector<const wchar_t*> controls;
};

// The groups in the order of a row's letters: seven-colour, colour,
// palette, brightness, speed, direction.
const Group kGroups[] = {
    {L"deng_7color_check", {L"deng_7color_check"}},
    {L"deng_color_layout", {L"color_option_2", L"color_option_5", L"deng_edit_R"}},
    {L"colorpallet_layout", {L"deng_Color_Pallet"}},
    {L"deng_light_layout", {L"deng_light_slider"}},
    {L"deng_speed_layout", {L"deng_speed_slider"}},
    // Right to left: the direction the modes are entered with is the other.
    {L"deng_fx_layout", {L"deng_FXL_check"}},
};

struct Row {
    uint8_t mode;
    const char* groups;  // per group of kGroups: '1' on, '0' off
};

struct DeviceRows {
    const char* name;
    ProductKind kind;
    std::vector<Row> rows;
};

void PrintTo(const DeviceRows& d, std::ostream* out) { *out << d.name; }

class LightGroupsOffTest : public DeviceCommandsTest, public ::testing::WithParamInterface<DeviceRows> {
protected:
    // The device in `mode`, page and document alike, on its lighting tab
    // laid out, with the emulator's record cleared.
    void EnterMode(CCorvaneUSBDevice* page, uint8_t mode) {
        LightSetting s = page->CurrentLightSetting();
        s.mode = mode;
        s.brightness = 1;
        s.speed = 1;
        s.direction = 0;
        s.colorful = 0;
        s.red = 10;
        s.green = 20;
        s.blue = 30;
        page->SetLightSetting(s);
        page->SaveProfile();
        page->ApplyLightProfile();
        page->GetLightControl()->SetLightInfo(s);
        page->SelectFunctionTab(kLightingTab);
        CPaintManagerUI* pm = commands_->GetPaintManager();
        pm->NeedUpdate();
        pm->Paint();
        // What entering the mode wrote is over before the record starts.
        EXPECT_TRUE(CommandsOver()) << "the mode's write never ended";
        device_->ClearRecord();
    }

    // What reached the device once the click's command, which writes it
    // beside the window, ended.
    size_t Writes() {
        EXPECT_TRUE(CommandsOver()) << "the click's write never ended";
        return device_->Requests(CMD_WRITE_PARAMS).size();
    }

    void Mouse(UINT message, POINT at) {
        win::LRESULT result = 0;
        commands_->GetPaintManager()->MessageHandler(
            message, 0, win::MAKELPARAM(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)), result);
    }
    void Key(UINT message, WPARAM key) {
        win::LRESULT result = 0;
        commands_->GetPaintManager()->MessageHandler(message, key, 0, result);
    }
    // A click where the control would change its value: a slider at the
    // end away from its value, any other control at its centre; an edit
    // then gets a digit and gives the focus away (which commits it).
    void Use(CControlUI* c) {
        const RECT r = c->GetPos();
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (auto* slider = static_cast<CSliderUI*>(c->GetInterface(L"Slider")))
            at.x = slider->GetValue() * 2 < slider->GetMaxValue() ? r.right - 1 : r.left;
        Mouse(win::WM_LBUTTONDOWN, at);
        Mouse(win::WM_LBUTTONUP, at);
        if (c->GetInterface(L"Edit") != nullptr) {
            Key(win::WM_CHAR, L'7');
            commands_->GetPaintManager()->SetFocus(nullptr);
        }
    }
};

TEST_P(LightGroupsOffTest, AClickOnAGroupTheModeTurnsOffWritesNothingAndOneItTurnsOnWrites) {
    CCorvaneUSBDevice* page = ConnectDevice(GetParam().kind);
    ASSERT_NE(page, nullptr);
    CLightControlUI* light = page->GetLightControl();
    for (const Row& row : GetParam().rows) {
        for (size_t g = 0; g < std::size(kGroups); ++g) {
            const bool on = row.groups[g] == '1';
            for (const wchar_t* name : kGroups[g].controls) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << int(row.mode) << ", " << std::string(name, name + wcslen(name)));
                EnterMode(page, row.mode);
                CControlUI* c = light->FindSubControl(name);
                ASSERT_NE(c, nullptr);
                RECT shown{};
                ASSERT_TRUE(ShownRectUI(c, shown)) << "the control is on the screen";
                // The toolkit draws a control disabled by the same test that
                // keeps the pointer and the keys from it.
                EXPECT_EQ(c->IsEnabled(), on);
                Use(c);
                if (on) {
                    EXPECT_GE(Writes(), 1u) << "a group the mode uses still writes";
                } else {
                    EXPECT_EQ(Writes(), 0u);
                    EXPECT_NE(commands_->GetPaintManager()->GetFocus(), c);
                }
                EXPECT_EQ(c->IsEnabled(), on);
            }
        }
    }
}

// Rows of each device's layout table: each group is off in one row at
// least, and on in the last.
INSTANTIATE_TEST_SUITE_P(
    Devices, LightGroupsOffTest,
    ::testing::Values(
        DeviceRows{
            "keyboard", ProductKind::KeyboardCable, {{1, "111100"}, {3, "000110"}, {20, "000000"}, {9, "111111"}}},
        DeviceRows{"mouse", ProductKind::MouseCable, {{1, "000110"}, {3, "011100"}, {9, "000000"}, {0, "111111"}}},
        DeviceRows{"mousePad", ProductKind::MousePad, {{1, "000110"}, {3, "011100"}, {8, "000000"}, {0, "111111"}}}),
    [](const ::testing::TestParamInfo<DeviceRows>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace commandstest
