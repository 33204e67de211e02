#pragma once

// CCorvaneUSBDevice: the page of one device and at the same time the holder of
// that device's connection and working state (its two protocol channels, LED
// state, lighting setting, bound HID slot and the controls of its page). The
// keyboard, mouse, mouse-pad and headset pages derive from it.
//
// The device-family interface below is the set of virtual operations through
// which the main window, the device list entry's timers and the families' own
// threads drive any device without knowing its kind. The base gives each a
// neutral result (nothing, 0, empty, linked); its lighting steps, LED access and
// reactive-state operations are real and shared by every family.
//
// Threads: everything runs on the UI thread except the effect steps, the
// generators, StreamLedFrame and SetLedColor (light, stream and sync threads),
// the arrival's write of keys (SendKeys on a thread of its own) and the
// transactions of the program's own (on the page's worker, DeviceQueue).
// LEDs are atomic words (a frame may mix two ticks, never a torn LED), and the
// light setting is copied under its own lock by every reader.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/device_blocks.h"
#include "link/device_protocol.h"
#include "link/hid_device_slot.h"
#include "link/json_file_util.h"
#include "link/base/key_list_entry.h"
#include "link/device/arrival_key_write.h"
#include "link/device/device_queue.h"
#include "link/device/scoped_key_write.h"
#include "link/device/steady_step.h"
#include "link/led_color.h"
#include "link/led_state.h"
#include "link/light_setting.h"
#include "platform/os/critical_section.h"
#include "platform/ui/container.h"
#include "platform/ui/notify_pump.h"

class CBasicProfiledata;
class KeyListEdit;
class CDeviceKeyButtonUI;
class CKeySetControlUI;
class CDeviceOptionUI;
class CDeviceProfileUI;
class CLightControlUI;
class CMpDevicePowerUI;

class CCorvaneUSBDevice : public DuiLib::CHorizontalLayoutUI, public DuiLib::CNotifyPump, public DuiLib::INotifyUI {
public:
    static constexpr const wchar_t* kClassName = L"CorvaneUSBDevice";
    // Device types of a bound slot.
    static constexpr int kTypeKeyboard = 1;
    static constexpr int kTypeMouse = 2;
    static constexpr int kTypeMousePad = 3;
    static constexpr int kTypeHeadset = 7;

    CCorvaneUSBDevice();
    ~CCorvaneUSBDevice() override;

    // The control-factory entry ("CCorvaneUSBDevice"); null when construction fails.
    static DuiLib::CControlUI* CreateControl();

    DuiLib::LPCTSTR GetClass() const override;
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;

    // Passes a notification on to the pump only when its sender is the
    // control of that name inside this page.
    void Notify(DuiLib::TNotifyUI& msg) override;

    // --- Accessors --------------------------------------------------------
    void SetPageXml(const DuiLib::CDuiString& path) { m_sPageXml = path; }
    const DuiLib::CDuiString& GetPageXml() const { return m_sPageXml; }
    void SetMainWindow(DuiLib::HWND hWnd) { m_hMainWnd = hWnd; }
    DuiLib::HWND GetMainWindow() const { return m_hMainWnd; }
    void SetProfileId(const DuiLib::CDuiString& id) { m_sProfileId = id; }
    const DuiLib::CDuiString& GetProfileId() const { return m_sProfileId; }
    void SetLightListName(const DuiLib::CDuiString& name) { m_sLightListName = name; }
    const DuiLib::CDuiString& GetLightListName() const { return m_sLightListName; }
    void SetDeviceName(const DuiLib::CDuiString& name) { m_sDeviceName = name; }
    const DuiLib::CDuiString& GetDeviceName() const { return m_sDeviceName; }

    // Resizes the key buttons (new entries null) when the count changes.
    void SetKeyCount(int count);
    int GetKeyCount() const { return m_nKeyCount; }
    // Resizes the light buttons, the LED vector and the per-LED effects when the
    // count changes (0..170), then zeroes every LED and per-LED effect.
    // Called before any thread that touches the LEDs runs.
    void SetLedCount(int count);
    int GetLedCount() const { return m_nLedCount; }

