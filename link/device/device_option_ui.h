#pragma once

// The entry of one device in the main window's device list
// ("device_select_layout"). It shows the device's icon and name, carries the
// option that makes the device current ("device_select") and the one that
// joins it to lighting sync ("synchro_device_select"), and it is the clock of
// its device page: its timers connect the page, refresh the LED preview, start
// the status poll (which the page's worker then runs by itself, see
// CCorvaneUSBDevice::StartStatusPoll), watch the 2.4 GHz link and keep it
// alive. What they ask of the
// device runs on the page's worker (CCorvaneUSBDevice::OwnWork), and the
// timers go on with its result once TIMER_OPTION_DEVICE_RESULTS brings it back.
//
// Timers are paint-manager timers of the entry; every callback first kills
// its own timer, a periodic one is re-armed by its callback. The entry
// remembers which of its timers are armed and with what period.
// UI thread only, except ArmTimer (the families' listener threads arm 1002).
//
// The frame timer rests while a frame would draw what the one before drew:
// after a frame that found no LED changed since the last one, until an LED
// changes (kDeviceLedsChangedMessage) or the window gets any other message
// than a paint or another entry's frame (a click, a key, a timer, a notice:
// whatever changes what the page shows - its tab, picture, selection,
// profile - comes as one).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/ui/container.h"

namespace DuiLib {
class COptionUI;
}
class CCorvaneUSBDevice;

enum DeviceOptionTimer : DuiLib::UINT {
    TIMER_OPTION_FRAME = 1000,    // LED preview frame
    TIMER_OPTION_CONNECT = 1001,  // connect the page (receiver: once the device is linked)
    TIMER_OPTION_RESYNC = 1002,   // the device reported a change: read the active profile
    TIMER_OPTION_1003 = 1003,
    TIMER_OPTION_1004 = 1004,
    TIMER_OPTION_STATUS = 1005,          // status poll: its first, then the page's worker polls
    TIMER_OPTION_ONLINE = 1007,          // receiver: is the device still linked?
    TIMER_OPTION_KEEPALIVE = 1008,       // receiver: empty begin/end pair
    TIMER_OPTION_LINK_QUERY = 1009,      // link queries after a switch to the receiver
    TIMER_OPTION_KEYS_WRITTEN = 1010,    // the arrival's write of keys is over
    TIMER_OPTION_DEVICE_RESULTS = 1011,  // results of the page's own transactions wait
    TIMER_OPTION_BUSY_CURSOR = 1012,     // the user's commands still run a moment after they began
};

// The main window's message an entry sends when its device comes online (lParam
// 1) or goes offline (0); wParam the entry's index in the device list.
inline constexpr DuiLib::UINT kDeviceOnlineMessage = 0xD03;
// The main window's message an entry sends once its device was given the saved
// keys at a connect or a return into reach (the page holds the result until
// the window takes it); wParam the entry's index in the device list.
inline constexpr DuiLib::UINT kDeviceKeysWrittenMessage = 0xD09;
// Posted to the entry's window by the first LED change while its frames rest
// (by whichever thread wrote the LED); it only wakes the frames.
inline constexpr DuiLib::UINT kDeviceLedsChangedMessage = 0xD0A;

