#include "keyboard/corvane_keyboard_device.h"

#include <cstdio>

#include "keyboard/key_position_table.h"
#include "link/device/keyboard_messages.h"
#include "pages/device_profile_ui.h"
#include "pages/key_set_control_ui.h"
#include "pages/light_control_ui.h"
#include "pages/macro_control_ui.h"
#include "platform/os/message_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_builder.h"
#include "platform/ui/paint_manager.h"
#include "shell/controls/device_key_button_ui.h"
#include "shell/controls/process_state.h"

using namespace DuiLib;

namespace {

constexpr int kKeysTab = 2;
constexpr int kLightingTab = 1;
// The child of a layout picture that the keys tab disables.
constexpr int kKeysTabDisabledChild = 5;
constexpr int kFrameIntervalMax = 65535;
// A keyboard's brightness and speed sliders reach 5.
constexpr int kLightLevelMax = 5;

}  // namespace

CCorvaneKeyboardDevice::CCorvaneKeyboardDevice() {
    m_nDeviceType = kTypeKeyboard;
    for (auto& led : m_streamLedMap) led.store(kNoKeyPosition);
    m_positions.keyIndex.fill(kNoKeyPosition);
    m_positions.ledIndex.fill(kNoKeyPosition);
    PointProfileDocument(m_profile);
    m_eventListener.SetHandlers([this](int, uint16_t code) { HandleEventCode(code); },
                                [this](uint16_t code) { OnRelayedEvent(code); },
                                [this] {
                                    // As the entry's timers do while the
                                    // arrival's write of keys or own work runs.
                                    if (ChannelBusyInBackground())
                                        ArmResyncTimer();
                                    else
                                        ReadActiveProfileVia(OwnWork());
                                });
}

// The threads use the page: they end before any of it goes.
CCorvaneKeyboardDevice::~CCorvaneKeyboardDevice() {
    StopDeviceQueue();
    StopArrivalKeyWrite();
    StopLightThreads();
    CloseEventChannel(kEventWired);
    CloseEventChannel(kEventReceiver);
    StopEventListener(kEventWired);
    StopEventListener(kEventReceiver);
}

CControlUI* CCorvaneKeyboardDevice::CreateControl() { return CreatePage<CCorvaneKeyboardDevice>(); }

LPCTSTR CCorvaneKeyboardDevice::GetClass() const { return kClassName; }

LPVOID CCorvaneKeyboardDevice::GetInterface(LPCTSTR pstrName) {
    if (DuiCompareNoCase(pstrName, kClassName) == 0) return this;
    return CCorvaneUSBDevice::GetInterface(pstrName);
}

// The program's one language index: the main window sets it at start and on
// every language change, and a page built later shows that layout.
void CCorvaneKeyboardDevice::SetLanguageIndex(int index) { UiLanguageIndex.store(index); }
int CCorvaneKeyboardDevice::GetLanguageIndex() { return UiLanguageIndex.load(); }

// --- Page ----------------------------------------------------------------------

namespace {

CContainerUI* LayoutPicture(CContainerUI& page, int index) {
    wchar_t name[64];
    std::swprintf(name, 64, L"%ls%d", L"keyboard_device_key_light_", index);
    CControlUI* c = page.FindSubControl(name);
    return c ? static_cast<CContainerUI*>(c->GetInterface(L"Container")) : nullptr;
}

}  // namespace

void CCorvaneKeyboardDevice::BuildDevicePage() {
    if (ClearWithoutLayout()) return;
    CContainerUI* first = LayoutPicture(*this, 0);
    BindKeyButtons(first, true);
    if (!m_pSelectPanel) m_pSelectPanel = first;
    if (!m_pSelectPanel) return;

    ShowKeyLayout(GetLanguageIndex());
    BindProfileBar(kTypeKeyboard);
    BindLightControl(kTypeKeyboard, kLightLevelMax);
    const CMacroControlUI* macros = BindMacroControl();
    m_pKeySetControl = BindKeySetControl(kTypeKeyboard, macros);
    if (auto* edit = FindAs<CEditUI>(L"frame_interval_time_edit", L"Edit")) edit->SetMinMaxNumber(0, kFrameIntervalMax);
    if (auto* slider = FindAs<CSliderUI>(L"key_shake_slider", L"Slider")) slider->SetMaxValue(m_keyDebounceMax);
    if (auto* edit = FindAs<CEditUI>(L"key_shake_edit", L"Edit")) edit->SetMinMaxNumber(0, kKeyDebounceMax);
}

