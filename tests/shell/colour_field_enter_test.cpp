// Enter in a colour field of the lighting tab, on a real keyboard page bound
// by the real scan to an emulated keyboard, in the shown main window: the
// value typed is applied while the field keeps the focus (the swatch, the
// keys of the page's picture and the keyboard's block take the colour), and
// the focus leaving the field afterwards applies nothing a second time.

#include <array>
#include <string>
#include <vector>

#include "link/device_packet.h"
#include "link/led_color.h"
#include "platform/files/utf8.h"
#include "platform/ui/virtual_keys.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/shell/device_commands_fixture.h"
#include "tests/shell/main_wnd_fixture.h"

namespace commandstest {
namespace {

constexpr int kBoundMs = 10000;
constexpr uint8_t kStaticMode = 1;

// The colour the page starts each case with.
constexpr std::array<uint8_t, 3> kBefore = {10, 20, 30};

class ColourFieldEnter : public DeviceCommandsTest {
protected:
    // The keyboard in one colour, Static, outside the lighting sync.
    void StartStatic() {
        LightSetting setting;
        setting.mode = kStaticMode;
        setting.brightness = 4;
        setting.speed = 2;
        setting.red = kBefore[0];
        setting.green = kBefore[1];
        setting.blue = kBefore[2];
        SetBaseline(setting, 0);
    }

    // The light keys the window shows.
    std::vector<CDeviceKeyButtonUI*> PictureKeys() {
        std::vector<CDeviceKeyButtonUI*> keys;
        for (CDeviceKeyButtonUI* button : keyboard_->GetLightButtons())
            if (button != nullptr && button->IsVisible() && !button->GetLightImage().IsEmpty()) keys.push_back(button);
        return keys;
    }
    bool KeysShow(const std::array<uint8_t, 3>& rgb) {
        const std::vector<CDeviceKeyButtonUI*> keys = PictureKeys();
        const uint32_t word = KeyButtonColorWord({rgb[0], rgb[1], rgb[2], 255});
        for (CDeviceKeyButtonUI* key : keys)
            if (key->GetLightLevel() == 0 || key->GetLightColor() != word) return false;
        return !keys.empty();
    }
    // The colour of the keyboard's last block write, if any.
    std::array<int, 3> BlockColour() {
        const std::vector<uint8_t> block = LastBlockWrite();
        if (block.size() < 9) return {-1, -1, -1};
        return {block[6], block[7], block[8]};
    }
    DWORD Swatch() { return Light()->FindSubControl(L"deng_colordp_btn")->GetBkColor(); }
};

TEST_F(ColourFieldEnter, EnterAppliesTheFieldAndTheFocusLeavingItAppliesNothingMore) {
    ASSERT_NE(ConnectKeyboard(), nullptr);
    // The user brings the main window forward: its frames light the keys.
    commands_->ShowWindow(true, true);
    ASSERT_TRUE(PumpFor([&] { return keyboard_->IsWindowActive() != 0; }, kBoundMs));
    ASSERT_NE(Light()->FindSubControl(L"deng_colordp_btn"), nullptr);

    struct Row {
        const wchar_t* field;
        std::array<uint8_t, 3> after;
    };
    const Row rows[] = {
        {L"deng_edit_R", {200, kBefore[1], kBefore[2]}},
        {L"deng_edit_G", {kBefore[0], 200, kBefore[2]}},
        {L"deng_edit_B", {kBefore[0], kBefore[1], 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(win::ToUtf8(row.field));
        StartStatic();
        ASSERT_TRUE(PumpFor([&] { return KeysShow(kBefore); }, kBoundMs)) << "the keys never showed the start colour";
        CControlUI* field = Light()->FindSubControl(row.field);
        ASSERT_NE(field, nullptr);

        Retype(field, L"200");
        ASSERT_EQ(field->GetText(), L"200");
        ASSERT_EQ(Paint()->GetFocus(), field);
        // A write would go out beside the window.
        ASSERT_TRUE(CommandsOver()) << "a command to the keyboard did not end";
        ASSERT_TRUE(device_->Requests(CMD_WRITE_PARAMS).empty()) << "typing alone wrote the keyboard";
        Key(kVkReturn);

        EXPECT_EQ(Paint()->GetFocus(), field) << "Enter took the focus from the field";
        const std::array<int, 3> wanted = {row.after[0], row.after[1], row.after[2]};
        EXPECT_TRUE(PumpFor([&] { return BlockColour() == wanted; }, kBoundMs))
            << "the keyboard's block has " << BlockColour()[0] << " " << BlockColour()[1] << " " << BlockColour()[2];
        EXPECT_EQ(Swatch(), 0xFF000000u | DWORD(row.after[0]) << 16 | DWORD(row.after[1]) << 8 | row.after[2]);
        EXPECT_TRUE(PumpFor([&] { return KeysShow(row.after); }, kBoundMs)) << "the keys kept another colour";

        // The focus moves on from the field unchanged since Enter: nothing
        // more reaches the keyboard and the effect is not started again.
        Key(kVkTab);
        ASSERT_NE(Paint()->GetFocus(), field);
        EXPECT_EQ(keyboard_->applied.load(), 1);
        ASSERT_TRUE(CommandsOver()) << "a command to the keyboard did not end";
        EXPECT_EQ(device_->Requests(CMD_WRITE_PARAMS).size(), 1u);
    }
}

}  // namespace
}  // namespace commandstest
