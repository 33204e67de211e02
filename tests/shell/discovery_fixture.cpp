#include "tests/shell/discovery_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>
#include <utility>

#include "link/registered_messages.h"
#include "platform/os/message_queue.h"
#include "platform/ui/ui_log.h"
#include "platform/ui/win_window_api.h"
#include "shell/main/control_tables.h"
#include "shell/main/device_scan_thread.h"
#include "shell/controls/process_state.h"
#include "tests/devices/chip_backend_reset.h"
#include "tests/link/sim_channel.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tools/devsim/products.h"

namespace discoverytest {

int RecordingPage::CheckDongleLink() {
    // Every call is counted, including those that return 0.
    ++linkChecks;
    CDeviceProtocol& channel = CommandChannel();
    // The result is 1 only when the channel is open, in receiver mode and the link query succeeds.
    if (!channel.IsOpen() || !channel.IsReceiverMode()) return 0;
    return channel.QueryLink() ? 1 : 0;
}

void RecordingPage::OpenEventChannel(const std::wstring& path, int type) {
    eventCalls.push_back("open " + std::to_string(type));
    const bool receiver = type == HidDeviceSlot::kTypeKeyboardReceiver || type == HidDeviceSlot::kTypeMouseReceiver;
    // Receiver types use the receiver handle and the m_receiverMode flag. All other types use the
    // wired handle and m_open.
    CHidDevice& handle = receiver ? m_eventChannel.m_receiver : m_eventChannel.m_wired;
    handle.Close();
    // The flag is set only when Open succeeds.
    if (handle.Open(path.c_str(), TRUE, TRUE, TRUE, FALSE))
        (receiver ? m_eventChannel.m_receiverMode : m_eventChannel.m_open).store(1);
}

void RecordingPage::ReopenEventChannel(const std::wstring& path, int type) {
    eventCalls.push_back("reopen " + std::to_string(type));
    CloseEventChannel(type);
    // The entries pushed by the nested close and open calls are popped, so a reopen leaves only
    // "reopen N" in eventCalls.
    eventCalls.pop_back();
    OpenEventChannel(path, type);
    eventCalls.pop_back();
}

void RecordingPage::CloseEventChannel(int type) {
    eventCalls.push_back("close " + std::to_string(type));
    const bool receiver = type == HidDeviceSlot::kTypeKeyboardReceiver || type == HidDeviceSlot::kTypeMouseReceiver;
    (receiver ? m_eventChannel.m_receiverMode : m_eventChannel.m_open).store(0);
    (receiver ? m_eventChannel.m_receiver : m_eventChannel.m_wired).Close();
}

void DiscoveryWnd::OnWindowInit() {
    MainWindowHandle = GetHWND();
    // The first kSupportedDeviceCount rows of the discovery table are copied into m_slots.
    m_slots.assign(DiscoveryDeviceTable(), DiscoveryDeviceTable() + kSupportedDeviceCount);
    CreateDefaultDevicePanels();
}

win::LRESULT DiscoveryWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // The zero check stops a message id of 0 from matching message 0 and being counted as an
    // activation.
    if (WM_ACTIVATE_INSTANCE != 0 && uMsg == WM_ACTIVATE_INSTANCE) ++activations;
    return CMainWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

CControlUI* DiscoveryWnd::CreateControl(LPCTSTR pstrClass) {
    // Every family's page is replaced by a recording base page: these tests
    // watch what the main window asks of a page, not what a family does.
    if (pstrClass != nullptr && (DuiCompareNoCase(pstrClass, L"CCorvaneUSBDevice") == 0 ||
                                 DuiCompareNoCase(pstrClass, L"CorvaneKeyboardDevice") == 0 ||
                                 DuiCompareNoCase(pstrClass, L"CorvaneMouseDevice") == 0 ||
                                 DuiCompareNoCase(pstrClass, L"CorvaneMousePadDevice") == 0 ||
                                 DuiCompareNoCase(pstrClass, L"CorvaneHS6533Device") == 0)) {
        // A skin whose root is no device page cannot give a panel.
        if (failPages) return new CHorizontalLayoutUI;
        // Each matched page class gets its own RecordingPage, which is owned by the UI tree that
        // requests it.
        return new RecordingPage;
    }
    return CMainWnd::CreateControl(pstrClass);
}

win::LRESULT DiscoveryWnd::OnDeviceSlotAttached(int slot) {
    calls.push_back("bound " + std::to_string(slot));
    // The device path is captured before the base handler runs. slot must be a valid index into
    // Slots().
    boundPaths[slot] = Slots()[static_cast<size_t>(slot)].devicePath;
    return CMainWnd::OnDeviceSlotAttached(slot);
}

void DiscoveryWnd::OnDeviceSlotDetached(int slot) {
    calls.push_back("lost " + std::to_string(slot));
    CMainWnd::OnDeviceSlotDetached(slot);
}

std::vector<std::string> DiscoveryWnd::BoundAndLost() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("bound ", 0) == 0 || c.rfind("lost ", 0) == 0) out.push_back(c);
    return out;
}

void DiscoveryWnd::RaiseWindow(int) { ++raised; }
void DiscoveryWnd::SetKeyCaptureHook(int start) { calls.push_back("SetKeyCaptureHook " + std::to_string(start)); }
void DiscoveryWnd::OnStopRecordClick() {
    calls.push_back("OnStopRecordClick");
    m_nRecording = 0;
}
void DiscoveryWnd::SetDeviceUiEnabled(bool lockSelector, bool enabled) {
    // std::to_string on a bool gives 0 or 1, so (false, true) logs "SetDeviceUiEnabled 01".
    calls.push_back("SetDeviceUiEnabled " + std::to_string(lockSelector) + std::to_string(enabled));
    deviceUiEnabled = true;
}

