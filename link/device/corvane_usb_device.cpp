#include "link/device/corvane_usb_device.h"
#include "link/device/device_option_ui.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "link/basic_profiledata.h"
#include "link/data_folders.h"
#include "link/device_packet.h"
#include "link/device/device_trace.h"
#include "link/device/key_list_edit.h"
#include "link/device/keyboard_messages.h"
#include "link/json_file_util.h"
#include "link/json_read.h"
#include "link/window_thread.h"
#include "link/string_util.h"
#include "link/text_encoding.h"
#include "pages/device_profile_ui.h"
#include "pages/key_set_control_ui.h"
#include "pages/light_control_ui.h"
#include "pages/macro_files.h"
#include "platform/os/clock.h"
#include "platform/os/debug_trace.h"
#include "platform/os/message_queue.h"
#include "platform/ui/dialog_builder.h"
#include "shell/controls/device_key_button_ui.h"
#include "shell/controls/mp_device_power_ui.h"
#include "shell/controls/process_state.h"

using namespace DuiLib;

namespace {

constexpr wchar_t kDefaultLightFile[] = L"default_light.json";

// The "LightName" of every element of `rows`[index]; false when that row is
// not an array (the list is then left as it was).
bool ReadLightNames(const Json::Value& root, const char* rows, int index, std::vector<CDuiString>& names) {
    const Json::Value& row = JsonElement(JsonMember(root, rows), index);
    if (!row.isArray()) return false;
    names.clear();
    for (const Json::Value& e : row) names.push_back(Utf8ToDuiString(JsonString(e, "LightName")));
    return true;
}

constexpr const wchar_t* kSelectPanelClass = L"SelectPanel";
constexpr const wchar_t* kKeyButtonClass = L"DeviceKeyButton";
constexpr DWORD kWhite = 0xFFFFFF;
constexpr int kFullLevel = 255;
constexpr int kUnchanged = -1;

// Pages of "device_function_switch" and "device_key_function_switch" for a
// function tab code (kUnchanged leaves the second layout where it is).
struct TabPages {
    int function;
    int keyFunction;
};

TabPages TabPagesFor(int code, int deviceType) {
    switch (code) {
        case 1:
            return {0, 0};  // lighting
        case 2:
            return {0, 1};  // keys
        case 3:
            return {1, kUnchanged};  // macros
        case 4:                      // system
            if (deviceType == CCorvaneUSBDevice::kTypeKeyboard || deviceType == CCorvaneUSBDevice::kTypeMouse)
                return {3, kUnchanged};
            return {0, 2};
        case 5:
            return {2, kUnchanged};  // cursor
        case 6:
            return {0, 1};  // headset voice
        case 7:
            return {0, 2};  // voice changer
        case 8:
            return {1, kUnchanged};  // virtual 7.1
        case 9:
            return {4, kUnchanged};  // screen
        default:
            return {0, 0};
    }
}

// "key_<n>" / "light_<n>": the index when the text has that prefix (any case)
// and the index lies inside a list of `size` entries, else -1.
int IndexedName(const CDuiString& text, const wchar_t* prefix, size_t size) {
    CDuiString head;
    int number = 0;
    if (!SplitControlName(text, head, number)) return -1;
    if (head.CompareNoCase(prefix) != 0) return -1;
    if (number < 0 || size_t(number) >= size) return -1;
    return number;
}

CTabLayoutUI* AsTabLayout(CControlUI* control) {
    return control ? static_cast<CTabLayoutUI*>(control->GetInterface(L"TabLayout")) : nullptr;
}

}  // namespace

// A page keeps its own choices: its option groups end at the page.
CCorvaneUSBDevice::CCorvaneUSBDevice() : m_statusPollMs(CDeviceOptionUI::kStatusMs) {
    SetOptionScope();
    // Any thread may write an LED, and the entry may go before the page's
    // threads end: the change reaches the entry only as a message to its
    // window, which its frame timer's message filter takes on the UI thread.
    // A window that is gone takes nothing.
    m_leds.SetChangeListener([this] {
        if (HWND window = m_ledWatchWindow.load()) win::PostMessageW(window, kDeviceLedsChangedMessage, 0, 0);
    });
}

CCorvaneUSBDevice::~CCorvaneUSBDevice() {
    // Borrowed controls belong to the control tree; only forget them. The
    // entry, which may outlive the page, forgets it too.
    m_pSelectPanel = nullptr;
    if (m_pDeviceOption) m_pDeviceOption->SetDevice(nullptr);
    m_pDeviceOption = nullptr;
    m_pPowerPanel = nullptr;
    m_keyButtons.clear();
    m_lightButtons.clear();
}