    void SetModelRow(int row) { m_nModelRow = row; }
    int GetModelRow() const { return m_nModelRow; }
    void SetDeviceType(int type, int auxiliary);
    int GetDeviceType() const { return m_nDeviceType; }
    void SetDeviceSubtype(int auxiliary);
    int GetDeviceSubtype() const { return m_nAuxiliary; }
    DuiLib::CContainerUI* GetSelectPanel() const { return m_pSelectPanel; }
    CLightControlUI* GetLightControl() const { return m_pLightControl; }
    CDeviceProfileUI* GetProfileBar() const { return m_pProfileBar; }
    // The name lists the page's lists show (LoadNameLists fills them).
    const std::vector<int32_t>& GetModeValues() const { return m_defaultLightValues; }
    const std::vector<DuiLib::CDuiString>& GetMacroNames() const { return m_macroNames; }
    const std::vector<DuiLib::CDuiString>& GetDefaultLightNames() const { return m_defaultLightNames; }
    const std::vector<int32_t>& GetDefaultLightVisible() const { return m_defaultLightVisible; }
    const std::vector<DuiLib::CDuiString>& GetAreaLightNames() const { return m_areaLightNames; }
    const std::vector<DuiLib::CDuiString>& GetUserLightNames() const { return m_userLightNames; }
    // Finds the page's profile bar ("DeviceProfileItem"), points it at this
    // device's folders, loads its profile list, opens the lighting tab and
    // takes the selected profile as the page's own; false without a bar.
    bool BindProfileBar(int deviceKind);

    // Host lighting of this page; switching it on for a keyboard sends the
    // light-on command on the command channel, as a command of the user
    // (RunUserCommand).
    void SetLightingEnabled(int enabled);
    int IsLightingEnabled() const { return m_nLightingEnabled.load(); }
    // Whether the window is active (its preview seen). Activation wakes the
    // light threads that slept meanwhile and the parked frame timer.
    void SetWindowActive(int active);
    int IsWindowActive() const { return m_nWindowActive.load(); }
    // Whether the window shows this page (its device entry is selected); the
    // entry's frame timer keeps it current. Being shown again wakes the light
    // threads that slept meanwhile.
    void SetPageShown(bool shown);
    bool IsPageShown() const { return m_pageShown.load(); }
    // Whether the light threads' steps are seen: the page is shown in the
    // active window.
    bool IsPageSeen() const { return IsWindowActive() && IsPageShown(); }
    // Wakes the page's light threads from a sleep on their events.
    virtual void WakeLightThreads() {}
    // The stored lighting changed: a light thread asleep over a step that
    // paints from it alone has work again. Nothing by default: a page
    // without light threads has nothing to wake.
    virtual void LightSettingChanged() {}

    DuiLib::CDuiString GetDefaultDataFolder() const;
    DuiLib::CDuiString GetDefaultProfilePath() const;
    // The device's data folder (created when missing).
    DuiLib::CDuiString GetUserDataFolder() const;

    static uint8_t StepCounter(uint8_t direction, uint8_t limit, uint8_t value, uint8_t step) {
        return LedState::StepCounter(direction, limit, value, step);
    }

    void SetDeviceOption(CDeviceOptionUI* entry) { m_pDeviceOption = entry; }
    CDeviceOptionUI* GetDeviceOption() const { return m_pDeviceOption; }
    void SetPowerPanel(CMpDevicePowerUI* tile);
    CMpDevicePowerUI* GetPowerPanel() const { return m_pPowerPanel; }
    void SetShowPower(int show);
    int GetShowPower() const { return m_nShowPower; }
    // UI thread. Kept only for pages with show power; a page whose status
    // poll rests while the window is hidden rests it or takes it up again.
    void SetWindowHidden(int hidden);
    int GetWindowHidden() const { return m_nWindowHidden; }
    void SetSlotRecord(HidDeviceSlot slot);
    HidDeviceSlot GetSlotRecord() const { return m_boundSlot; }

    // The command channel: the main window opens, switches and closes its
    // handles under its I/O lock; the entry's timers and the families use it.
    CDeviceProtocol& CommandChannel() { return m_commandChannel; }
    // The event channel's state as the main window reads it when it routes an
    // auxiliary collection: open on the cable, open through the receiver.
    bool IsEventChannelOpen() const { return m_eventChannel.IsOpen(); }
    bool IsEventChannelOnReceiver() const { return m_eventChannel.IsReceiverMode(); }

