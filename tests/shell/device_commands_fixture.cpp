/*
 * Implements the fixture for the device-command tests: a main window whose keyboard page is a
 * counting subclass and whose languages come from the built program, plus helpers that open that
 * window, plug an emulated device, run the real scan and pump messages until the page's work ends.
 * A Connect helper runs first and sets commands_ and device_; ConnectKeyboard also sets keyboard_,
 * which SetBaseline, Light, SyncFlag, LastBlockWrite and SavedLightSetting dereference. Input
 * helpers inject through the headless display and then pump, so their messages are handled before
 * they return. TearDown destroys the window and pumps before deleting it.
 */
#include "tests/shell/device_commands_fixture.h"

#include <chrono>
#include <filesystem>

#include "link/device_packet.h"
#include "link/keyboard_profiledata.h"
#include "platform/files/folders.h"
#include "platform/os/message_queue.h"
#include "platform/os/messages.h"
#include "platform/ui/virtual_keys.h"
#include "shell/controls/process_state.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tests/support/wait_bound.h"

namespace commandstest {

// Stops the light threads and both event listeners while the object is still a CountingKeyboard,
// before the base destructor runs.
CountingKeyboard::~CountingKeyboard() {
    StopLightThreads();
    StopEventListener(kEventWired);
    StopEventListener(kEventReceiver);
}

// Counts each call, then does the base work; SetBaseline sets the count back to 0, so a test sees
// only the calls its own commands caused.
int CountingKeyboard::ApplyLightProfile() {
    ++applied;
    return CCorvaneKeyboardDevice::ApplyLightProfile();
}

void CommandsWnd::OnWindowInit() {
    MainWindowHandle = GetHWND();
    // Copies the first kSupportedDeviceCount entries of the discovery table into m_slots.
    m_slots.assign(DiscoveryDeviceTable(), DiscoveryDeviceTable() + kSupportedDeviceCount);
    CreateDefaultDevicePanels();
    ScreenWidth = 1280;
    ScreenHeight = 1024;
}

CControlUI* CommandsWnd::CreateControl(LPCTSTR pstrClass) {
    // Only the keyboard's class name, compared without regard to case, yields a CountingKeyboard;
    // a null or other name goes to the base, so every other page is the window's own.
    if (pstrClass != nullptr && DuiCompareNoCase(pstrClass, CCorvaneKeyboardDevice::kClassName) == 0)
        return new CountingKeyboard;
    return CMainWnd::CreateControl(pstrClass);
}

LanguageList CommandsWnd::Languages() const {
    return LanguageList::LoadFile(CDuiString(mainwndtest::BuiltProgramFolder() + L"DefaultData/Language.config"));
}

void DeviceCommandsTest::SetUp() {
    // Each case starts without profile files of an earlier one.
    std::error_code error;
    // The error_code overload keeps a missing folder from throwing; the folder is removed before
    // the base SetUp runs.
    std::filesystem::remove_all(std::filesystem::path(win::GetLocalAppDataFolder()) / kProductString, error);
    DiscoveryTest::SetUp();
}

void DeviceCommandsTest::TearDown() {
    if (commands_ != nullptr) {
        // The window is destroyed first and its messages pumped while commands_ still exists; only
        // then is it deleted.
        if (commands_->GetHWND() != nullptr) win::DestroyWindow(commands_->GetHWND());
        mainwndtest::Pump();
        delete commands_;
        commands_ = nullptr;
    }
    DiscoveryTest::TearDown();
}

bool DeviceCommandsTest::PumpFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = tavrik::test::Deadline(std::chrono::milliseconds(timeoutMs));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        win::MSG msg;
        // With no message queued, waits at most 10 ms for input before checking `done` and the
        // deadline again.
        if (!win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            win::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, win::QS_ALLINPUT);
            continue;
        }
        // A quit message is dropped rather than ending the loop, so only `done` or the deadline
        // stops it.
        if (msg.message == win::WM_QUIT) continue;
        if (CPaintManagerUI::TranslateMessage(&msg)) continue;
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
    return true;
}

void DeviceCommandsTest::OpenWindow() {
    commands_ = new CommandsWnd;
    commands_->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
    mainwndtest::Pump();
    // One full invalidate and paint, so "windowinit" has run before any device is plugged.
    commands_->GetPaintManager()->Invalidate();
    commands_->GetPaintManager()->Paint();
    mainwndtest::Pump();
}

CountingKeyboard* DeviceCommandsTest::ConnectKeyboard() {
    OpenWindow();
    device_ = &sim_.Plug(ProductKind::KeyboardCable);
    ScanPass(*commands_);
    // The entry's connect timer runs the keyboard's connect sequence, which
    // ends with its first block write.
    if (!PumpFor([&] { return !device_->Requests(CMD_WRITE_PARAMS).empty() && ConnectOver(); }, 10000)) return nullptr;
    // Hidden, the window no longer repaints the keys' light on every frame,
    // which under the sanitizers takes longer than a frame.
    commands_->ShowWindow(false, false);
    // keyboard_ stays null unless the first keyboard page is a CountingKeyboard; the helper also
    // fails when that page is not the shown one or has no light control.
    keyboard_ = commands_->m_keyboards.empty() ? nullptr : dynamic_cast<CountingKeyboard*>(commands_->m_keyboards[0]);
    if (keyboard_ == nullptr || commands_->GetCurrentDevice() != keyboard_ || Light() == nullptr) return nullptr;
    return keyboard_;
}