CControlUI* CCorvaneUSBDevice::CreateControl() {
    try {
        return new CCorvaneUSBDevice();
    } catch (const std::exception&) {
        return nullptr;
    }
}

LPCTSTR CCorvaneUSBDevice::GetClass() const { return kClassName; }

LPVOID CCorvaneUSBDevice::GetInterface(LPCTSTR pstrName) {
    if (DuiCompareNoCase(pstrName, kClassName) == 0) return this;
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

// Every page hears every notification of the window: only those of its own
// named controls (the page itself included) go on to its handlers, and of
// controls sharing a name only the first the page finds by it. The parents
// tell cheaply whether the sender is inside; only then is the name looked up.
void CCorvaneUSBDevice::Notify(TNotifyUI& msg) {
    for (CControlUI* c = msg.pSender; c; c = c->GetParent())
        if (c == this) {
            if (FindSubControl(msg.pSender->GetName()) == msg.pSender) NotifyPump(msg);
            return;
        }
}

// --- Accessors ---------------------------------------------------------------

void CCorvaneUSBDevice::SetKeyCount(int count) {
    count = std::max(count, 0);
    if (count == m_nKeyCount) return;
    m_nKeyCount = count;
    m_keyButtons.resize(size_t(count), nullptr);
}

void CCorvaneUSBDevice::SetLedCount(int count) {
    count = std::clamp(count, 0, LedState::kMaxLeds);
    std::lock_guard<win::CCriticalSection> guard(KeyEffectLock);
    if (count != m_nLedCount) {
        m_nLedCount = count;
        m_lightButtons.resize(size_t(count), nullptr);
        m_keyEffects.resize(size_t(count));
    }
    std::fill(m_keyEffects.begin(), m_keyEffects.end(), LightSetting{});
    m_leds.SetLedCount(count);
}

void CCorvaneUSBDevice::SetDeviceType(int type, int auxiliary) {
    m_nDeviceType = type;
    m_nAuxiliary = auxiliary;
}

void CCorvaneUSBDevice::SetDeviceSubtype(int auxiliary) {
    if (auxiliary != m_nAuxiliary) m_nAuxiliary = auxiliary;
}

void CCorvaneUSBDevice::SetLightingEnabled(int enabled) {
    m_nLightingEnabled.store(enabled);
    if (m_pDeviceOption) m_pDeviceOption->WakeFrameTimer();
    // The keyboard is told as a command of the user: a late or silent
    // keyboard holds no window.
    if (enabled && m_nDeviceType == kTypeKeyboard)
        RunUserCommand([this]() -> DeviceApply {
            m_commandChannel.SendLightOn();
            return {};
        });
    // A thread that slept with the lighting off may have work again.
    if (enabled) WakeLightThreads();
}

CDuiString CCorvaneUSBDevice::GetDefaultDataFolder() const { return GetDefaultDataPath(); }

CDuiString CCorvaneUSBDevice::GetDefaultProfilePath() const {
    return GetDefaultDataFolder() + m_sDeviceName + L".Json";
}

CDuiString CCorvaneUSBDevice::GetUserDataFolder() const { return GetDeviceDataPath(m_sDeviceName); }

bool CCorvaneUSBDevice::BindProfileBar(int deviceKind) {
    constexpr int kLightingTab = 1;
    if (CControlUI* c = FindSubControl(L"DeviceProfileItem")) m_pProfileBar = dynamic_cast<CDeviceProfileUI*>(c);
    if (!m_pProfileBar) return false;
    m_pProfileBar->SetDeviceKind(deviceKind);
    m_pProfileBar->SetProfilePaths(GetUserDataFolder(), GetDefaultProfilePath());
    m_pProfileBar->LoadProfileList();
    m_pProfileBar->SelectFunctionTab(kLightingTab);
    SetProfileId(m_pProfileBar->GetCurrentProfileUUID());
    return true;
}

void CCorvaneUSBDevice::SetPowerPanel(CMpDevicePowerUI* tile) {
    m_pPowerPanel = tile;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        m_shownStatus.reset();
    }
    if (tile) tile->ShowPowerLayout(m_nShowPower);
}

void CCorvaneUSBDevice::SetShowPower(int show) {
    m_nShowPower = show;
    if (m_pPowerPanel) m_pPowerPanel->ShowPowerLayout(show);
    if (!show) EndStatusPoll();
}

void CCorvaneUSBDevice::SetWindowHidden(int hidden) {
    if (!m_nShowPower || m_nWindowHidden == hidden) return;
    m_nWindowHidden = hidden;
    // Shown again, the page shows what the device holds now.
    FollowStatusPoll();
}