class CDeviceOptionUI : public DuiLib::CHorizontalLayoutUI, private DuiLib::IMessageFilterUI {
public:
    static constexpr const wchar_t* kClassName = L"DeviceOption";
    static constexpr const wchar_t* kSkinFile = L"XML\\CustomControlXML\\DeviceOption.xml";
    // What a link check of the page's own found. A check that gave the
    // channel up to a command of the user's (its device late) learnt
    // nothing: the device is not out of reach for it.
    enum class LinkSeen { kLinked, kUnlinked, kUnknown };
    // Periods of the timer chains, in milliseconds.
    static constexpr DuiLib::UINT kConnectDelayMs = 500;
    static constexpr DuiLib::UINT kLinkRetryMs = 3000;
    static constexpr DuiLib::UINT kFirstFrameMs = 5;
    static constexpr DuiLib::UINT kFrameWiredMs = 20;
    static constexpr DuiLib::UINT kFrameReceiverMs = 50;
    static constexpr DuiLib::UINT kFirstStatusMs = 50;
    static constexpr DuiLib::UINT kStatusMs = 5000;
    static constexpr DuiLib::UINT kFirstOnlineCheckMs = 2000;
    static constexpr DuiLib::UINT kOnlineCheckMs = 3000;
    static constexpr DuiLib::UINT kFirstKeepAliveMs = 50;
    static constexpr DuiLib::UINT kKeepAliveMs = 150000;
    static constexpr DuiLib::UINT kLinkQueryMs = 50;
    // A timer that would use the channel while the arrival's write of keys
    // or the page's own work runs looks again after this long.
    static constexpr DuiLib::UINT kAfterArrivalWriteMs = 100;
    // The user's commands show the busy cursor once they ran this long.
    static constexpr DuiLib::UINT kBusyCursorDelayMs = 300;

    CDeviceOptionUI();
    ~CDeviceOptionUI() override;
    static DuiLib::CControlUI* CreateControl();

    DuiLib::LPCTSTR GetClass() const override;
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
    bool Activate() override;
    void DoEvent(DuiLib::TEventUI& event) override;

    // Remembers the flag as the entry's shown state, then shows or hides.
    void SetVisible(bool bVisible = true) override;
    // Moving to another manager (or none) ends a rest in the old one.
    void SetManager(DuiLib::CPaintManagerUI* pManager, DuiLib::CControlUI* pParent, bool bInit = true) override;
    bool IsShown() const { return m_bShown; }

    void ShowSyncOption(bool flag);
    void SetSyncSelected(bool flag);
    bool IsSyncSelected();
    void SetSelected(bool flag);
    bool IsSelected();

    // Icons and tool tip by kind: 1 "kb", 2 "ms", 3 "hard_mp" (sub-kind 0) or
    // "soft_mp" (1), 4 and 7 "hd", 5 "hub", others "unknow"; kind 3 with
    // another sub-kind keeps the icons it has.
    void SetDeviceKind(int kind, int subKind);
    int GetDeviceKind() const { return m_nKind; }
    int GetDeviceSubKind() const { return m_nSubKind; }

    void BindTab(DuiLib::LPCTSTR layoutName, int index);
    DuiLib::LPCTSTR GetBindTabName();
    int GetBindTabIndex();
    void SetPowerSwitch(DuiLib::LPCTSTR name, int index);
    const DuiLib::CDuiString& GetPowerSwitchName() const { return m_sPowerSwitchName; }
    int GetPowerIndex() const { return m_nPowerIndex; }
    void SetGroup(DuiLib::LPCTSTR name);
    void SetDeviceName(DuiLib::LPCTSTR text);
    // The device's name as the entry shows it, in the current language.
    DuiLib::CDuiString GetShownName();

    // Stores the page and makes this entry its owner.
    void SetDevice(CCorvaneUSBDevice* page);
    // Tells the main window, once the step under way is over, that the
    // device was given its saved keys (its page holds the result).
    void PostKeysWritten();
    CCorvaneUSBDevice* GetDevice() const { return m_pDevice; }
    void SetPreviewControl(DuiLib::CControlUI* control) { m_pPreview = control; }
    DuiLib::CControlUI* GetPreviewControl() const { return m_pPreview; }

    void StartConnectTimer();
    // Arms the frame timer again when it rested while the window was inactive.
    void ResumeFrameTimer();
    // Arms the frame timer again when it rested because no LED changed (UI thread).
    void WakeFrameTimer();
    bool IsFrameResting() const { return m_bFrameResting; }
    void RestartKeepAlive();
    // Arms the online check, only while the page's command channel is open.
    void StartOnlineCheck(DuiLib::UINT ms);
    // Link queries after a switch to the receiver: one query every 50 ms,
    // `attempts` at most, served by the message loop between queries. `done`
    // gets true at the first positive answer, false after the last negative;
    // the chain ends silently when the channel leaves receiver mode.
    void StartLinkQueries(int attempts, std::function<void(bool linked)> done);