bool DeviceCommandsTest::ConnectOver() {
    CCorvaneUSBDevice* page = commands_->GetCurrentDevice();
    return page != nullptr && !page->DeviceQueueBusy();
}

CCorvaneMouseDevice* DeviceCommandsTest::ConnectMouse() {
    OpenWindow();
    device_ = &sim_.Plug(ProductKind::MouseCable);
    ScanPass(*commands_);
    // The entry's connect timer runs the mouse's connect sequence; its layout
    // read is the last exchange of it.
    if (!PumpFor([&] { return !device_->Requests(CMD_READ_LAYOUT).empty() && ConnectOver(); }, 10000)) return nullptr;
    auto* mouse = commands_->m_mice.empty() ? nullptr : dynamic_cast<CCorvaneMouseDevice*>(commands_->m_mice[0]);
    return mouse != nullptr && commands_->GetCurrentDevice() == mouse ? mouse : nullptr;
}

void DeviceCommandsTest::ClickOn(CControlUI* control) {
    const RECT r = control->GetPos();
    // Clicks the control's centre with integer halving; for a pos of 10,10,50,50 that is 30,30.
    display_->Click(Surface(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    mainwndtest::Pump();
}

void DeviceCommandsTest::Key(uint32_t vk) {
    BackendEvent e;
    e.type = BackendEventType::KeyDown;
    e.virtualKey = vk;
    display_->Inject(Surface(), e);
    e.type = BackendEventType::KeyUp;
    display_->Inject(Surface(), e);
    mainwndtest::Pump();
}

void DeviceCommandsTest::Type(const std::wstring& text) {
    for (wchar_t ch : text) {
        BackendEvent e;
        e.type = BackendEventType::Char;
        e.character = static_cast<char32_t>(ch);
        display_->Inject(Surface(), e);
    }
    mainwndtest::Pump();
}

void DeviceCommandsTest::Retype(CControlUI* field, const std::wstring& text) {
    ClickOn(field);
    Key(kVkEnd);
    // End, then one Backspace per character the field held: a field holding "12" gets two, which
    // leaves it empty before the new text is typed.
    for (size_t left = field->GetText().str().size(); left > 0; --left) Key(kVkBack);
    Type(text);
}

CCorvaneUSBDevice* DeviceCommandsTest::ConnectDevice(ProductKind kind) {
    OpenWindow();
    device_ = &sim_.Plug(kind);
    ScanPass(*commands_);
    CCorvaneUSBDevice* page = nullptr;
    const bool connected = PumpFor(
        [&] {
            page = commands_->GetCurrentDevice();
            // `page` is written inside the lambda, so on success it is the shown page that had a
            // light control, a non-empty emulator record and an idle queue.
            return page != nullptr && page->GetLightControl() != nullptr && !device_->Record().empty() && ConnectOver();
        },
        10000);
    return connected ? page : nullptr;
}

void DeviceCommandsTest::SetBaseline(const LightSetting& setting, int syncFlag) {
    keyboard_->SetLightSetting(setting);
    keyboard_->SaveProfile();
    keyboard_->ApplyLightProfile();
    Light()->SetLightInfo(setting);
    Light()->SetCustomMode(setting.customGroup);
    keyboard_->CommandChannel().SetSyncFlag(syncFlag);
    // Set back to 0 after the baseline's own ApplyLightProfile, so that call is not counted.
    keyboard_->applied = 0;
    // What the baseline wrote (a custom mode's colours) is over before the
    // record starts.
    EXPECT_TRUE(CommandsOver()) << "the baseline's write never ended";
    // The record is cleared only after the baseline's writes end, so none of them shows up in it.
    device_->ClearRecord();
}

bool DeviceCommandsTest::CommandsOver() {
    return PumpFor(
        [this] {
            for (CCorvaneUSBDevice* page : commands_->AllDevicePages())
                if (page->DeviceQueueBusy()) return false;
            return true;
        },
        10000);
}

std::vector<uint8_t> DeviceCommandsTest::LastBlockWrite() {
    // The commands write the device beside the window.
    EXPECT_TRUE(CommandsOver()) << "a command to the device did not end";
    const auto writes = device_->Requests(CMD_WRITE_PARAMS);
    if (writes.empty()) return {};
    const std::vector<uint8_t>& report = writes.back().bytes;
    // A report holds 8 bytes before the 49-byte block; a report shorter than 57 bytes yields an
    // empty vector. From a 64-byte report, bytes 8 to 56 are returned.
    if (report.size() < 8 + 49) return {};
    return std::vector<uint8_t>(report.begin() + 8, report.begin() + 8 + 49);
}

LightSetting DeviceCommandsTest::SavedLightSetting() {
    CKeyboardProfiledata document;
    // The profile is read again from its file, so the result is what was saved, not the page's
    // setting in memory.
    document.LoadProfile(keyboard_->GetProfilePath());
    return document.GetLightInfo();
}

}  // namespace commandstest