void CCorvaneUSBDevice::SetSlotRecord(HidDeviceSlot slot) {
    m_boundSlot = std::move(slot);
    m_nDeviceType = m_boundSlot.deviceType;
    m_nAuxiliary = 0;
    SetDeviceSubtype(m_boundSlot.auxiliary);
}

LightSetting CCorvaneUSBDevice::CurrentLightSetting() const {
    std::lock_guard<std::mutex> guard(m_lightSettingLock);
    return m_lightSetting;
}

AudioLightSetting CCorvaneUSBDevice::CurrentAudioLightSetting() const {
    std::lock_guard<std::mutex> guard(m_lightSettingLock);
    return m_audioLightSetting;
}

std::vector<LightSetting> CCorvaneUSBDevice::GetKeyEffects() const {
    std::lock_guard<win::CCriticalSection> guard(KeyEffectLock);
    return m_keyEffects;
}

bool CCorvaneUSBDevice::PerLedEffectsPresent() const {
    std::lock_guard<win::CCriticalSection> guard(KeyEffectLock);
    return std::any_of(m_keyEffects.begin(), m_keyEffects.end(), [](const LightSetting& e) { return e.present; });
}

void CCorvaneUSBDevice::PointProfileDocument(CBasicProfiledata& document) const {
    document.SetDeviceIndex(0);
    document.SetLightListDeviceIndex(m_nDeviceIndex);
}

// --- Page binding ------------------------------------------------------------

void CCorvaneUSBDevice::InitPage() {
    if (m_sPageXml.IsEmpty()) {
        SetKeyCount(0);
        SetLedCount(0);
        return;
    }
    m_pSelectPanel = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (child && CDuiString(child->GetClass()) == kSelectPanelClass) {
            m_pSelectPanel = static_cast<CContainerUI*>(child->GetInterface(L"Container"));
            break;
        }
    }
    if (!m_pSelectPanel) return;
    BindKeyButtons(m_pSelectPanel, false);
}

void CCorvaneUSBDevice::BindKeyButtons(CContainerUI* picture, bool lightFromName) {
    if (!picture) return;
    for (int i = 0; i < picture->GetCount(); ++i) {
        CControlUI* child = picture->GetItemAt(i);
        if (!child || CDuiString(child->GetClass()) != kKeyButtonClass) continue;
        auto* button = static_cast<CDeviceKeyButtonUI*>(child->GetInterface(kKeyButtonClass));
        if (!button) continue;
        const int key = IndexedName(child->GetName(), L"key_", m_keyButtons.size());
        if (key >= 0) m_keyButtons[size_t(key)] = button;
        int light = IndexedName(child->GetUserData(), L"light_", m_lightButtons.size());
        if (light < 0 && lightFromName) light = IndexedName(child->GetName(), L"light_", m_lightButtons.size());
        if (light >= 0) {
            // A picture bound in place of another (a keyboard layout of
            // another language) shows what the one before showed: the next
            // frame may be a while away (none comes while the window is
            // inactive). The first one bound starts white.
            const CDeviceKeyButtonUI* before = m_lightButtons[size_t(light)];
            if (before && before != button)
                button->SetLightColor(before->GetLightColor(), before->GetLightLevel(), before->IsLightShown());
            else
                button->SetLightColor(kWhite, kFullLevel, true);
            m_lightButtons[size_t(light)] = button;
        }
    }
}

// --- Lighting ----------------------------------------------------------------

int CCorvaneUSBDevice::StepBreathing() { return m_leds.StepBreathing(CurrentLightSetting()); }
int CCorvaneUSBDevice::StepBreathingPalette() { return m_leds.StepBreathingPalette(CurrentLightSetting()); }
int CCorvaneUSBDevice::StepStatic() { return m_leds.StepStatic(CurrentLightSetting()); }
int CCorvaneUSBDevice::StepSpectrum() { return m_leds.StepSpectrum(CurrentLightSetting()); }
int CCorvaneUSBDevice::StepFlash() {
    return m_leds.StepFlash(CurrentLightSetting(), PassTime().value_or(win::GetTickCount()));
}
int CCorvaneUSBDevice::StepFlashPalette() {
    return m_leds.StepFlashPalette(CurrentLightSetting(), PassTime().value_or(win::GetTickCount()));
}
int CCorvaneUSBDevice::StepLightsOff() { return m_leds.StepLightsOff(); }