    // A copy of the current lighting, safe on any thread.
    LightSetting CurrentLightSetting() const;
    // Counts the changes of what the light threads' steps start from: the
    // current lighting, and LEDs painted over from outside (SetLedColor, the
    // lighting sync, the dark start of a restart). A light thread whose steps
    // change nothing sleeps until this moves on; read before the step, a
    // change meanwhile is not missed.
    uint32_t LightInputVersion() const { return m_lightInputVersion.load(); }
    AudioLightSetting CurrentAudioLightSetting() const;

    // --- Committing a change ---------------------------------------------
    // The device follows the page: the profile block as the page holds it
    // now goes out for profile 0 with first byte 0, flag 1 and the primary
    // screen's size, as a command of the user (RunUserCommand). `written`,
    // when given, has the family's write result on the UI thread once the
    // write ended.
    void WriteCurrentProfileBlock(std::function<void(int)> written = {});
    // Its task, for a thread that must have the block written before it goes
    // on (the screen upload runs it at once, UserRun()).
    DeviceTask CurrentProfileBlockWrite(std::function<void(int)> written);
    // A setting change the device must follow: the page's settings into its
    // profile document, then the block to the device.
    void SaveAndWriteProfile();
    // A lighting change is always store, save, apply, write. showOnPage, when
    // given, runs between the apply and the write (the colour commands show
    // the new colour on the lighting page there). Results are not looked at.
    void CommitLighting(const LightSetting& setting, const std::function<void()>& showOnPage = {});
    // UI thread: what the user asked of the device. `task` runs on the page's
    // worker behind the work posted before it, with the channel claimed and
    // the full waits of its transactions, and its apply runs on the UI
    // thread once it ended; the window goes on meanwhile, and the page shows
    // the busy cursor while commands posted still run a moment after the
    // first of them was given, until every one ended. The task works on
    // what it captured when posted, never on a member the UI thread writes.
    // A page without an entry runs it here, at once, but on the window's
    // thread (link/window_thread.h), where its apply waits for ApplyDeviceResults.
    void RunUserCommand(DeviceTask task);
    // UI thread: the user's commands the page takes while it lives are one
    // action (UserAction): once one of them finds the device silent, the
    // others send nothing and end as after a write the device did not
    // answer, so that one click on a hung device costs one request's wait,
    // not one per command. Nested, the outermost one is the action.
    class [[nodiscard]] OneAction {
    public:
        explicit OneAction(CCorvaneUSBDevice& page);
        ~OneAction();
        OneAction(const OneAction&) = delete;
        OneAction& operator=(const OneAction&) = delete;

    private:
        CCorvaneUSBDevice& page_;
        bool outermost_;
    };
    // UI thread: a command of the user was posted whose apply has not run.
    bool UserCommandBusy() const { return m_deviceQueue.UserBusy(); }
    // UI thread, by the entry's TIMER_OPTION_BUSY_CURSOR: the busy cursor over
    // the page when the user's commands still run.
    void ShowBusyCursor();

