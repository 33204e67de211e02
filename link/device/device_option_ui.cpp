/*
 * The entry of one device in the device list: it picks its icons by device kind, finds its child
 * options once and keeps them, and records each timer it arms (id and period, under a lock) next
 * to the paint manager's own timer. Timer ticks come in through DoEvent and go to DeviceTimerProc.
 * Changes of visibility, selection, manager or page can end a resting frame timer. Notices for the
 * main window name the entry by its index among its parent's items.
 */
#include "link/device/device_option_ui.h"

#include "link/device/corvane_usb_device.h"
#include "platform/os/message_queue.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog_builder.h"
#include "platform/ui/paint_manager.h"

using namespace DuiLib;

namespace {

// The icon word of a kind; null when the kind leaves the icons as they are.
const wchar_t* IconWordFor(int kind, int subKind) {
    // Kind 3 with a subKind other than 0 or 1 gives null, so SetDeviceKind keeps the icons already
    // set; any kind not listed falls back to the "unknow" icons.
    switch (kind) {
        case 1:
            return L"kb";
        case 2:
            return L"ms";
        case 3:
            if (subKind == 0) return L"hard_mp";
            if (subKind == 1) return L"soft_mp";
            return nullptr;
        case 4:
        case 7:
            return L"hd";
        case 5:
            return L"hub";
        default:
            return L"unknow";
    }
}

// For example, the word "kb" with the suffix "_device_normal.png" gives
// "common/device_ico/kb_device_normal.png".
CDuiString IconPath(const wchar_t* word, const wchar_t* suffix) {
    return CDuiString(L"common/device_ico/") + word + suffix;
}

}  // namespace

// Until SetDeviceKind names a kind, all four images are the "unknow" ones.
CDeviceOptionUI::CDeviceOptionUI()
    : m_sSyncSelectedImage(IconPath(L"unknow", L"_device_synchro_selected.png")),
      m_sSyncNormalImage(IconPath(L"unknow", L"_device_synchro_normal.png")),
      m_sSelectedImage(IconPath(L"unknow", L"_device_selected.png")),
      m_sNormalImage(IconPath(L"unknow", L"_device_normal.png")) {}

// The page may already be gone when the control tree is torn down: only
// the entry's own timers are dropped.
CDeviceOptionUI::~CDeviceOptionUI() {
    // The frame rest's message filters are removed first, while m_pManager still points at the
    // manager that holds them.
    EndFrameRest();
    // The page may outlive its entry: its arrival's write and its own work
    // would arm a timer of this entry as they end.
    if (m_pDevice) {
        m_pDevice->StopDeviceQueue();
        m_pDevice->StopArrivalKeyWrite();
        // Unlinking the page keeps it from reaching this entry once the entry is destroyed.
        m_pDevice->SetDeviceOption(nullptr);
    }
    // Drops every timer this control has in the manager, whatever its id.
    if (m_pManager) m_pManager->KillTimer(this);
}

CControlUI* CDeviceOptionUI::CreateControl() { return new CDeviceOptionUI(); }

void RegisterDeviceOptionControl() {
    CControlFactory::GetInstance()->RegistControl(L"CDeviceOptionUI", &CDeviceOptionUI::CreateControl);
}

LPCTSTR CDeviceOptionUI::GetClass() const { return kClassName; }

LPVOID CDeviceOptionUI::GetInterface(LPCTSTR pstrName) {
    // The match ignores case; MessageHandler relies on this interface to tell the entries' own
    // timers from other timers.
    if (DuiCompareNoCase(pstrName, kClassName) == 0) return this;
    return CHorizontalLayoutUI::GetInterface(pstrName);
}