void CCorvaneUSBDevice::SetWindowActive(int active) {
    m_nWindowActive.store(active);
    if (m_pDeviceOption) m_pDeviceOption->WakeFrameTimer();
    if (!active) return;
    WakeLightThreads();
    if (m_pDeviceOption) m_pDeviceOption->ResumeFrameTimer();
}

void CCorvaneUSBDevice::SetPageShown(bool shown) {
    if (m_pageShown.exchange(shown) != shown && shown) WakeLightThreads();
}

bool CCorvaneUSBDevice::WatchLedChanges(uint32_t seen, HWND window) {
    m_ledWatchWindow.store(window);
    return m_leds.WatchChanges(seen);
}

int CCorvaneUSBDevice::SendLedFrame() {
    if (!m_nLightingEnabled.load()) return 0;
    const int count = std::min(int(m_lightButtons.size()), m_leds.GetLedCount());
    for (int i = 0; i < count; ++i) {
        CDeviceKeyButtonUI* button = m_lightButtons[size_t(i)];
        if (!button || !button->IsVisible()) continue;
        const LedColor led = m_leds.GetLed(i);
        button->SetLightColor(KeyButtonColorWord(led), led.brightness, true);
    }
    return count;
}

void CCorvaneUSBDevice::StreamLedFrame() {}

void CCorvaneUSBDevice::SetLedColor(int index, uint32_t packed) {
    m_leds.SetLedColor(index, packed);
    m_lightInputVersion.fetch_add(1);
}

uint32_t CCorvaneUSBDevice::GetLedColor(int index) { return m_leds.GetLedColor(index); }

void CCorvaneUSBDevice::StartLedsFromDark() {
    m_leds.ClearLeds();
    m_lightInputVersion.fetch_add(1);
    WakeLightThreads();
}

void CCorvaneUSBDevice::NoteLedsPaintedOver() {
    m_lightInputVersion.fetch_add(1);
    LightSettingChanged();
}

void CCorvaneUSBDevice::FadeLedState(int led, int mode) { m_leds.FadeLedState(led, mode); }
void CCorvaneUSBDevice::IgniteRingLeds() { m_leds.IgniteRingLeds(); }
void CCorvaneUSBDevice::RotateRing(int flag) { m_leds.RotateRing(flag != 0); }
void CCorvaneUSBDevice::ClearFadeState() { m_leds.ClearFadeState(); }

void CCorvaneUSBDevice::SetLightSetting(LightSetting setting) {
    {
        std::lock_guard<std::mutex> guard(m_lightSettingLock);
        if (setting == m_lightSetting) return;
        m_lightSetting = setting;
        m_lightInputVersion.fetch_add(1);
    }
    LightSettingChanged();
}

void CCorvaneUSBDevice::SetAudioLightInfo(AudioLightSetting setting) {
    {
        std::lock_guard<std::mutex> guard(m_lightSettingLock);
        m_audioLightSetting = setting;
    }
    if (m_pLightControl) m_pLightControl->SetAudioLightInfo(setting);
}

AudioLightSetting CCorvaneUSBDevice::GetAudioLightInfo(int takeColor) {
    if (!m_pLightControl) return CurrentAudioLightSetting();
    const AudioLightSetting read = m_pLightControl->GetAudioLightInfo(takeColor);
    std::lock_guard<std::mutex> guard(m_lightSettingLock);
    m_audioLightSetting = read;
    return read;
}

// --- Tabs and keys -----------------------------------------------------------

void CCorvaneUSBDevice::SelectFunctionTab(int code) {
    m_nFunctionTab = code;
    if (!m_pFunctionSwitch) m_pFunctionSwitch = AsTabLayout(FindSubControl(L"device_function_switch"));
    if (!m_pKeyFunctionSwitch) m_pKeyFunctionSwitch = AsTabLayout(FindSubControl(L"device_key_function_switch"));
    if (!m_pFunctionSwitch || !m_pKeyFunctionSwitch) return;
    const TabPages pages = TabPagesFor(code, m_nDeviceType);
    m_pFunctionSwitch->SelectItem(pages.function);
    if (pages.keyFunction != kUnchanged) m_pKeyFunctionSwitch->SelectItem(pages.keyFunction);
}

int CCorvaneUSBDevice::GetFunctionTab() { return m_nFunctionTab; }

// The key being edited is framed on the picture, and only that one.
void CCorvaneUSBDevice::SelectKey(int key) {
    for (size_t i = 0; i < m_keyButtons.size(); ++i) {
        if (m_keyButtons[i]) m_keyButtons[i]->SetMarked(int(i) == key);
    }
    m_nSelectedKey = key;
}

