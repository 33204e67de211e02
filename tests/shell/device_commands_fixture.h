#pragma once

// Set-up of the device-command tests: the discovery tests' sim bus and
// headless display with the built skin folder, and the real main window
// (without its worker threads) whose real scan binds the emulated devices to
// its real device pages. The keyboard page only counts its ApplyLightProfile
// calls on top of what it does.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "devices/corvane_mouse_device.h"
#include "keyboard/corvane_keyboard_device.h"
#include "link/device/corvane_usb_device.h"
#include "link/light_setting.h"
#include "pages/light_control_ui.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/headless_backend.h"
#include "link/device/device_option_ui.h"
#include "shell/main/main_wnd.h"
#include "tests/shell/discovery_fixture.h"
#include "tools/devsim/sim_fixture.h"

namespace commandstest {

using namespace DuiLib;
using tavrik::devsim::Emulator;
using tavrik::devsim::ProductKind;

class CountingKeyboard : public CCorvaneKeyboardDevice {
public:
    ~CountingKeyboard() override;
    int ApplyLightProfile() override;
    std::atomic<int> applied{0};
};

class CommandsWnd : public CMainWnd {
public:
    void OnWindowInit() override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;
    // The shipped "Language.config" of the built program.
    LanguageList Languages() const override;

    using CMainWnd::DeviceEntry;
    using CMainWnd::m_floatingWindows;
    using CMainWnd::m_keyboards;
    using CMainWnd::m_mice;
    // Every device page of the window.
    std::vector<CCorvaneUSBDevice*> AllDevicePages() {
        return CopyDeviceLists({&m_keyboards, &m_mice, &m_mousePads, &m_headsets});
    }
};

class DeviceCommandsTest : public discoverytest::DiscoveryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the main window, painted once (its "windowinit" ran).
    void OpenWindow();
    // Opens the main window and plugs a keyboard on its cable; the real scan
    // binds it and its connect sequence runs. Null when it did not connect.
    CountingKeyboard* ConnectKeyboard();
    // The same with a mouse on its cable, whose connect sequence reads its
    // information block and its key layout.
    CCorvaneMouseDevice* ConnectMouse();
    // Opens the main window and plugs a device of that kind; the real scan
    // binds it and its connect sequence (one message of the window) runs.
    // The device's page, or null when it did not connect.
    CCorvaneUSBDevice* ConnectDevice(ProductKind kind);
    // The shown page's connect, which runs on its worker, is over: no own
    // work of the page waits to be applied (the device asked first).
    bool ConnectOver();
    // Every page's commands and own work, which run beside the window, are
    // over and applied (the pages' timers run meanwhile); false when one did
    // not end in time.
    bool CommandsOver();
    CLightControlUI* Light() { return keyboard_->GetLightControl(); }

    HeadlessWindow* Surface() { return static_cast<HeadlessWindow*>(commands_->GetBackendWindow()); }
    CPaintManagerUI* Paint() { return commands_->GetPaintManager(); }
    // The user's clicks and keys, through the display.
    void ClickOn(CControlUI* control);
    void Key(uint32_t vk);
    void Type(const std::wstring& text);
    // Clicks into the field and replaces its text, as a user does.
    void Retype(CControlUI* field, const std::wstring& text);
    // Runs queued messages until `done` holds or the time is up; true when it
    // held. Each message counts against the time: the pages' timers keep the
    // queue from ever being empty.
    static bool PumpFor(const std::function<bool()>& done, int timeoutMs);
    // Puts the keyboard into a known lighting (page, setting and document),
    // with the sync flag as given, and clears the emulator's record.
    void SetBaseline(const LightSetting& setting, int syncFlag);
    int SyncFlag() { return keyboard_->CommandChannel().GetSyncFlag(); }
    // The last 49-byte block write the keyboard received (empty when none).
    std::vector<uint8_t> LastBlockWrite();
    // The lighting the keyboard's profile file holds.
    LightSetting SavedLightSetting();

    CommandsWnd* commands_ = nullptr;
    Emulator* device_ = nullptr;
    CountingKeyboard* keyboard_ = nullptr;
};

}  // namespace commandstest