    // --- Device-family interface -----------------------------------------
    // Binds the page's select panel and its key and light buttons.
    virtual void InitPage();
    virtual int ApplyLightProfile();
    virtual int StepBreathing();
    virtual int StepBreathingPalette();
    virtual int StepStatic();
    virtual int StepSpectrum();
    virtual int StepFlash();
    virtual int StepFlashPalette();
    virtual int StepLightsOff();
    // Recolours the visible light buttons from the LED vector (UI thread);
    // returns the number of LEDs looked at, 0 while lighting is off.
    virtual int SendLedFrame();
    // The frames rest: the first LED change after generation `seen`, on
    // whichever thread writes it, posts kDeviceLedsChangedMessage to
    // `window` and nothing else. False when an LED changed since.
    bool WatchLedChanges(uint32_t seen, DuiLib::HWND window);
    virtual void StreamLedFrame();
    virtual void SetLedColor(int index, uint32_t packed);
    virtual uint32_t GetLedColor(int index);
    virtual void OnTimer1003();
    virtual void OnTimer1004();
    // Any thread: uses the channel only (the entry's timers ask it on the
    // page's worker).
    virtual int CheckDongleLink();
    // The connect, the re-sync after a device event and the status poll: each
    // exchange with the device run by `run` (the entry's timers give the
    // page's worker), its result applied on the UI thread. A family that has
    // such steps overrides them; the base has none. `done` runs on the UI
    // thread once the connect's steps are over and the page shows what they
    // read.
    virtual void ConnectVia(const OwnRun& run, std::function<void()> done);
    virtual void ReadActiveProfileVia(const OwnRun& run);
    // The status poll once (on an open channel, unless it rests while the
    // window is hidden).
    void PollStatusVia(const OwnRun& run);
    // UI thread: the status poll from now on, the first posted at once: the
    // page's worker then polls by itself every kStatusMs (CDeviceOptionUI),
    // so that the window is woken only by a figure that changed. A poll gives way
    // to the user's commands as all own work does, and looks again shortly
    // while the arrival's write of keys holds the channel. It rests while
    // the window is hidden when the family's does, and ends with the
    // channel (the next connect starts it again), with the show power, at
    // EndStatusPoll or StopDeviceQueue. False when the page polls nothing
    // this way: no show power, no entry, no poll or no worker.
    bool StartStatusPoll();
    void EndStatusPoll();
    // Whether the worker polls by itself now.
    bool StatusPollRepeats() { return m_deviceQueue.Repeating(); }
    // UI thread, before StartStatusPoll: another period than kStatusMs (a
    // test's, which cannot sit out five seconds a poll).
    void SetStatusPollMs(uint32_t ms) { m_statusPollMs = ms; }
    // The page's worker for its own transactions: their results come back
    // through the entry's timer TIMER_OPTION_DEVICE_RESULTS. Without an entry they
    // run here.
    OwnRun OwnWork();
    // The page's worker, `ready` run on it each time a result waits to be
    // applied (ApplyDeviceResults), whether the page has an entry or not.
    OwnRun OwnWork(std::function<void()> ready) { return OwnRun(m_deviceQueue, std::move(ready)); }
    // UI thread: own work was posted whose result was not applied yet; what
    // else would use the channel from the entry's timers waits for it.
    bool DeviceQueueBusy() const { return m_deviceQueue.Busy(); }
    // UI thread: no task is queued or under way on the page's worker; their
    // results may still wait to be applied.
    bool DeviceQueueIdle() { return m_deviceQueue.WorkerIdle(); }
    // UI thread: the results of the own work and of the user's commands
    // that wait are applied; the page leaves its busy cursor once no command
    // of the user is left.
    void ApplyDeviceResults();
    // A command of the user changes what the device holds (its lighting,
    // settings, profile or keys): what the program read of its own accord
    // before it is older than the page and the device. Counted as the page
    // takes the command (RunUserCommand), before its task is queued behind
    // that read, and by a key write wherever it runs; atomic, so any thread
    // may count and read it.
    void NoteUserChange() { m_userChanges.fetch_add(1); }
    uint32_t UserChanges() const { return m_userChanges.load(); }
    // UI thread: runs the task `step` builds by `run`; when a user's command
    // came between the post and the apply, its result is dropped and a task
    // built anew is run in its place (a read then reads what the user wrote,
    // a write carries it), until one goes through with no command between.
    void RunOwnStep(const OwnRun& run, std::function<DeviceTask()> step);
    // Ends the own work: the task under way has its waits cancelled, what is
    // queued and what waits is dropped (a key write's mark still ends as its
    // device took the keys, see ScopedKeyWrite). A family's destructor calls it
    // before its own parts go (the tasks use them), and so does the entry,
    // whose timer the tasks arm.
    void StopDeviceQueue() { m_deviceQueue.Stop(); }
    virtual int LoadProfile(int flag);
    virtual void RefreshPage(int flag);
    // Keys of the saved and the page's list playing a macro the macro list
    // no longer holds take their defaults (after the macro names are read).
    virtual void CheckMacroAssignments();
    virtual void RestoreDefaultProfile();
    // The macros `keys` play, in the order the device takes them.
    virtual std::vector<int> UsedMacrosOf(const std::vector<KeyListEntry>& keys);
    virtual int WriteKeyAssignments(int profile, const std::vector<KeyListEntry>& keys);
    // What a key write does when the macros do not fit the device: the key
    // map goes out all the same (the keys still take their functions), or the
    // write stops there (nothing reaches the device).
    enum class WhenMacrosTooMany { kWriteKeyMap, kStop };
    // A write the user asked for, on the UI thread or the page's worker: the
    // device takes `keys` (SendKeys) once an arrival's write under way let go
    // of it, and this write decides the mark over that one's.
    KeyWriteResult WriteKeys(const std::vector<KeyListEntry>& keys, WhenMacrosTooMany tooMany);
    // What follows a write of the saved key list before the device is
    // known to match the profile file: nothing (the file holds the list
    // already), or the profile saved.
    enum class AfterKeyWrite { kNothing, kSaveProfile };
    // UI thread: the one write of the saved key list (a profile taken, reset
    // or restored, a macro deleted, a device that missed it), as a command of
    // the user (RunUserCommand): WriteKeys with the key map written whatever
    // the macros' room, in a ScopedKeyWrite of the key edit's mark;
    // the mark is set, the profile saved when asked and the saved list taken
    // here, the keys go to the device on the page's worker, and once the
    // write ended the mark ends as the write went and `done` has what it
    // came to, on the UI thread. A write whose result is dropped as the page
    // goes still ends the mark as the device took it; one dropped before it
    // reached the device keeps the mark, as the device may hold anything then.
    void WriteSavedKeysThen(AfterKeyWrite after, std::function<void(const KeysWritten&)> done);
    // Its task: the mark set and the saved list taken as it is made.
    DeviceTask SavedKeysWrite(AfterKeyWrite after, std::function<void(const KeysWritten&)> done);
    // A device that connects, or comes back into its receiver's reach, takes
    // the saved key list once the device folder has given keys to a device
    // of the product, whatever the mark says: nothing on the bus tells two
    // devices of one product apart (a path changes with every plug-in, a
    // receiver shows its own ids, one device shows others on its cable), so
    // another device of its kind may have been given the keys and cleared
    // the mark since this one missed them. A folder that never gave keys
    // leaves the device's own (set up elsewhere) as they are. The write is
    // the program's own and runs off the UI thread (ArrivalKeyWrite); the
    // mark is set before it starts. A device that did not answer an
    // arrival's write is not written again at its arrivals until it
    // answered some command since (a connect reads the device first). The
    // entry ends the write on the UI thread (EndArrivalKeyWrite).
    void WriteKeysOnArrival();
    // UI thread, once the arrival's write is over: the mark ends as the
    // write went, and the entry tells the main window; a write that gave way
    // and whose device answers again is started again whole instead. Nothing
    // while the write runs or when none was started.
    void EndArrivalKeyWrite();
    // Whether an arrival's write was started and not yet ended: what else
    // would use the channel from the entry's timers waits for it.
    bool ArrivalKeyWriteRunning() const { return m_arrivalWrite.Running(); }
    // UI thread: the arrival's write of keys or the page's own work is under
    // way; what the entry's timers or a device event would ask of the channel
    // looks again later.
    bool ChannelBusyInBackground() const { return ArrivalKeyWriteRunning() || DeviceQueueBusy(); }
    // Ends a write under way, its waits cancelled, its result dropped (the
    // mark stays set). A family's destructor calls it before its own parts
    // go (the write calls the family), and so does the entry, which the
    // write's end would arm a timer of.
    void StopArrivalKeyWrite() { m_arrivalWrite.Stop(); }
    // The result of the last write on arrival, once: the main window says a
    // refused one and shows the keys pending.
    std::optional<KeysWritten> TakeKeyRepair();
    // Any thread, under the arrival write's Exclusive: the device takes
    // `keys`: the macros they play, then the key map that names them by
    // their place in that table, each write checked; the key map is not
    // written over a table the device did not take. The write reads the
    // family's device tables as they were when it began (PinKeyWriteTables).
    KeyWriteResult SendKeys(const std::vector<KeyListEntry>& keys, WhenMacrosTooMany tooMany);
    // The thread of a write of keys, as it begins (true) and ends: a family
    // whose writes read its device tables keeps them for it (KeyWriteTables).
    virtual void PinKeyWriteTables(bool pinned);
    // The key assignments a key page edits; null for a family without one.
    virtual KeyListEdit* KeyEdits();
    // The keys' labels (or the buttons' captions) follow the page's list.
    virtual void ShowKeyAssignments();
    // The selected key's edit, applied to the page's list (pending until saved).
    void SetSelectedKeyRecord(const KeyListEntry& entry);
    // The macro table of `macros`: 0 taken, the events beyond the device's
    // room, or a failed protocol result (MacroTableFailure).
    virtual int WriteMacros(const std::vector<int>& macros);
    // The write of the profile block as a task: the block is built here from what the page
    // holds now, the task sends it (ending at its first transaction the
    // device leaves unanswered), and its apply hands `written` the result.
    // The base has no block: its task writes nothing and gives 0.
    virtual DeviceTask ProfileBlockWrite(int profile, int firstByte, int flag, int screenWidth, int screenHeight,
                                         std::function<void(int)> written);
    virtual void LoadNameLists();
    virtual void SetExtraKeyMap(std::map<int, int> map);
    virtual void FadeLedState(int led, int mode);
    virtual void IgniteRingLeds();
    virtual void RotateRing(int flag);
    virtual void ClearFadeState();
    virtual void SelectFunctionTab(int code);
    virtual int GetFunctionTab();
    virtual void UpdateProfilePaths();
    virtual DuiLib::CDuiString GetProfilePath();
    virtual void SaveProfile();
    virtual void SetDeviceIndex(int index);
    virtual int GetDeviceIndex();
    virtual void SetLightSetting(LightSetting setting);
    // Stores the setting and shows it on the lighting page.
    virtual void SetAudioLightInfo(AudioLightSetting setting);
    // Reads the setting back from the lighting page, stores and returns it
    // (the stored one when the page has no lighting page or cannot be read).
    virtual AudioLightSetting GetAudioLightInfo(int takeColor);
    virtual void SelectKey(int key);
    virtual void SetAudioSpectrum(const int32_t* levels, int count);
    virtual void SetAudioLevels(const int32_t* levels, int count);