void CCorvaneUSBDevice::ShowSelectedKeyAgain(size_t keyCount, CKeySetControlUI* editor) {
    if (m_nSelectedKey < 0) return;
    if (size_t(m_nSelectedKey) < keyCount)
        SelectKey(m_nSelectedKey);
    else if (editor)
        editor->ShowKeySetLayout(false);
}

void CCorvaneUSBDevice::SetDeviceIndex(int index) { m_nDeviceIndex = index; }

int CCorvaneUSBDevice::GetDeviceIndex() { return m_nDeviceIndex; }

void CCorvaneUSBDevice::SetExtraKeyMap(std::map<int, int> map) { m_extraKeyMap = std::move(map); }

// --- Committing a change -----------------------------------------------------

void CCorvaneUSBDevice::WriteCurrentProfileBlock(std::function<void(int)> written) {
    RunUserCommand(CurrentProfileBlockWrite(std::move(written)));
}

DeviceTask CCorvaneUSBDevice::CurrentProfileBlockWrite(std::function<void(int)> written) {
    return ProfileBlockWrite(0, 0, 1, ScreenWidth.load(), ScreenHeight.load(), std::move(written));
}

void CCorvaneUSBDevice::RunUserCommand(DeviceTask task) {
    if (!task) return;
    // Counted as the page takes the user's choice, before anything the
    // program reads of its own accord and applies after it: such a read may
    // have reached the device first, but the page no longer holds what it
    // found.
    NoteUserChange();
    CDeviceOptionUI* const entry = m_pDeviceOption;
    if (entry == nullptr) {
        // The window's thread sends nothing: there the task goes to the
        // worker all the same, its apply waiting for ApplyDeviceResults.
        if (window_thread::IsCurrent())
            UserRun(m_deviceQueue, {})(std::move(task));
        else
            UserRun()(std::move(task));
        return;
    }
    UserRun(
        m_deviceQueue, [entry] { entry->ArmTimer(TIMER_OPTION_DEVICE_RESULTS, 0); }, m_userAction)(std::move(task));
    ShowUserCommandBusy();
}

CCorvaneUSBDevice::OneAction::OneAction(CCorvaneUSBDevice& page) : page_(page), outermost_(!page.m_userAction) {
    if (outermost_) page_.m_userAction = std::make_shared<std::atomic<bool>>(false);
}

CCorvaneUSBDevice::OneAction::~OneAction() {
    if (outermost_) page_.m_userAction.reset();
}

void CCorvaneUSBDevice::ApplyDeviceResults() {
    m_deviceQueue.ApplyResults();
    ShowUserCommandBusy();
}

void CCorvaneUSBDevice::ShowUserCommandBusy() {
    const bool busy = UserCommandBusy();
    if (busy == m_bUserCommandsRun) return;
    m_bUserCommandsRun = busy;
    CDeviceOptionUI* const entry = m_pDeviceOption;
    if (busy) {
        // The page keeps working while its device is written, and says so
        // the way a desktop says an application works in the background:
        // only for a command that is not over in a moment, so that the
        // usual one of a few milliseconds does not flash the cursor.
        if (entry) entry->ArmTimer(TIMER_OPTION_BUSY_CURSOR, CDeviceOptionUI::kBusyCursorDelayMs);
        DeviceTrace(L"device %ls: the user's commands run", m_sDeviceName.GetData());
        return;
    }
    if (entry) entry->KillOwnTimer(TIMER_OPTION_BUSY_CURSOR);
    // The cursor goes before the trace says so.
    SetCursor(0);
    DeviceTrace(L"device %ls: the user's commands ended", m_sDeviceName.GetData());
}

void CCorvaneUSBDevice::ShowBusyCursor() {
    if (!UserCommandBusy()) return;
    SetCursor(DuiLib::UICURSOR_APPSTARTING);
    DeviceTrace(L"device %ls: the busy cursor shows", m_sDeviceName.GetData());
}

void CCorvaneUSBDevice::SaveAndWriteProfile() {
    SaveProfile();
    WriteCurrentProfileBlock();
}

void CCorvaneUSBDevice::CommitLighting(const LightSetting& setting, const std::function<void()>& showOnPage) {
    SetLightSetting(setting);
    SaveProfile();
    ApplyLightProfile();
    if (showOnPage) showOnPage();
    WriteCurrentProfileBlock();
}

// --- Neutral family operations ------------------------------------------------

int CCorvaneUSBDevice::ApplyLightProfile() { return 0; }
void CCorvaneUSBDevice::OnTimer1003() {}
void CCorvaneUSBDevice::OnTimer1004() {}
int CCorvaneUSBDevice::CheckDongleLink() { return 1; }
void CCorvaneUSBDevice::ConnectVia(const OwnRun&, std::function<void()> done) {
    if (done) done();
}
void CCorvaneUSBDevice::ReadActiveProfileVia(const OwnRun&) {}
DeviceTask CCorvaneUSBDevice::StatusPoll() { return {}; }