    // Arms (or re-arms) one of the entry's timers; safe on any thread.
    void ArmTimer(DuiLib::UINT id, DuiLib::UINT ms);
    void KillOwnTimer(DuiLib::UINT id);
    // The period a timer is armed with, 0 when it is not armed.
    DuiLib::UINT TimerPeriod(DuiLib::UINT id) const;
    // Whether a timer is armed, with 0 ms too (a result handed back).
    bool TimerArmed(DuiLib::UINT id) const;

    // The timer callbacks (DoEvent routes the paint manager's timer events
    // here); false for an id that is not one of the entry's own.
    bool DeviceTimerProc(DuiLib::UINT id);

    // The images the select option takes for the two sync states.
    const DuiLib::CDuiString& GetNormalImage() const { return m_sNormalImage; }
    const DuiLib::CDuiString& GetSelectedImage() const { return m_sSelectedImage; }
    const DuiLib::CDuiString& GetSyncNormalImage() const { return m_sSyncNormalImage; }
    const DuiLib::CDuiString& GetSyncSelectedImage() const { return m_sSyncSelectedImage; }

private:
    DuiLib::COptionUI* SyncOption();
    DuiLib::COptionUI* SelectOption();
    DuiLib::CControlUI* NameLabel();
    void ApplySelectImages(bool sync);
    void SendOnline(int online);
    // The entry's index in the device list, or -1.
    int IndexInList();
    void OnFrameTimer();
    // The frames' pace: slower through the receiver.
    DuiLib::UINT FramePeriodMs();
    // The timer rests; with `watchLeds` the first LED change after
    // generation `drawn` wakes it as a message of the window does.
    void RestFrameTimer(uint32_t drawn, bool watchLeds);
    // Ends a rest: the filters leave the manager.
    void EndFrameRest();
    // A message of the window that may change what the page shows wakes
    // resting frames.
    DuiLib::LRESULT MessageHandler(DuiLib::UINT uMsg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam,
                                   bool& bHandled) override;
    // The timers ask the device on the page's worker; the result comes
    // back to the second half on the UI thread.
    void OnConnectTimer();
    // The device reached (or on its cable): the page connects.
    void ConnectPage();
    void OnOnlineTimer();
    void OnOnlineChecked(LinkSeen seen);
    void OnLinkQueryTimer();
    void OnLinkQueried(LinkSeen seen);

    DuiLib::CControlUI* m_pPreview = nullptr;
    CCorvaneUSBDevice* m_pDevice = nullptr;
    DuiLib::COptionUI* m_pSyncOption = nullptr;
    DuiLib::CControlUI* m_pNameLabel = nullptr;
    DuiLib::COptionUI* m_pSelectOption = nullptr;
    int m_nKind = 0;
    int m_nSubKind = 0;
    DuiLib::CDuiString m_sSyncSelectedImage;
    DuiLib::CDuiString m_sSyncNormalImage;
    DuiLib::CDuiString m_sSelectedImage;
    DuiLib::CDuiString m_sNormalImage;
    DuiLib::CDuiString m_sPowerSwitchName;
    bool m_bShown = true;
    bool m_bFrameTimerParked = false;
    bool m_bFrameResting = false;
    // The LED generation the last frame drew.
    uint32_t m_frameGeneration = 0;
    int m_nPowerIndex = -1;

    mutable std::mutex m_timerLock;
    std::map<DuiLib::UINT, DuiLib::UINT> m_armed;
    int m_nLinkQueriesLeft = 0;
    std::function<void(bool)> m_linkQueryDone;
};

// Registers CDeviceOptionUI with the UI's control factory under
// "CDeviceOptionUI" (the skins' tag "DeviceOption").
void RegisterDeviceOptionControl();
