// The page, profile, block exchange and status read that the headset and the
// mouse pad share.
#include "devices/corvane_lit_device.h"

#include <algorithm>

#include "link/device_packet.h"
#include "link/session_bracket.h"
#include "link/device/keyboard_messages.h"
#include "link/basic_profiledata.h"
#include "link/json_read.h"
#include "link/profile_file.h"
#include "link/text_encoding.h"
#include "pages/light_control_ui.h"
#include "pages/macro_files.h"
#include "platform/os/message_queue.h"
#include "platform/ui/paint_manager.h"
#include "shell/controls/mp_device_power_ui.h"

using namespace DuiLib;

CCorvaneLitDevice::CCorvaneLitDevice(int deviceType, LitEffectShape shape, const wchar_t* pictureName)
    : m_pictureName(pictureName), m_effects(m_leds, shape) {
    m_nDeviceType = deviceType;
}

// The threads use the page: they end before any of it goes.
CCorvaneLitDevice::~CCorvaneLitDevice() {
    StopDeviceQueue();
    StopLightThread();
    CloseEventChannel();
    StopWorker(m_listener, win::kListenerStopBoundMs, "event listener", true);
}

LPVOID CCorvaneLitDevice::GetInterface(LPCTSTR pstrName) {
    if (DuiCompareNoCase(pstrName, L"CorvaneLitDevice") == 0) return this;
    return CCorvaneUSBDevice::GetInterface(pstrName);
}

// --- Page ----------------------------------------------------------------------

void CCorvaneLitDevice::BuildDevicePage() {
    if (ClearWithoutLayout()) return;
    CControlUI* found = FindSubControl(m_pictureName);
    auto* picture = found ? static_cast<CContainerUI*>(found->GetInterface(L"Container")) : nullptr;
    if (!picture) return;
    BindKeyButtons(picture, true);
    if (!m_pSelectPanel) m_pSelectPanel = picture;
    BindProfileBar(m_nDeviceType);
    BindLightControl(m_nDeviceType, kLightLevelMax);
    BindPanels();
}

void CCorvaneLitDevice::LoadNameLists() { LoadLightAndMacroNames(false); }

// --- Profile -------------------------------------------------------------------

int CCorvaneLitDevice::ApplyLightProfile() {
    CBasicProfiledata& document = Document();
    const LightSetting s = document.GetLightInfo();
    CCorvaneUSBDevice::SetLightSetting(s);
    SetLightBlock(light_block::WithLighting(GetLightBlock(), s));
    {
        // The effect lock first, as on the light thread's passes: the other
        // order could leave both threads waiting for each other.
        win::CriticalSectionGuard effects(m_effectLock);
        win::CriticalSectionGuard keys(KeyEffectLock);
        m_keyEffects = document.GetLightList();
        m_keyRenderer.Reset(m_keyEffects);
        m_keyRenderer.Render(m_leds, m_keyEffects, m_ticks.load()->Now());
    }
    document.LoadLightList(document.GetLightListPath());
    {
        win::CriticalSectionGuard list(EffectListLock);
        m_effectList = document.GetCustomEffect();
        m_nEffectListCount = int(m_effectList.size());
        m_nEffectListIndex = 0;
    }
    return 1;
}

int CCorvaneLitDevice::LoadProfile(int) {
    UpdateProfilePaths();
    Document().LoadProfile(GetProfilePath());
    ApplyLightProfile();
    LoadOwnSettings();
    return 1;
}

void CCorvaneLitDevice::RefreshPage(int) {
    LoadNameLists();
    if (m_pLightControl) m_pLightControl->SetLightInfo(CurrentLightSetting());
    RefreshOwnPanels();
}

void CCorvaneLitDevice::RestoreDefaultProfile() {
    const CDuiString defaults = GetDefaultProfilePath();
    // Without a readable default entry the user's profile stays as it is.
    const ProfileFileContent file = ReadProfileFile(defaults, 0);
    if (file.state != ProfileFileState::kReadable || DeviceEntryOf(file.root, 0).isNull()) return;
    Document().LoadProfile(defaults);
    ApplyLightProfile();
    LoadOwnSettings();
    SaveProfile();
    RefreshPage(1);
}

// --- Light block -------------------------------------------------------------------