void CCorvaneUSBDevice::PollStatusVia(const OwnRun& run) {
    if (!m_commandChannel.IsOpen() || (StatusPollRestsHidden() && GetWindowHidden())) return;
    run(StatusPoll());
}

bool CCorvaneUSBDevice::StartStatusPoll() {
    if (m_pDeviceOption == nullptr || !GetShowPower() || !StatusPoll()) return false;
    m_statusPollOn = true;
    FollowStatusPoll();
    return m_statusPollOn;
}

void CCorvaneUSBDevice::EndStatusPoll() {
    m_statusPollOn = false;
    m_deviceQueue.EndRepeat();
}

void CCorvaneUSBDevice::FollowStatusPoll() {
    CDeviceOptionUI* const entry = m_pDeviceOption;
    if (!m_statusPollOn || entry == nullptr) return;
    // Nobody sees the figure: the worker sleeps until the window shows again.
    if (StatusPollRestsHidden() && GetWindowHidden()) {
        m_deviceQueue.EndRepeat();
        return;
    }
    // What the worker reads each time is the channel's and the arrival
    // write's, both safe on any thread; the task itself is made here.
    const uint32_t period = m_statusPollMs;
    RepeatedTask poll = [this, period, read = StatusPoll()]() -> RepeatedRun {
        // Gone: the poll ends with the channel; the next connect starts it.
        if (!m_commandChannel.IsOpen()) return {};
        if (ArrivalKeyWriteRunning()) return {{}, CDeviceOptionUI::kAfterArrivalWriteMs};
        return {read(), period};
    };
    // The first poll is posted now, owed like the rest of the page's work
    // (Busy); the worker takes up the next ones itself. Behind the arrival's
    // write it waits for the channel on the worker instead.
    const bool writing = ArrivalKeyWriteRunning();
    if (!m_deviceQueue.Repeat(
            std::move(poll), [entry] { entry->ArmTimer(TIMER_OPTION_DEVICE_RESULTS, 0); },
            writing ? CDeviceOptionUI::kAfterArrivalWriteMs : period)) {
        m_statusPollOn = false;
        return;
    }
    if (!writing) PollStatusVia(OwnWork());
}

// --- The program's own transactions -------------------------------------------

OwnRun CCorvaneUSBDevice::OwnWork() {
    CDeviceOptionUI* const entry = m_pDeviceOption;
    if (entry == nullptr) return OwnRun();
    return OwnWork([entry] { entry->ArmTimer(TIMER_OPTION_DEVICE_RESULTS, 0); });
}

void CCorvaneUSBDevice::RunOwnStep(const OwnRun& run, std::function<DeviceTask()> step) {
    const uint32_t seen = UserChanges();
    run([this, run, step, seen, task = step()]() -> DeviceApply {
        DeviceApply apply = task();
        return [this, run, step, seen, apply = std::move(apply)] {
            if (UserChanges() != seen) {
                RunOwnStep(run, step);
                return;
            }
            if (apply) apply();
        };
    });
}

std::optional<DeviceStatusBlock> CCorvaneUSBDevice::ReadStatusBlock(bool linkFirst) {
    if (!m_commandChannel.IsOpen()) return std::nullopt;
    if (linkFirst && !m_commandChannel.QueryLink()) return std::nullopt;
    DeviceStatusBlock status;
    if (m_commandChannel.ReadStatus(status.bytes, DeviceStatusBlock::kSize, 0) != PROTOCOL_OK) return std::nullopt;
    status.SetWirelessLink(m_commandChannel.IsReceiverMode() ? 1 : 0);
    return status;
}

namespace {

bool SameStatus(const std::optional<DeviceStatusBlock>& shown, const DeviceStatusBlock& status) {
    return shown && std::equal(std::begin(status.bytes), std::end(status.bytes), shown->bytes);
}

}  // namespace

bool CCorvaneUSBDevice::StatusIsNews(const DeviceStatusBlock& status) const {
    std::lock_guard<std::mutex> lock(m_statusLock);
    return !SameStatus(m_shownStatus, status);
}

void CCorvaneUSBDevice::ShowStatus(const DeviceStatusBlock& status) {
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        if (SameStatus(m_shownStatus, status)) return;
        m_shownStatus = status;
    }
    if (m_pPowerPanel) m_pPowerPanel->SetPowerInfo(status.bytes, int(DeviceStatusBlock::kSize));
    if (m_hMainWnd) win::SendMessageW(m_hMainWnd, WM_DEVICE_STATUS, status.StatusCode(), 0);
}

