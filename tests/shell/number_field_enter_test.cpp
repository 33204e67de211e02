// Enter in a number field of a device page, on real keyboard and mouse pages
// bound by the real scan to emulated devices, in the shown main window: the
// value typed reaches the device while the field keeps the focus, and the
// focus leaving the field afterwards writes nothing a second time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/keyboard_device_block.h"
#include "link/device_packet.h"
#include "platform/files/utf8.h"
#include "platform/ui/virtual_keys.h"
#include "shell/main/dispatch_rows.h"
#include "tests/shell/device_commands_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tools/devsim/mouse_model.h"

namespace commandstest {
namespace {

constexpr int kBoundMs = 10000;

// One number field: the function tab that shows it, what the user types,
// what the field then shows, and the value the device holds for it.
struct Field {
    const wchar_t* tab;
    std::wstring name;
    std::wstring typed;
    std::wstring shown;
    std::function<int()> held;
    int wanted;
};

class NumberFieldEnter : public DeviceCommandsTest {
protected:
    // The user brings the main window forward.
    void Activate(CCorvaneUSBDevice* page) {
        commands_->ShowWindow(true, true);
        ASSERT_TRUE(PumpFor([&] { return page->IsWindowActive() != 0; }, kBoundMs));
    }

    // The block writes the device received: a block longer than one report
    // goes on in the next report from where the one before ended.
    size_t BlockWrites() {
        size_t writes = 0;
        uint32_t end = UINT32_MAX;
        for (const auto& report : device_->Requests(CMD_WRITE_PARAMS)) {
            if (report.Offset() != end) ++writes;
            end = report.Offset() + report.Count();
        }
        return writes;
    }

    // Each field in turn: typed into, Enter, then the focus moved on by Tab.
    void EnterInEach(CCorvaneUSBDevice* page, const std::vector<Field>& fields) {
        for (const Field& f : fields) {
            SCOPED_TRACE(win::ToUtf8(f.name) + " " + win::ToUtf8(f.typed));
            CControlUI* tab = page->FindSubControl(f.tab);
            ASSERT_NE(tab, nullptr);
            ClickOn(tab);
            CControlUI* field = page->FindSubControl(f.name.c_str());
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(field->IsVisible() && field->IsEnabled());
            ASSERT_NE(f.held(), f.wanted) << "the device holds the value before it is typed";
            device_->ClearRecord();

            Retype(field, f.typed);
            ASSERT_EQ(field->GetText(), f.typed.c_str());
            ASSERT_EQ(Paint()->GetFocus(), field);
            // A write would go out beside the window.
            ASSERT_TRUE(CommandsOver()) << "a command to the device did not end";
            ASSERT_EQ(BlockWrites(), 0u) << "typing alone wrote the device";
            Key(kVkReturn);

            EXPECT_EQ(Paint()->GetFocus(), field) << "Enter took the focus from the field";
            EXPECT_TRUE(PumpFor([&] { return f.held() == f.wanted; }, kBoundMs))
                << "the device holds " << f.held() << ", not " << f.wanted;
            EXPECT_EQ(field->GetText(), f.shown.c_str());
            // The device may hold the value before the write's last report.
            ASSERT_TRUE(CommandsOver()) << "the field's write never ended";
            EXPECT_EQ(BlockWrites(), 1u);

            // The focus moves on from the field unchanged since Enter:
            // nothing more reaches the device.
            Key(kVkTab);
            ASSERT_NE(Paint()->GetFocus(), field);
            EXPECT_EQ(field->GetText(), f.shown.c_str());
            ASSERT_TRUE(CommandsOver()) << "a command to the device did not end";
            EXPECT_EQ(BlockWrites(), 1u) << "leaving the field wrote the device again";
        }
    }
};

TEST_F(NumberFieldEnter, EnterInAKeyboardFieldWritesTheKeyboardOnceAndLeavingItNothingMore) {
    ASSERT_NE(ConnectKeyboard(), nullptr);
    Activate(keyboard_);
    // A byte of the last block the keyboard received.
    const auto byte = [&](size_t at) {
        const std::vector<uint8_t> block = LastBlockWrite();
        return block.size() > at ? int(block[at]) : -1;
    };
    const auto interval = [&] {
        const int low = byte(device_block::kFrameIntervalLow), high = byte(device_block::kFrameIntervalHigh);
        return low < 0 || high < 0 ? -1 : high * 256 + low;
    };
    const std::vector<Field> fields = {
        {L"system_Op_tab", L"key_shake_edit", L"3", L"3", [&] { return byte(device_block::kKeyShake); }, 3},
        // Past the keyboard's most: Enter shows and applies the most, as
        // leaving the field does.
        {L"system_Op_tab", L"key_shake_edit", L"9", L"4", [&] { return byte(device_block::kKeyShake); }, 4},
        {L"screen_Op_tab", L"frame_interval_time_edit", L"250", L"250", interval, 250},
    };
    EnterInEach(keyboard_, fields);
}

TEST_F(NumberFieldEnter, EnterInADpiFieldWritesTheMouseOnceAndLeavingItNothingMore) {
    CCorvaneMouseDevice* mouse = ConnectMouse();
    ASSERT_NE(mouse, nullptr);
    Activate(mouse);
    // Stage n's X position in the mouse's active block (50 DPI a position
    // from 50).
    const auto stageX = [&](int n) {
        auto lock = device_->Lock();
        const int profile = tavrik::devsim::ViewMouseBlock(device_->Memory(), 0).activeProfile;
        return int(tavrik::devsim::ViewMouseBlock(device_->Memory(), profile).stages[size_t(n)].x);
    };
    std::vector<Field> fields;
    for (int n = 0; n < dispatch::kDpiStageCount; ++n) {
        const int dpi = 1100 + 100 * n;
        fields.push_back({L"system_Op_tab", L"DPI_edit_" + std::to_wstring(n), std::to_wstring(dpi),
                          std::to_wstring(dpi), [stageX, n] { return stageX(n); }, (dpi - 50) / 50});
    }
    EnterInEach(mouse, fields);
}

}  // namespace
}  // namespace commandstest