bool CDeviceOptionUI::Activate() {
    // When the base refuses activation, no selection notice is sent.
    if (!CHorizontalLayoutUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
    return true;
}

// The entry's own timers tick up to 50 times a second per device: they end
// here instead of going on as "timer" notifications that every page's
// notifier would have to look at.
void CDeviceOptionUI::DoEvent(TEventUI& event) {
    // DeviceTimerProc returns false for ids it does not own, and those ticks go on to the base
    // class.
    if (event.Type == UIEVENT_TIMER && DeviceTimerProc(static_cast<UINT>(event.wParam))) return;
    CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::SetVisible(bool bVisible) {
    // The flag is stored before the base call; showing or hiding then wakes a resting frame timer,
    // because what the window shows has changed.
    m_bShown = bVisible;
    CHorizontalLayoutUI::SetVisible(bVisible);
    WakeFrameTimer();
}

// --- Children ----------------------------------------------------------------

COptionUI* CDeviceOptionUI::SyncOption() {
    // A failed lookup leaves the pointer null, so the next call searches again.
    if (!m_pSyncOption) {
        CControlUI* c = FindSubControl(L"synchro_device_select");
        m_pSyncOption = c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
    }
    return m_pSyncOption;
}

COptionUI* CDeviceOptionUI::SelectOption() {
    if (!m_pSelectOption) {
        CControlUI* c = FindSubControl(L"device_select");
        m_pSelectOption = c ? static_cast<COptionUI*>(c->GetInterface(L"Option")) : nullptr;
    }
    return m_pSelectOption;
}

CControlUI* CDeviceOptionUI::NameLabel() {
    if (!m_pNameLabel) m_pNameLabel = FindSubControl(L"device_select_name");
    return m_pNameLabel;
}

void CDeviceOptionUI::ApplySelectImages(bool sync) {
    COptionUI* option = SelectOption();
    if (!option) return;
    // Sync chooses the synchro pair of images; otherwise the plain pair is used.
    option->SetNormalImage(sync ? m_sSyncNormalImage : m_sNormalImage);
    option->SetSelectedImage(sync ? m_sSyncSelectedImage : m_sSelectedImage);
}

void CDeviceOptionUI::ShowSyncOption(bool flag) {
    COptionUI* sync = SyncOption();
    if (sync) sync->SetVisible(flag);
    // The images follow the sync option's selection even while it is hidden; without a sync option
    // the plain images are used.
    ApplySelectImages(sync && sync->IsSelected());
}

void CDeviceOptionUI::SetSyncSelected(bool flag) {
    if (COptionUI* sync = SyncOption()) sync->Selected(flag, true);
    ApplySelectImages(flag);
}

bool CDeviceOptionUI::IsSyncSelected() {
    COptionUI* sync = SyncOption();
    return sync && sync->IsSelected();
}

void CDeviceOptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    // A resting entry's filters belong to its current manager: they must come off before the base
    // switches m_pManager to the new one.
    const bool resting = m_bFrameResting && m_pManager != pManager;
    if (resting) EndFrameRest();
    CHorizontalLayoutUI::SetManager(pManager, pParent, bInit);
    // After the move the frame timer starts again on the new manager, if there is one.
    if (resting && m_pManager) ArmTimer(TIMER_OPTION_FRAME, kFirstFrameMs);
}

void CDeviceOptionUI::SetSelected(bool flag) {
    if (COptionUI* option = SelectOption()) option->Selected(flag, true);
    WakeFrameTimer();
}

bool CDeviceOptionUI::IsSelected() {
    COptionUI* option = SelectOption();
    return option && option->IsSelected();
}

void CDeviceOptionUI::SetDeviceKind(int kind, int subKind) {
    // Kind and subKind are stored even when they have no icon word.
    m_nKind = kind;
    m_nSubKind = subKind;
    const wchar_t* word = IconWordFor(kind, subKind);
    if (!word) return;
    m_sNormalImage = IconPath(word, L"_device_normal.png");
    m_sSelectedImage = IconPath(word, L"_device_selected.png");
    m_sSyncNormalImage = IconPath(word, L"_device_synchro_normal.png");
    m_sSyncSelectedImage = IconPath(word, L"_device_synchro_selected.png");
    if (COptionUI* option = SelectOption()) {
        option->SetNormalImage(m_sNormalImage);
        option->SetSelectedImage(m_sSelectedImage);
        // The disabled look reuses the normal image.
        option->SetDisabledImage(m_sNormalImage);
        // The tooltip is a text key such as "ms_device_name_text".
        option->SetToolTip(CDuiString(word) + L"_device_name_text");
    }
    // The name under the icon is the kind's name in the current language.
    if (CControlUI* label = NameLabel()) label->SetText(CDuiString(word) + L"_device_name_text");
}

void CDeviceOptionUI::BindTab(LPCTSTR layoutName, int index) {
    if (COptionUI* option = SelectOption()) {
        option->BindTabLayoutName(layoutName);
        option->BindTabIndex(index);
    }
}

LPCTSTR CDeviceOptionUI::GetBindTabName() {
    COptionUI* option = SelectOption();
    return option ? option->GetBindTabLayoutName() : nullptr;
}

int CDeviceOptionUI::GetBindTabIndex() {
    COptionUI* option = SelectOption();
    // Returns -1 when the entry has no select option.
    return option ? option->GetBindTabLayoutIndex() : -1;
}

void CDeviceOptionUI::SetPowerSwitch(LPCTSTR name, int index) {
    // A null name changes nothing, and a negative index keeps the previous power index.
    if (name == nullptr) return;
    m_sPowerSwitchName = name;
    if (index >= 0) m_nPowerIndex = index;
}

void CDeviceOptionUI::SetGroup(LPCTSTR name) {
    if (COptionUI* option = SelectOption()) option->SetGroup(name);
}

void CDeviceOptionUI::SetDeviceName(LPCTSTR text) {
    if (CControlUI* label = NameLabel()) label->SetText(text);
}

CDuiString CDeviceOptionUI::GetShownName() {
    CControlUI* label = NameLabel();
    return label != nullptr ? label->GetText() : CDuiString();
}

void CDeviceOptionUI::SetDevice(CCorvaneUSBDevice* page) {
    // A rest watches the old page's LEDs, so it ends when the page changes.
    if (page != m_pDevice) EndFrameRest();
    m_pDevice = page;
    if (page) page->SetDeviceOption(this);
}

// --- Timers ------------------------------------------------------------------

void CDeviceOptionUI::ArmTimer(UINT id, UINT ms) {
    {
        std::lock_guard<std::mutex> lock(m_timerLock);
        // Arming an id again overwrites its period. The record is kept even when there is no
        // manager to set the timer.
        m_armed[id] = ms;
    }
    if (m_pManager) m_pManager->SetTimer(this, id, ms);
}

void CDeviceOptionUI::KillOwnTimer(UINT id) {
    {
        std::lock_guard<std::mutex> lock(m_timerLock);
        m_armed.erase(id);
    }
    if (m_pManager) m_pManager->KillTimer(this, id);
}

UINT CDeviceOptionUI::TimerPeriod(UINT id) const {
    std::lock_guard<std::mutex> lock(m_timerLock);
    auto it = m_armed.find(id);
    // An id that is not armed reads as period 0.
    return it == m_armed.end() ? 0 : it->second;
}

bool CDeviceOptionUI::TimerArmed(UINT id) const {
    std::lock_guard<std::mutex> lock(m_timerLock);
    return m_armed.count(id) != 0;
}

void CDeviceOptionUI::StartConnectTimer() { ArmTimer(TIMER_OPTION_CONNECT, kConnectDelayMs); }

void CDeviceOptionUI::RestartKeepAlive() {
    // The keep-alive starts over at its first delay instead of running on in its current period.
    KillOwnTimer(TIMER_OPTION_KEEPALIVE);
    ArmTimer(TIMER_OPTION_KEEPALIVE, kFirstKeepAliveMs);
}

void CDeviceOptionUI::StartOnlineCheck(UINT ms) {
    // A closed channel arms nothing, which ends the chain of checks that OnOnlineChecked keeps
    // going.
    if (m_pDevice && m_pDevice->CommandChannel().IsOpen()) ArmTimer(TIMER_OPTION_ONLINE, ms);
}

void CDeviceOptionUI::StartLinkQueries(int attempts, std::function<void(bool)> done) {
    m_nLinkQueriesLeft = attempts;
    m_linkQueryDone = std::move(done);
    // With no attempts the callback runs at once with false, inside this call, and no query timer
    // is armed; otherwise OnLinkQueried counts the attempts down.
    if (attempts <= 0) {
        auto finish = std::move(m_linkQueryDone);
        m_linkQueryDone = nullptr;
        if (finish) finish(false);
        return;
    }
    ArmTimer(TIMER_OPTION_LINK_QUERY, kLinkQueryMs);
}

// The entry names itself by its place in the list: the entries stand in the
// order their devices arrived, which the page's model row does not follow.
void CDeviceOptionUI::SendOnline(int online) {
    const int index = IndexInList();
    if (index < 0 || !m_pDevice->GetMainWindow()) return;
    // SendMessageW returns only after the main window has handled the notice.
    win::SendMessageW(m_pDevice->GetMainWindow(), kDeviceOnlineMessage, static_cast<win::WPARAM>(index), online);
}

// Posted: a refused write is said in a message the user answers, which must
// not run inside the connect or the online check that wrote.
void CDeviceOptionUI::PostKeysWritten() {
    const int index = IndexInList();
    if (index < 0 || !m_pDevice->GetMainWindow()) return;
    win::PostMessageW(m_pDevice->GetMainWindow(), kDeviceKeysWrittenMessage, static_cast<win::WPARAM>(index), 0);
}

int CDeviceOptionUI::IndexInList() {
    if (!m_pDevice) return -1;
    CControlUI* parent = GetParent();
    auto* list = parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    // The result is -1 when there is no page, no parent, or a parent that is not a container.
    return list ? list->GetItemIndex(this) : -1;
}