DeviceTask CCorvaneUSBDevice::StatusPollTask(bool linkFirst, std::function<void(const DeviceStatusBlock&)> also) {
    return [this, linkFirst, also = std::move(also)]() -> DeviceApply {
        const std::optional<DeviceStatusBlock> status = ReadStatusBlock(linkFirst);
        // A tile that could not be read keeps what it shows; a figure shown
        // already leaves the window asleep.
        if (!status || !StatusIsNews(*status)) return {};
        return [this, status = *status, also] {
            if (also) also(status);
            ShowStatus(status);
        };
    };
}
int CCorvaneUSBDevice::LoadProfile(int) { return 0; }
void CCorvaneUSBDevice::RefreshPage(int) {}
void CCorvaneUSBDevice::CheckMacroAssignments() {
    KeyListEdit* keys = KeyEdits();
    if (keys == nullptr) return;
    LoadNameLists();
    if (keys->DropMacrosFrom(m_macroNames.size())) ShowKeyAssignments();
}
void CCorvaneUSBDevice::RestoreDefaultProfile() {}
std::vector<int> CCorvaneUSBDevice::UsedMacrosOf(const std::vector<KeyListEntry>&) { return {}; }
KeyListEdit* CCorvaneUSBDevice::KeyEdits() { return nullptr; }
void CCorvaneUSBDevice::ShowKeyAssignments() {}
void CCorvaneUSBDevice::SetSelectedKeyRecord(const KeyListEntry& entry) {
    if (KeyListEdit* keys = KeyEdits()) keys->SetPageEntry(m_nSelectedKey, entry);
}
int CCorvaneUSBDevice::WriteKeyAssignments(int, const std::vector<KeyListEntry>&) { return 0; }
KeyWriteResult CCorvaneUSBDevice::WriteKeys(const std::vector<KeyListEntry>& keys, WhenMacrosTooMany tooMany) {
    // It goes to the device after the arrival's write, not between its
    // macro table and its key map; an arrival's write that waits for a late
    // reply lets go of the channel while this one waits for its turn.
    NoteUserChange();
    const ArrivalKeyWrite::Held writing = m_arrivalWrite.Exclusive();
    const KeyWriteResult result = SendKeys(keys, tooMany);
    if (!result.StoppedBeforeTheDevice()) m_arrivalWrite.Overtake();
    return result;
}
KeyWriteResult CCorvaneUSBDevice::SendKeys(const std::vector<KeyListEntry>& keys, WhenMacrosTooMany tooMany) {
    PinKeyWriteTables(true);
    KeyWriteResult result = MacroTableWritten(WriteMacros(UsedMacrosOf(keys)));
    const bool stopped = result.macros == KeyWrite::kMacrosTooMany && tooMany == WhenMacrosTooMany::kStop;
    if (result.TableTaken() && !stopped) result.keyMap = KeyMapWritten(WriteKeyAssignments(0, keys));
    PinKeyWriteTables(false);
    return result;
}
void CCorvaneUSBDevice::PinKeyWriteTables(bool) {}
void CCorvaneUSBDevice::WriteSavedKeysThen(AfterKeyWrite after, std::function<void(const KeysWritten&)> done) {
    RunUserCommand(SavedKeysWrite(after, std::move(done)));
}
DeviceTask CCorvaneUSBDevice::SavedKeysWrite(AfterKeyWrite after, std::function<void(const KeysWritten&)> done) {
    KeyListEdit* keys = KeyEdits();
    if (keys == nullptr) {
        return [done = std::move(done)]() -> DeviceApply {
            return [done] {
                if (done) done({{KeyWrite::kWritten, 0, KeyWrite::kWritten}});
            };
        };
    }
    // The saved list is what the profile file holds: whatever reached the
    // device, the mark ends as the write went, never put back. The file is
    // written now, behind the mark and before the device: whatever becomes
    // of the page while the device is written, the file keeps what was saved.
    auto write = std::make_shared<ScopedKeyWrite>(keys->Mark());
    if (after == AfterKeyWrite::kSaveProfile) SaveProfile();
    return [this, saved = keys->Saved(), write, done = std::move(done)]() -> DeviceApply {
        const KeyWriteResult result = WriteKeys(saved, WhenMacrosTooMany::kWriteKeyMap);
        write->Took(result);
        return [write, result, done] {
            const KeysWritten written = write->End(result);
            if (done) done(written);
        };
    };
}
void CCorvaneUSBDevice::WriteKeysOnArrival() {
    KeyListEdit* keys = KeyEdits();
    if (keys == nullptr || !keys->Mark().FolderGaveKeys()) return;
    // The write starts once the own work queued before it is over, so that
    // the device sees the connect's reads and writes before its keys.
    if (m_pDeviceOption != nullptr && !m_deviceQueue.WorkerIdle()) {
        OwnWork()([this]() -> DeviceApply { return [this] { WriteKeysOnArrival(); }; });
        return;
    }
    // A write over without its entry's word is ended first.
    EndArrivalKeyWrite();
    CDeviceOptionUI* const entry = m_pDeviceOption;
    const ArrivalKeyWrite::Begun begun = m_arrivalWrite.Start(
        keys->Mark(), [this, saved = keys->Saved()] { return SendKeys(saved, WhenMacrosTooMany::kWriteKeyMap); },
        [entry] {
            if (entry) entry->ArmTimer(TIMER_OPTION_KEYS_WRITTEN, 0);
        });
    if (begun == ArrivalKeyWrite::Begun::kHeld)
        DeviceTrace(L"device %ls: keys held until the device answers", m_sDeviceName.GetData());
}
void CCorvaneUSBDevice::EndArrivalKeyWrite() {
    const std::optional<ArrivalKeyWrite::Ended> ended = m_arrivalWrite.End();
    if (!ended) return;
    // A write that gave way, its device answering again: written whole anew.
    if (ended->again) {
        WriteKeysOnArrival();
        return;
    }
    if (ended->written) m_keyRepair = ended->written;
    if (m_pDeviceOption) m_pDeviceOption->PostKeysWritten();
}
std::optional<KeysWritten> CCorvaneUSBDevice::TakeKeyRepair() { return std::exchange(m_keyRepair, std::nullopt); }
int CCorvaneUSBDevice::WriteMacros(const std::vector<int>&) { return 0; }
DeviceTask CCorvaneUSBDevice::ProfileBlockWrite(int, int, int, int, int, std::function<void(int)> written) {
    return [written = std::move(written)]() -> DeviceApply { return BlockWritten(written, 0); };
}
DeviceApply CCorvaneUSBDevice::BlockWritten(std::function<void(int)> written, int result) {
    return [written = std::move(written), result] {
        if (written) written(result);
    };
}
void CCorvaneUSBDevice::LoadNameLists() {}