    // --- Event channel of the auxiliary collection --------------------------
    // The families open it on the collection's path (type 1 or 2 cable, 9 or 6
    // receiver, 3 mouse pad, 7 headset) and run their listeners on it; reopen is
    // a close followed by an open on the new path. The base has no listener and
    // does nothing.
    virtual void OpenEventChannel(const std::wstring& path, int type);
    virtual void ReopenEventChannel(const std::wstring& path, int type);
    virtual void CloseEventChannel(int type);

    // --- Generators shared by the families' playlists and per-LED effects ----
    void RotateWaveRing(int length, int flag) { m_leds.RotateWaveRing(length, flag != 0); }
    void RenderWaveFrame(LightSetting setting, uint8_t step) { m_leds.RenderWaveFrame(setting, step); }
    void RenderStaticFrame(LightSetting setting, uint8_t step) { m_leds.RenderStaticFrame(setting, step); }
    void RenderColorCycleFrame(LightSetting setting, uint8_t step) { m_leds.RenderColorCycleFrame(setting, step); }
    void RenderKeyStatic(const std::vector<LightSetting>& effects) { m_leds.RenderKeyStatic(effects); }
    void RenderKeyOff(const std::vector<LightSetting>& effects) { m_leds.RenderKeyOff(effects); }

    // Read access for the main window and tests.
    const std::vector<CDeviceKeyButtonUI*>& GetKeyButtons() const { return m_keyButtons; }
    const std::vector<CDeviceKeyButtonUI*>& GetLightButtons() const { return m_lightButtons; }
    int GetSelectedKey() const { return m_nSelectedKey; }
    std::map<int, int> GetExtraKeyMap() const { return m_extraKeyMap; }
    std::vector<LightSetting> GetKeyEffects() const;
    // Whether the per-LED effect list holds an effect; a light thread that
    // draws them does so on every pass. Any thread.
    bool PerLedEffectsPresent() const;
    LedState& Leds() { return m_leds; }

protected:
    // A light thread's test of whether its passes have nothing to do, so that
    // it sleeps until a change wakes it. Nothing while the command channel is
    // closed, the lighting sync drives the LEDs or the family keeps them
    // `dark`: the sync or a reopened channel paints the LEDs over, so the
    // steady step is forgotten and `paintedOver` drops what else the thread
    // keeps of them. Nothing while `unseen`: the steps only animate a page
    // nobody sees. Else nothing while the last step of `mode` still holds,
    // from the same lighting, and `held()` has nothing drawn over it or owed
    // (read only then: it may take a lock).
    template <class Held, class PaintedOver>
    bool LightThreadIdle(SteadyStep& steady, uint8_t mode, bool unseen, Held held, bool dark,
                         PaintedOver paintedOver) const {
        if (!m_commandChannel.IsOpen() || m_commandChannel.GetSyncFlag() || dark) {
            steady.Forget();
            paintedOver();
            return true;
        }
        return unseen || (steady.Holds({mode, LightInputVersion()}) && held());
    }
    template <class Held>
    bool LightThreadIdle(SteadyStep& steady, uint8_t mode, bool unseen, Held held) const {
        return LightThreadIdle(steady, mode, unseen, held, false, [] {});
    }
    // Points a family's profile document at its entry: entry 0 of "Device",
    // and this device's row of the light list.
    void PointProfileDocument(CBasicProfiledata& document) const;
    // A family whose key-assignment page edits its key list calls this when
    // the list is replaced (a profile loaded or restored, its macros
    // repaired): the key being edited shows what the list now holds, as a
    // click on it would show it, so that nothing of the list left behind
    // stays on the page to be applied. When the list is too short for the
    // key the page closes: the key stays selected, but nothing can be applied
    // to it (the families take a selected record only for a key of the list).
    void ShowSelectedKeyAgain(size_t keyCount, CKeySetControlUI* editor);
    // Binds the "DeviceKeyButton" children of a device picture: name "key_<n>"
    // to key button n, user data "light_<n>" (or, with lightFromName, a name
    // "light_<n>") to light button n, each n inside its vector; prefixes in
    // any case. Light buttons so bound turn white at full level.
    void BindKeyButtons(DuiLib::CContainerUI* picture, bool lightFromName);

