#pragma once

// Set-up of the device discovery tests: the in-process sim bus with emulated
// products, a headless display with the built skin folder, and a main window
// that builds its default panels but starts no scan thread (the tests run the
// scan passes themselves), whose pages record what the discovery asks of them
// and whose later features are recorders.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/device/corvane_usb_device.h"
#include "platform/conflib/chip_server.h"
#include "platform/conflib/simulated_chip.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/headless_backend.h"
#include "link/device/device_option_ui.h"
#include "shell/main/main_wnd.h"
#include "tests/support/own_steps.h"
#include "tools/devsim/sim_fixture.h"

namespace discoverytest {

using namespace DuiLib;
using tavrik::devsim::Emulator;
using tavrik::devsim::ProductKind;

// A device page that counts the family operations the discovery and the
// entry's timers call, and opens its event channel as the families do.
class RecordingPage : public CCorvaneUSBDevice {
public:
    int connected = 0;
    // Status reads run, on whichever thread ran the poll.
    std::atomic<int> polled{0};
    int resynced = 0;
    int linkChecks = 0;
    std::vector<std::string> eventCalls;

    void ConnectVia(const OwnRun& run, std::function<void()> done) override {
        ++connected;
        CCorvaneUSBDevice::ConnectVia(run, std::move(done));
    }
    DeviceTask StatusPoll() override {
        return [this]() -> DeviceApply {
            ++polled;
            return {};
        };
    }
    void ReadActiveProfileVia(const OwnRun&) override { ++resynced; }
    // As the keyboard and the mouse answer: the receiver's link query.
    int CheckDongleLink() override;
    void OpenEventChannel(const std::wstring& path, int type) override;
    void ReopenEventChannel(const std::wstring& path, int type) override;
    void CloseEventChannel(int type) override;
    CDeviceProtocol& EventChannel() { return m_eventChannel; }
};

class DiscoveryWnd : public CMainWnd {
public:
    std::vector<std::string> calls;
    bool deviceUiEnabled = true;
    // While set, page skins build something that is no device page.
    bool failPages = false;
    int raised = 0;
    // WM_ACTIVATE_INSTANCE handled: the scan thread's first pass is over.
    int activations = 0;
    // Each slot's device path as the window was told of its binding: read
    // while the scan thread waits for the window, so that a test on the
    // window's thread need not read the slots the scan thread writes.
    std::map<int, std::wstring> boundPaths;

    void OnWindowInit() override;
    DuiLib::LRESULT HandleCustomMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                        DuiLib::BOOL& bHandled) override;
    DuiLib::CControlUI* CreateControl(DuiLib::LPCTSTR pstrClass) override;
    win::LRESULT OnDeviceSlotAttached(int slot) override;
    void OnDeviceSlotDetached(int slot) override;
    void RaiseWindow(int flag) override;
    void SetKeyCaptureHook(int start) override;
    void OnStopRecordClick() override;
    void SetDeviceUiEnabled(bool lockSelector, bool enabled) override;
    bool IsDeviceUiEnabled() override { return deviceUiEnabled; }
    // The "bound N" and "lost N" calls in order.
    std::vector<std::string> BoundAndLost() const;

    using CMainWnd::DeviceEntry;
    using CMainWnd::DeviceEntryCount;
    using CMainWnd::m_hSettingsWnd;
    using CMainWnd::m_nRecording;
    using CMainWnd::m_nSelectedEntry;
};

class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main window; its "windowinit" builds the default panels.
    DiscoveryWnd* Open();
    // The scan looks for the emulated headset by the ids it answers on, as
    // the program started against the emulator does; before Open, whose
    // slot list takes them. Its audio chip is served on a socket of this
    // test's own, as the emulator serves the chip of its headset: the page
    // finds its chip whether or not an emulator runs on the machine.
    // TearDown puts the variables back.
    void FindTheEmulatedHeadset();
    // Destroys the window (TearDown does it too).
    void CloseWindow();
    // One pass of the scan over the window (this test's own by default);
    // what it left to try again is dropped, as the next pass tries it anyway.
    void ScanPass() { ScanPass(*window_); }
    static void ScanPass(CMainWnd& window);
    // Takes `wnd` as the window and shows it, binds the plugged devices in
    // one scan pass and stops the entries' clocks, so that the test connects
    // the page itself. The current page (its channel's time-outs short), or
    // null when none was bound.
    CCorvaneUSBDevice* BindWithoutClocks(DiscoveryWnd* wnd);
    CDeviceOptionUI* Entry(int index) { return window_->DeviceEntry(index); }
    RecordingPage* PageOf(int entry);
    CControlUI* Find(const wchar_t* name) { return window_->GetPaintManager()->FindControl(name); }
    int CurrentEntry();
    // Shown entries in order.
    std::vector<int> ShownEntries();

    tavrik::devsim::SimFixture sim_;
    // The variables FindTheEmulatedHeadset changed, with their values before.
    std::map<std::string, std::optional<std::string>> changedVariables_;
    tavrik::conflib::SimulatedChip chip_;
    std::unique_ptr<tavrik::conflib::ChipServer> chipServer_;
    HeadlessBackend* display_ = nullptr;
    DiscoveryWnd* window_ = nullptr;
};

// Entries of the default panels.
inline constexpr int kMouseEntry = 0;
inline constexpr int kKeyboardEntry = 1;

}  // namespace discoverytest