void CCorvaneUSBDevice::LoadLightAndMacroNames(bool areaNeedsDefaults) {
    const CDuiString folder = GetUserDataFolder();
    m_macroNames.clear();
    if (const auto macros = LoadMacroList(folder))
        for (const MacroInfo& m : *macros) m_macroNames.push_back(Utf8ToDuiString(m.name));

    const Json::Value lights = CJsonFileUtil::LoadJson(GetDefaultDataFolder() + kDefaultLightFile);
    const bool defaults = ReadLightNames(lights, "DefaultLightName", m_nDeviceIndex, m_defaultLightNames);
    if (defaults) {
        m_defaultLightValues.clear();
        m_defaultLightVisible.clear();
        for (const Json::Value& e : JsonElement(JsonMember(lights, "DefaultLightName"), m_nDeviceIndex)) {
            m_defaultLightValues.push_back(JsonInt(e, "value"));
            m_defaultLightVisible.push_back(JsonBool(e, "visible") ? 1 : 0);
        }
    }
    if (defaults || !areaNeedsDefaults) ReadLightNames(lights, "AreaLightName", m_nDeviceIndex, m_areaLightNames);
    const Json::Value user = CJsonFileUtil::LoadJson(folder + m_sLightListName + L".config");
    ReadLightNames(user, "LightInfo", m_nDeviceIndex, m_userLightNames);
}
void CCorvaneUSBDevice::UpdateProfilePaths() {}
CDuiString CCorvaneUSBDevice::GetProfilePath() { return {}; }
void CCorvaneUSBDevice::SaveProfile() {}
void CCorvaneUSBDevice::SetAudioSpectrum(const int32_t*, int) {}
void CCorvaneUSBDevice::SetAudioLevels(const int32_t*, int) {}
void CCorvaneUSBDevice::OpenEventChannel(const std::wstring&, int) {}
void CCorvaneUSBDevice::ReopenEventChannel(const std::wstring&, int) {}
void CCorvaneUSBDevice::CloseEventChannel(int) {}

void RegisterCorvaneUSBDevice() {
    CControlFactory::GetInstance()->RegistControl(L"CCorvaneUSBDevice", &CCorvaneUSBDevice::CreateControl);
}