    CDeviceProtocol m_commandChannel;
    CDeviceProtocol m_eventChannel;
    DeviceInfoBlock m_deviceInfo;
    CLightControlUI* m_pLightControl = nullptr;
    CDeviceProfileUI* m_pProfileBar = nullptr;
    DuiLib::CContainerUI* m_pSelectPanel = nullptr;
    CDeviceOptionUI* m_pDeviceOption = nullptr;
    bool m_bUserCommandsRun = false;  // as ShowUserCommandBusy last found
    CMpDevicePowerUI* m_pPowerPanel = nullptr;
    DuiLib::CTabLayoutUI* m_pFunctionSwitch = nullptr;
    DuiLib::CTabLayoutUI* m_pKeyFunctionSwitch = nullptr;
    DuiLib::CDuiString m_sPageXml;
    DuiLib::HWND m_hMainWnd = nullptr;
    DuiLib::CDuiString m_sProfileId;
    DuiLib::CDuiString m_sLightListName;
    DuiLib::CDuiString m_sDeviceName;
    int m_nDeviceType = 0;
    int m_nAuxiliary = 0;
    int m_nKeyCount = 0;
    int m_nLedCount = 0;
    int m_nModelRow = -1;
    int m_nSelectedKey = -1;
    int m_nFunctionTab = 1;
    std::vector<CDeviceKeyButtonUI*> m_keyButtons;
    std::vector<CDeviceKeyButtonUI*> m_lightButtons;
    std::map<int, int> m_keyPositionMap;
    std::map<int, int> m_ledPositionMap;
    std::map<int, int> m_extraKeyMap;
    // What the last write at a connect or return into reach came to, until
    // the main window takes it.
    std::optional<KeysWritten> m_keyRepair;
    // The arrival's write of keys, and the order of every write of keys.
    ArrivalKeyWrite m_arrivalWrite{m_commandChannel};
    // The program's own transactions with the device and the user's commands.
    DeviceQueue m_deviceQueue{m_commandChannel};
    // The action whose commands the page takes now (OneAction), or none.
    UserAction m_userAction;
    // Any thread: the device's status block, after the receiver's word that
    // it reaches its device when `linkFirst`; nothing when it was not read.
    std::optional<DeviceStatusBlock> ReadStatusBlock(bool linkFirst);
    // UI thread: the power tile and the main window show a status read.
    // A figure the tile and the main window have been told already is not
    // told again: an idle device's every poll would repaint the tile and
    // wake the window's resting frames for nothing.
    void ShowStatus(const DeviceStatusBlock& status);
    // Any thread: whether `status` is not the figure last shown (a poll that
    // read the same has nothing to hand the window).
    bool StatusIsNews(const DeviceStatusBlock& status) const;
    // UI thread: the user's commands began (the busy cursor is to show if
    // they still run after a moment) or all ended (the page's own cursor
    // again).
    void ShowUserCommandBusy();
    // The apply of a block write: hands `written`, when there is one, the
    // write's result.
    static DeviceApply BlockWritten(std::function<void(int)> written, int result);
    // The status poll of a family as a task for any thread: its device's
    // status block (ReadStatusBlock), and when it is news an apply that
    // runs `also` (when given) and ShowStatus with it; a block that could
    // not be read changes nothing.
    DeviceTask StatusPollTask(bool linkFirst, std::function<void(const DeviceStatusBlock&)> also = {});
    // The family's status poll (StatusPollTask); none in the base.
    virtual DeviceTask StatusPoll();
    // Whether the family's status poll rests while the window is hidden.
    virtual bool StatusPollRestsHidden() const { return false; }
    // The LED vector with the effect state bytes, reactive states and ring.
    LedState m_leds;
    // A light pass gives the steps it runs its own time: the flashes count
    // their period on it, so a pass run late, in a batch, steps as it would
    // have on time. Held for the pass, under the page's effect lock.
    class PassTimeScope {
    public:
        PassTimeScope(CCorvaneUSBDevice& page, uint32_t now) : page_(page) { page_.m_passTime = now; }
        ~PassTimeScope() { page_.m_passTime.reset(); }
        PassTimeScope(const PassTimeScope&) = delete;
        PassTimeScope& operator=(const PassTimeScope&) = delete;