void CCorvaneKeyboardDevice::ShowKeyLayout(int index) {
    if (index < 0 || index >= kLayoutCount) index = 0;
    CContainerUI* chosen = nullptr;
    for (int i = 0; i < kLayoutCount; ++i) {
        CContainerUI* picture = LayoutPicture(*this, i);
        if (!picture) continue;
        picture->SetVisible(i == index);
        if (i == index) chosen = picture;
    }
    if (!chosen) return;
    BindKeyButtons(chosen, true);
    if (m_nFunctionTab == kKeysTab && chosen->GetCount() > kKeysTabDisabledChild)
        chosen->GetItemAt(kKeysTabDisabledChild)->SetEnabled(false);
    m_pSelectPanel = chosen;
}

void CCorvaneKeyboardDevice::SelectFunctionTab(int code) {
    const bool wasLighting = m_nFunctionTab == kLightingTab;
    CCorvaneUSBDevice::SelectFunctionTab(code);
    // The keys show the new tab's light now rather than at the next frame:
    // the frames rest while another of the program's windows has the focus,
    // and the screen editor takes it as its tab opens.
    if (wasLighting != (code == kLightingTab)) {
        SendLedFrame();
        if (m_pSelectPanel) InvalidateChangedLights(m_pSelectPanel);
    }
    if (kFnKeyPosition >= m_keyButtons.size() || !m_keyButtons[kFnKeyPosition]) return;
    // The FN key cannot be reassigned: it is not offered on the keys tab.
    if (code == kLightingTab) m_keyButtons[kFnKeyPosition]->SetEnabled(true);
    if (code == kKeysTab) m_keyButtons[kFnKeyPosition]->SetEnabled(false);
}

int CCorvaneKeyboardDevice::SendLedFrame() {
    if (!IsLightingEnabled()) return 0;
    if (m_nFunctionTab == kLightingTab) return CCorvaneUSBDevice::SendLedFrame();
    // Away from the lighting tab the keys show no light.
    const int count = std::min(int(m_lightButtons.size()), m_leds.GetLedCount());
    for (int i = 0; i < count; ++i) {
        CDeviceKeyButtonUI* button = m_lightButtons[size_t(i)];
        if (button && button->IsVisible()) button->SetLightColor(0, 0, true);
    }
    return count;
}

LightSetting CCorvaneKeyboardDevice::GetLightSetting() { return CurrentLightSetting(); }

// --- Connection ------------------------------------------------------------------

// As the keyboard sees it: the information and key tables, the active block,
// the profile block and the clock written, then the keys on arrival. Each
// step is posted once the one before is applied.
void CCorvaneKeyboardDevice::ConnectVia(const OwnRun& run, std::function<void()> done) {
    ReadDeviceTablesVia(run, [this, run, done](int) {
        LoadProfile(1);
        RunOwnStep(run, [this, run, done] {
            return ActiveBlockTaken(run, [this, run, done] { FinishConnectVia(run, done); });
        });
    });
}

void CCorvaneKeyboardDevice::FinishConnectVia(const OwnRun& run, const std::function<void()>& done) {
    StartLightThreads();
    // Built from the page when it is posted: a command of the user that
    // reaches the keyboard before it goes out has it built and sent again.
    RunOwnStep(run, [this] { return ProfileBlockWrite(0, 0, 1, 0, 0, {}); });
    // The main window's clock sync starts once the block write went out,
    // before the clock is written: a step of its own, queued behind it.
    run([this, run, done]() -> DeviceApply {
        return [this, run, done] {
            win::SendMessageW(m_hMainWnd, WM_START_CLOCK_SYNC, 0, 0);
            run([this, done]() -> DeviceApply {
                WriteClock(0);
                return [this, done] {
                    WriteKeysOnArrival();
                    if (done) done();
                };
            });
        };
    });
}

DeviceTask CCorvaneKeyboardDevice::ActiveBlockTaken(const OwnRun& run, std::function<void()> then) {
    return [this, run, known = KnownForResync(), then = std::move(then)]() -> DeviceApply {
        const ActiveBlockRead block = ReadResyncBlock(known);
        return [this, run, block, then] {
            int profile = 0;
            TakeResyncBlock(block, &profile, run);
            RefreshPage(1);
            if (then) then();
        };
    };
}

void CCorvaneKeyboardDevice::ReadActiveProfileVia(const OwnRun& run) {
    if (m_resetPending.load()) {
        // The keyboard went back to its factory state: so does the profile.
        if (m_pProfileBar) m_pProfileBar->ResetSelectedProfile();
        LoadProfile(1);
        m_resetPending.store(0);
    }
    RunOwnStep(run, [this, run] { return ActiveBlockTaken(run, {}); });
}

void RegisterCorvaneKeyboardDevice() {
    CControlFactory::GetInstance()->RegistControl(CCorvaneKeyboardDevice::kClassName,
                                                  &CCorvaneKeyboardDevice::CreateControl);
}