void DiscoveryTest::SetUp() {
    auto backend = std::make_unique<HeadlessBackend>();
    display_ = backend.get();
    // The emulated screen is 1280 by 1024 at 96 DPI.
    display_->SetScreen(1280, 1024, 96);
    SetDisplayBackend(std::move(backend));
    CPaintManagerUI::SetResourcePath((mainwndtest::BuiltProgramFolder() + L"skin/").c_str());
    CPaintManagerUI::SetAllDPI(96);
    CResourceManager::GetInstance()->Release();
    // The resource list is loaded only after Release, so it replaces anything left by an earlier
    // test.
    CResourceManager::GetInstance()->LoadResource(L"res.xml", nullptr);
    RegisterCustomControls();
    RegisterActivationMessage();
    RegisterGuidMessages();
    TakeUIProblems();
}

void DiscoveryTest::CloseWindow() {
    if (window_ != nullptr) {
        if (window_->GetHWND() != nullptr) win::DestroyWindow(window_->GetHWND());
        // Messages from the destruction are handled while the window object still exists, and only
        // then is it deleted.
        mainwndtest::Pump();
        delete window_;
        window_ = nullptr;
    }
    // MainWindowHandle is cleared so that nothing refers to the deleted window.
    MainWindowHandle = nullptr;
}

void DiscoveryTest::TearDown() {
    CloseWindow();
    mainwndtest::Pump();
    CResourceManager::GetInstance()->Release();
    CPaintManagerUI::Term();
    SetDisplayBackend(nullptr);
    for (const auto& [name, value] : changedVariables_) {
        // Each variable gets back the value it had before the test, or is unset if it had none.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    if (chipServer_) {
        // The library chose its chip from this test's variables: the next
        // test has it choose again from its own.
        devicestest::ForgetChipBackend();
        chipServer_.reset();
    }
    changedVariables_.clear();
}

void DiscoveryTest::FindTheEmulatedHeadset() {
    char ids[16];
    // The vendor and product ids are formatted as four-digit hexadecimal, separated by a colon.
    std::snprintf(ids, sizeof ids, "%04x:%04x", tavrik::devsim::kEmulatedHeadsetVendorId,
                  tavrik::devsim::kEmulatedHeadsetProductId);
    // One socket per test process, so that parallel tests never share a chip.
    const std::string chipSocket = "/tmp/tavrik-chip-shell-" + std::to_string(::getpid()) + ".sock";
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"TAVRIK_HID_BACKEND", "sim"},
                                      std::pair<std::string, std::string>{"TAVRIK_HEADSET_IDS", ids},
                                      std::pair<std::string, std::string>{"TAVRIK_CHIP_SOCKET", chipSocket}}) {
        // Only the first value seen is saved, so a repeated call still restores the value from
        // before the test.
        if (!changedVariables_.count(name)) {
            const char* before = std::getenv(name.c_str());
            changedVariables_[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    // The chip server is started once per test, and a failed start ends the test with its error
    // text.
    if (!chipServer_) {
        chipServer_ = std::make_unique<tavrik::conflib::ChipServer>(chip_, chipSocket);
        std::string error;
        ASSERT_TRUE(chipServer_->Start(&error)) << error;
    }
    // The library may have chosen its chip in an earlier test of the process.
    devicestest::ForgetChipBackend();
}

DiscoveryWnd* DiscoveryTest::Open() {
    window_ = new DiscoveryWnd;
    // The window is 800 by 572, matching BindWithoutClocks.
    window_->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
    mainwndtest::Pump();
    window_->GetPaintManager()->Invalidate();
    window_->GetPaintManager()->Paint();
    mainwndtest::Pump();
    return window_;
}

void DiscoveryTest::ScanPass(CMainWnd& window) {
    // Each pass starts with a fresh DeviceScanRetries.
    DeviceScanRetries left;
    DeviceScanPass(window, left);
}

CCorvaneUSBDevice* DiscoveryTest::BindWithoutClocks(DiscoveryWnd* wnd) {
    // Storing the window in window_ before Create lets CloseWindow destroy and delete it.
    window_ = wnd;
    wnd->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
    mainwndtest::Pump();
    ScanPass();
    // The timers of both entries are killed, so nothing fires between the scan and the test's own
    // steps.
    for (int e : {kMouseEntry, kKeyboardEntry}) wnd->GetPaintManager()->KillTimer(Entry(e));
    mainwndtest::Pump();
    CCorvaneUSBDevice* page = wnd->GetCurrentDevice();
    if (page) page->CommandChannel().m_timeouts = tavrik::test::FastTimeouts();
    return page;
}

RecordingPage* DiscoveryTest::PageOf(int entry) {
    CDeviceOptionUI* e = Entry(entry);
    // The result is nullptr when the entry is missing or its page is not a RecordingPage.
    return e ? dynamic_cast<RecordingPage*>(e->GetDevice()) : nullptr;
}

int DiscoveryTest::CurrentEntry() {
    // The result is -1 when there is no current device or no entry holds it.
    for (int i = 0; i < window_->DeviceEntryCount(); ++i) {
        if (window_->GetCurrentDevice() != nullptr && Entry(i)->GetDevice() == window_->GetCurrentDevice()) return i;
    }
    return -1;
}

std::vector<int> DiscoveryTest::ShownEntries() {
    std::vector<int> shown;
    for (int i = 0; i < window_->DeviceEntryCount(); ++i) {
        // Indices are collected in ascending order.
        if (Entry(i)->IsShown()) shown.push_back(i);
    }
    return shown;
}

}  // namespace discoverytest