    private:
        CCorvaneUSBDevice& page_;
    };
    // The running pass's time; none outside a pass.
    std::optional<uint32_t> PassTime() const { return m_passTime; }
    // The LEDs of a lighting that starts again (a mode entered, a profile
    // taken): every LED dark, counted as a change of what the steps start
    // from, and the light threads woken, in that order. A thread asleep over
    // a step that painted the LEDs then runs the step again. The family calls
    // it under the effect lock its passes hold, so that a pass comes wholly
    // before the clear (and runs again) or after it.
    void StartLedsFromDark();
    // LEDs the page painted itself outside its light threads' steps (a
    // profile's per-LED effects shown once): counted as a change of what the
    // steps start from, and a thread asleep over a steady step woken.
    void NoteLedsPaintedOver();
    CJsonFileUtil m_jsonUtil;
    // Guards the effect playlist and its position.
    win::CCriticalSection EffectListLock;
    // Guards the per-LED custom effects.
    mutable win::CCriticalSection KeyEffectLock;
    std::vector<LedEffectStep> m_effectList;
    std::vector<LightSetting> m_keyEffects;
    int m_nEffectListIndex = 0;
    int m_nEffectListCount = 0;
    std::atomic<int> m_nLightingEnabled{1};
    std::atomic<int> m_nWindowActive{1};
    std::atomic<bool> m_pageShown{true};
    // Where an LED change tells the resting frames (the entry's window).
    std::atomic<DuiLib::HWND> m_ledWatchWindow{nullptr};
    // The macro names of the device folder and the light names of entry
    // m_nDeviceIndex of the installed "default_light.json" and of the user's
    // light list. A family whose area names come only with its default names
    // passes areaNeedsDefaults.
    void LoadLightAndMacroNames(bool areaNeedsDefaults);
    std::vector<DuiLib::CDuiString> m_areaLightNames;
    std::vector<DuiLib::CDuiString> m_defaultLightNames;
    std::vector<int32_t> m_defaultLightVisible;
    std::vector<DuiLib::CDuiString> m_userLightNames;
    std::vector<DuiLib::CDuiString> m_macroNames;
    std::vector<int32_t> m_defaultLightValues;
    int m_nShowPower = 0;
    int m_nWindowHidden = 0;
    // UI thread: the status poll was started and not ended (it may rest
    // while the window is hidden).
    bool m_statusPollOn = false;
    uint32_t m_statusPollMs = 0;
    HidDeviceSlot m_boundSlot;
    int m_nDeviceIndex = 0;

private:
    // The current lighting and music lighting, written by the UI thread and
    // read by the light threads.
    mutable std::mutex m_lightSettingLock;
    LightSetting m_lightSetting{};
    std::atomic<uint32_t> m_lightInputVersion{0};
    std::atomic<uint32_t> m_userChanges{0};
    AudioLightSetting m_audioLightSetting{};
    std::optional<uint32_t> m_passTime;
    // The status the tile and the main window were last told; none before
    // the first, or once the tile was replaced. Written by the UI thread,
    // read by the page's worker.
    mutable std::mutex m_statusLock;
    std::optional<DeviceStatusBlock> m_shownStatus;
    // UI thread: the status poll, once started, as the window's state wants
    // it: a poll now and the worker's from then on, or resting.
    void FollowStatusPoll();
};

// Registers CCorvaneUSBDevice with the UI's control factory under
// "CCorvaneUSBDevice". Called once at start-up, before the first skin is built.
void RegisterCorvaneUSBDevice();