HeadsetLightBlock CCorvaneLitDevice::GetLightBlock() const {
    std::lock_guard lock(m_blockLock);
    return m_lightBlock;
}

void CCorvaneLitDevice::SetLightBlock(const HeadsetLightBlock& block) {
    {
        std::lock_guard lock(m_blockLock);
        m_lightBlock = block;
    }
    m_blockSpeed.store(block[light_block::kSpeed]);
    m_blockMode.store(block[light_block::kMode]);
    NoteModeChange();
}

void CCorvaneLitDevice::NoteModeChange() {
    const uint8_t mode = m_blockMode.load();
    if (mode == m_seededMode) return;
    // A new mode starts from dark LEDs and one lit ring place: the running
    // light reaches only the LED pairs, and the LEDs it leaves out must not
    // keep the mode before's colours. The light thread is woken to paint the
    // mode on the dark LEDs.
    win::CriticalSectionGuard lock(m_effectLock);
    m_seededMode = mode;
    StartLedsFromDark();
    m_effects.SeedRing();
}

std::optional<CCorvaneLitDevice::BlockRead> CCorvaneLitDevice::ReadResyncBlock() {
    // Re-reading the block takes the device out of the shared sync lighting.
    m_commandChannel.SetSyncFlag(0);
    if (!m_commandChannel.IsOpen()) return std::nullopt;
    uint8_t active = 0;
    if (m_commandChannel.ReadParamBlock(&active, 1, 0) != 1) return std::nullopt;
    uint8_t buffer[kBlockReadBytes] = {};
    if (m_commandChannel.ReadParamBlock(buffer, kBlockReadBytes, active * kProfileStride) != 1) return std::nullopt;
    BlockRead read;
    read.profile = active;
    std::copy(buffer, buffer + read.bytes.size(), read.bytes.begin());
    read.bytes[light_block::kProfile] = active;
    return read;
}

void CCorvaneLitDevice::TakeResyncBlock(const BlockRead& read) {
    LightSetting s = CurrentLightSetting();
    if (const auto mode = device_light::ListedMode(read.bytes[light_block::kMode], m_defaultLightValues))
        s.mode = *mode;
    device_light::TakeLightBytes(read.bytes, s);
    SetLightSetting(s);
    // The light block shows the page's lighting, the preview and the next
    // write with it, also where the device's mode code was not the page's.
    SetLightBlock(light_block::WithLighting(read.bytes, CurrentLightSetting()));
    SaveProfile();
    RefreshPage(1);
}

DeviceTask CCorvaneLitDevice::ProfileBlockWrite(int profile, int, int, int, int, std::function<void(int)> written) {
    return [this, device = light_block::ToDevice(GetLightBlock(), m_defaultLightValues), profile,
            written = std::move(written)]() -> DeviceApply {
        const int sent = m_commandChannel.IsOpen() ? SendBracketed(m_commandChannel,
                                                                   [&] {
                                                                       return m_commandChannel.WriteParamBlock(
                                                                           device.data(), uint32_t(device.size()),
                                                                           uint32_t(profile) * kProfileStride);
                                                                   })
                                                   : PROTOCOL_NOT_SENT;
        return BlockWritten(written, sent);
    };
}

// The device's own change of its lighting (its button) becomes the page's, so
// that the page shows it and the next change on the page starts from it.
void CCorvaneLitDevice::ReadActiveProfileVia(const OwnRun& run) {
    RunOwnStep(run, [this] {
        return [this]() -> DeviceApply {
            std::optional<BlockRead> read = ReadResyncBlock();
            return [this, read] {
                // A block that could not be read changes nothing and tells the main window nothing.
                if (!read) return;
                TakeResyncBlock(*read);
                if (m_hMainWnd) win::SendMessageW(m_hMainWnd, WM_DEVICE_PROFILE_INDEX, win::WPARAM(read->profile), 0);
            };
        };
    });
}

DeviceTask CCorvaneLitDevice::StatusPoll() {
    return StatusPollTask(false, [this](const DeviceStatusBlock& status) { m_lastStatus = status; });
}

void CCorvaneLitDevice::IgniteRingLeds() {
    win::CriticalSectionGuard lock(m_effectLock);
    m_effects.IgniteRingLeds();
}
