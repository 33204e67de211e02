// The main window's message table: each private message, registered
// message, copied-data block and timer reaches its operation with its
// arguments; the power gate; game events.

#include <cstring>
#include <memory>
#include <vector>

#include "link/light_setting.h"
#include "link/registered_messages.h"
#include "platform/os/message_queue.h"
#include "platform/os/messages.h"
#include "platform/os/power.h"
#include "platform/ui/resource_manager.h"
#include "shell/controls/process_state.h"
#include "tests/shell/main_wnd_fixture.h"

namespace mainwndtest {
namespace {

using Calls = std::vector<std::string>;

// Fixture that opens the main window once per test and gives helpers for sending one message and
// for checking a timer. TearDown also undoes state that individual tests leave on the window.
class MainWndMessages : public MainWndTest {
protected:
    void SetUp() override {
        MainWndTest::SetUp();
        OpenMainWindow();
        // Drops the calls recorded while the window opened, so each test sees only the calls its
        // own messages cause.
        window_->Clear();
    }
    void TearDown() override {
        // The suspend test starts power notifications; stopping them here ends them for the next
        // test even when that test fails before its last line.
        win::StopPowerNotifications();
        // GameEvents points the window at a device page the fixture owns; clearing it first means
        // the window holds no pointer to that page while teardown runs.
        if (window_ != nullptr) window_->currentDevice = nullptr;
        MainWndTest::TearDown();
    }
    // Calls reached by one message sent to the window.
    Calls CallsFor(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        // Clears before sending, so the returned list holds only what this one message reached.
        window_->Clear();
        Send(message, wParam, lParam);
        return window_->calls;
    }
    // True when the window's timer was armed (and disarms it).
    bool TimerArmed(UINT_PTR id) { return win::KillTimer(window_->GetHWND(), id) != FALSE; }
};

// One row of the table test: the message and its two arguments, and the exact ordered list of
// recorded calls expected; an empty list means the message must reach no operation.
struct MessageCase {
    const char* label;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    Calls expected;
};

TEST_F(MainWndMessages, PrivateMessagesReachTheirOperations) {
    // Arguments are traced into the recorded call in decimal: WM_LBUTTONUP arrives as 514, and
    // firmware 0x1234, 0x105 arrives as (4660,261). Key capture only acts on wParam 0 or 1, so 2
    // reaches nothing. Language and layout values outside their lists, a negative index, and relay
    // or select-language without their windows are all expected to do nothing.
    const MessageCase cases[] = {
        {"preview paint", WM_SCREEN_PREVIEW_PAINT, 5, 6, {"OnScreenPreviewPaint(5,6)"}},
        {"undo ready", WM_SCREEN_UNDO_READY, 0, 0, {"OnScreenUndoReady()"}},
        {"canvas changed", WM_SCREEN_CANVAS_CHANGED, 0, 0, {"OnScreenCanvasChanged()"}},
        {"tray", WM_TRAY_NOTIFY, 107, win::WM_LBUTTONUP, {"OnTrayNotify(514)"}},
        {"capture on", WM_KEY_CAPTURE, 1, 0, {"SetKeyCaptureHook(1)"}},
        {"capture off", WM_KEY_CAPTURE, 0, 0, {"SetKeyCaptureHook(0)"}},
        {"capture other", WM_KEY_CAPTURE, 2, 0, {}},
        {"menu command", WM_MENU_COMMAND, 77, 0, {"OnMenuCommandMessage(77)"}},
        {"dpi notice", WM_DPI_NOTICE, 0, 0, {}},
        {"language outside the list", WM_LANGUAGE_CHANGED, 2, 0, {}},
        {"negative language", WM_LANGUAGE_CHANGED, static_cast<WPARAM>(-1), 0, {}},
        {"layout refresh outside", WM_KEYBOARD_LAYOUT_REFRESH, 9, 0, {}},
        {"bound", WM_DEVICE_BOUND, 3, 0, {"OnDeviceSlotAttached(3)"}},
        {"lost", WM_DEVICE_LOST, 4, 0, {"OnDeviceSlotDetached(4)"}},
        {"open settings", WM_OPEN_SETTINGS, 0, 0, {"ShowSettingsWindow(1)"}},
        {"online", WM_DEVICE_ONLINE, 2, 1, {"OnDeviceOnline(2,1)"}},
        {"offline", WM_DEVICE_ONLINE, 1, 0, {"OnDeviceOnline(1,0)"}},
        {"screen editor", WM_OPEN_SCREEN_EDITOR, 0, 0, {"ShowScreenEditor()", "ShowScreenFramesPage()"}},
        {"firmware", WM_FIRMWARE_CHECK, 0x1234, 0x105, {"LaunchFirmwareUpdate(4660,261)"}},
        {"reserved", WM_DEVICE_RESERVED, 0, 0, {}},
        {"settings to itself", 0xC14, 0, 0, {}},
        {"profile index", WM_DEVICE_PROFILE_INDEX, 1, 1, {}},
        {"device status", WM_DEVICE_STATUS, 1, 1, {}},
        {"relay without a window", WM_RELAY_REQUEST, 1, 2, {}},
        {"select language without settings", WM_SELECT_LANGUAGE, 1, 0, {}},
    };
    // The label is streamed into each failure, so a mismatch names its row.
    for (const MessageCase& c : cases) {
        EXPECT_EQ(CallsFor(c.message, c.wParam, c.lParam), c.expected) << c.label;
    }
}

TEST_F(MainWndMessages, ItemActivateAndSetFocusReachTheirHandlersThroughTheMessageMap) {
    CControlUI* ok = Find(L"nodevice_ok_btn");
    ASSERT_NE(ok, nullptr);
    // Both notifications go through the paint manager's message map rather than a direct call, so
    // this checks that the map routes them to their handlers in order.
    window_->GetPaintManager()->SendNotify(ok, DUI_MSGTYPE_ITEMACTIVATE);
    window_->GetPaintManager()->SendNotify(ok, DUI_MSGTYPE_SETFOCUS);
    EXPECT_EQ(window_->calls, (Calls{"OnItemActivate(nodevice_ok_btn)", "OnNotifySetFocus(nodevice_ok_btn)"}));
}

TEST_F(MainWndMessages, DeviceBoundAnswersWhatTheAttachAnswers) {
    // Send returns the message result, so the window is expected to answer WM_DEVICE_BOUND with
    // whatever the attach operation returned.
    window_->attachResult = 0;
    EXPECT_EQ(Send(WM_DEVICE_BOUND, 2), 0);
    window_->attachResult = 1;
    EXPECT_EQ(Send(WM_DEVICE_BOUND, 2), 1);
}

TEST_F(MainWndMessages, SmallPrivateMessagesShowAndClear) {
    CControlUI* progress = Find(L"setting_progress");
    ASSERT_NE(progress, nullptr);
    ASSERT_FALSE(progress->IsVisible());
    // Sending the message makes the progress control visible; the assertion just above confirms it
    // started hidden.
    Send(WM_SHOW_SETTING_PROGRESS);
    EXPECT_TRUE(progress->IsVisible());

    // Caption button 8 gets a hot image first, so clearing the badge has something to empty.
    CControlUI* setbtn = window_->GetCaptionButton(8);
    ASSERT_NE(setbtn, nullptr);
    setbtn->SetForeImage(L"caption/set_hot.png");
    Send(WM_CLEAR_UPDATE_BADGE);
    EXPECT_EQ(std::wstring(setbtn->GetForeImage()), L"");

    // TimerArmed kills the clock timer when it finds it, so no later test starts with it armed.
    Send(WM_START_CLOCK_SYNC);
    EXPECT_TRUE(TimerArmed(TIMER_MAIN_CLOCK_SYNC));
}

TEST_F(MainWndMessages, HookAndGameMessagesReachTheirOperations) {
    struct HookCase {
        int message;
        Calls expected;
    };
    // Each hook row is sent through HookMessageId with arguments 7 and 8. The hit-key, mouse
    // single-key and mouse-move hooks are expected to reach nothing.
    const HookCase cases[] = {
        {kHookKeySingleKey, {"OnHookKey(7,8)"}},
        {kHookKeyHitKey, {}},
        {kHookKeyKbMacro, {"OnHookKeyMacro(7,8)"}},
        {kHookKeyKbMacroLater, {"OnHookKeyMacroAfter(7,8)"}},
        {kHookKeyKbMacroPrevious, {"OnHookKeyMacroBefore(7,8)"}},
        {kHookKeyKbMacroSingle, {"OnHookKeyMacroReplace(7,8)"}},
        {kHookKeyMsMacro, {"OnHookMouseMacro(7,8)"}},
        {kHookKeyMsMacroLater, {"OnHookMouseMacroAfter(7,8)"}},
        {kHookKeyMsMacroPrevious, {"OnHookMouseMacroBefore(7,8)"}},
        {kHookKeyMsMacroSingle, {"OnHookMouseMacroReplace(7,8)"}},
        {kHookMouSingleKey, {}},
        {kHookMouseMove, {}},
    };
    for (const HookCase& c : cases) {
        // kHookMessageNames is indexed by the hook number, giving each failure a readable name.
        EXPECT_EQ(CallsFor(HookMessageId(c.message), 7, 8), c.expected) << kHookMessageNames[c.message];
    }
    // Every game event is expected to arm the restore timer. TimerArmed disarms it again, so each
    // iteration starts with the timer off.
    for (int game : {kGameStart, kGameEnd, kGameKill, kGameDeath}) {
        window_->Clear();
        Send(HookMessageId(game), 3, 9);
        EXPECT_TRUE(TimerArmed(TIMER_MAIN_GAME_RESTORE)) << kHookMessageNames[game];
    }
    // WM_VEXMAR_QUERY is answered by sending the table.
    EXPECT_EQ(CallsFor(WM_VEXMAR_QUERY), Calls{"SendVexmarTable()"});
}

TEST_F(MainWndMessages, TimersAreKilledThenRunTheirOperation) {
    const struct {
        UINT_PTR id;
        Calls expected;
    } cases[] = {
        {TIMER_MAIN_TRAY_MENU, {"ShowTrayMenu()"}},
        {TIMER_MAIN_PROFILE_SWITCH, {"ApplySelectedProfile()"}},
    };
    for (const auto& c : cases) {
        // The timer is armed with a long period so it cannot fire by itself while the test runs;
        // only the sent WM_TIMER drives it.
        win::SetTimer(window_->GetHWND(), c.id, 60000, nullptr);
        EXPECT_EQ(CallsFor(win::WM_TIMER, c.id), c.expected) << c.id;
        // The handler kills its timer before running the operation, so TimerArmed finds nothing to
        // kill.
        EXPECT_FALSE(TimerArmed(c.id)) << c.id;
    }
    // The first show fits the window (which places the floating windows
    // beside it, also on every move); with no keyboard in the music mode it
    // records no sound.
    win::SetTimer(window_->GetHWND(), TIMER_MAIN_FIRST_SHOW, 60000, nullptr);
    // Only the first-show calls the test checks are pinned; other calls the first show makes may
    // vary, so the list is only required to be non-empty.
    const Calls firstShow = CallsFor(win::WM_TIMER, TIMER_MAIN_FIRST_SHOW);
    EXPECT_GE(window_->Count("PlaceFloatingWindows()"), 1);
    ASSERT_FALSE(firstShow.empty());
    EXPECT_EQ(window_->Count("StartAudioCapture()"), 0);
    EXPECT_FALSE(TimerArmed(TIMER_MAIN_FIRST_SHOW));
    // The clock timer re-arms itself.
    CallsFor(win::WM_TIMER, TIMER_MAIN_CLOCK_SYNC);
    EXPECT_TRUE(TimerArmed(TIMER_MAIN_CLOCK_SYNC));
    // Another id is left to the controls.
    win::SetTimer(window_->GetHWND(), 1099, 60000, nullptr);
    EXPECT_EQ(CallsFor(win::WM_TIMER, 1099), Calls{});
    // Still armed after the message, so the window left this id alone; TimerArmed then kills it.
    EXPECT_TRUE(TimerArmed(1099));
}

TEST_F(MainWndMessages, LightingRequestSetsTheFlagAndTellsThePages) {
    CControlUI* status = Find(L"control_light_status");
    ASSERT_NE(status, nullptr);
    // A language file is loaded so the status text can be compared with that language's wording.
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"lan_cn.xml"));
    auto page = std::make_unique<CCorvaneUSBDevice>();
    window_->Keyboards().push_back(page.get());
    // wParam 1 with lParam 0 turns lighting control off: the flag, the status text and every
    // keyboard page go to 0.
    Send(WM_LIGHTING_REQUEST, 1, 0);
    EXPECT_EQ(window_->GetLightingEnabled(), 0);
    EXPECT_EQ(status->GetText(), L"不控制灯光");
    EXPECT_EQ(page->IsLightingEnabled(), 0);
    // lParam 2 leaves flag and text and tells the pages again.
    page->SetLightingEnabled(1);
    Send(WM_LIGHTING_REQUEST, 1, 2);
    EXPECT_EQ(window_->GetLightingEnabled(), 0);
    EXPECT_EQ(status->GetText(), L"不控制灯光");
    EXPECT_EQ(page->IsLightingEnabled(), 0);
    // Another wParam does nothing.
    Send(WM_LIGHTING_REQUEST, 0, 1);
    EXPECT_EQ(window_->GetLightingEnabled(), 0);
    // wParam 1 with lParam 1 turns lighting control on and tells the pages.
    Send(WM_LIGHTING_REQUEST, 1, 1);
    EXPECT_EQ(window_->GetLightingEnabled(), 1);
    EXPECT_EQ(status->GetText(), L"控制灯光");
    EXPECT_EQ(page->IsLightingEnabled(), 1);
    window_->Keyboards().clear();
    // Reloading English re-reads the status text, so the label follows a language change without
    // another request.
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"lan_en.xml"));
    EXPECT_EQ(status->GetText(), L"Lighting controlled");
}

// The expectations match the mouse page seeing the window as active when either the activation
// flag (A) or the hover flag (B) is set. For example, inactive and hovered gives 1, and active
// with the mouse gone still gives 1.
TEST_F(MainWndMessages, ActivationAndMouseTrackTheWindowActiveFlags) {
    auto page = std::make_unique<CCorvaneUSBDevice>();
    window_->Mice().push_back(page.get());
    Send(win::WM_ACTIVATE, win::WA_INACTIVE);
    EXPECT_EQ(window_->GetWindowActiveA(), 0);
    EXPECT_EQ(page->IsWindowActive(), 0);
    Send(win::WM_MOUSEHOVER);
    EXPECT_EQ(window_->GetWindowActiveB(), 1);
    EXPECT_EQ(page->IsWindowActive(), 1);
    Send(win::WM_MOUSELEAVE);
    EXPECT_EQ(page->IsWindowActive(), 0);
    Send(win::WM_ACTIVATE, win::WA_ACTIVE);
    EXPECT_EQ(page->IsWindowActive(), 1);
    // While active, the mouse leaving changes nothing.
    Send(win::WM_MOUSELEAVE);
    EXPECT_EQ(page->IsWindowActive(), 1);
    window_->Mice().clear();
}

TEST_F(MainWndMessages, TheFloatingWindowsFollowMovesUnlessTheEditorStaysHidden) {
    EXPECT_EQ(CallsFor(win::WM_MOVE), Calls{"PlaceFloatingWindows()"});
    // With isFirst at 1, a move places no floating windows.
    isFirst = 1;
    EXPECT_EQ(CallsFor(win::WM_MOVE), Calls{});
}

// Each copied-data code takes its block only at its exact record size: 2000 bytes for the spectrum
// and 24 for the external feed. One byte more or less, or any other code, reaches nothing.
TEST_F(MainWndMessages, CopiedDataOfExactlyTheRecordSizeIsTaken) {
    const struct {
        std::uintptr_t code;
        size_t size;
        bool taken;
    } cases[] = {
        {COPYDATA_SPECTRUM, 0, false},       {COPYDATA_SPECTRUM, 1999, false},      {COPYDATA_SPECTRUM, 2000, true},
        {COPYDATA_SPECTRUM, 2001, false},    {COPYDATA_EXTERNAL_FEED, 23, false},   {COPYDATA_EXTERNAL_FEED, 24, true},
        {COPYDATA_EXTERNAL_FEED, 25, false}, {COPYDATA_EXTERNAL_FEED, 2000, false}, {3, 2000, false},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes(c.size);
        // Each byte depends on its index and on the size, so the memcmp below catches a copy from
        // the wrong offset or one left over from an earlier row.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + c.size);
        win::COPYDATASTRUCT data;
        data.dwData = c.code;
        data.cbData = static_cast<win::DWORD>(c.size);
        // A zero-size block is sent with a null data pointer, as a real sender might send it.
        data.lpData = bytes.empty() ? nullptr : bytes.data();
        const Calls calls = CallsFor(win::WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        Calls expected;
        if (c.taken) expected.push_back(c.code == COPYDATA_SPECTRUM ? "OnSpectrumFrame()" : "OnExternalFeed()");
        EXPECT_EQ(calls, expected) << c.code << " " << c.size;
        // A taken block must be copied byte for byte into the window's own buffer.
        if (c.taken && c.code == COPYDATA_SPECTRUM) {
            EXPECT_EQ(std::memcmp(window_->GetSpectrumFrame().data(), bytes.data(), bytes.size()), 0);
        }
        if (c.taken && c.code == COPYDATA_EXTERNAL_FEED) {
            EXPECT_EQ(std::memcmp(window_->GetExternalFeed().data(), bytes.data(), bytes.size()), 0);
        }
    }
}

TEST_F(MainWndMessages, WhileSuspendedOnlyBindingAndLossAreHandled) {
    auto source = std::make_unique<win::ManualPowerSource>();
    win::ManualPowerSource* power = source.get();
    // A manual power source lets the test drive suspend and resume instead of waiting for the
    // system to do so.
    ASSERT_TRUE(win::StartPowerNotifications(std::move(source)));
    auto page = std::make_unique<CCorvaneUSBDevice>();
    window_->Mice().push_back(page.get());

    power->Suspend();
    // The power change reaches the window as a message, so the queue is pumped until the awake
    // flag flips.
    ASSERT_TRUE(PumpUntil([] { return SystemAwakeFlag == 0; }));
    EXPECT_EQ(page->IsLightingEnabled(), 0);
    EXPECT_EQ(CallsFor(WM_OPEN_SETTINGS), Calls{});
    EXPECT_EQ(CallsFor(WM_DEVICE_ONLINE, 1, 1), Calls{});
    EXPECT_EQ(CallsFor(HookMessageId(kHookKeySingleKey), 1, 2), Calls{});
    EXPECT_EQ(CallsFor(win::WM_TIMER, TIMER_MAIN_TRAY_MENU), Calls{});
    // The table query is still answered while suspended.
    EXPECT_EQ(CallsFor(WM_VEXMAR_QUERY), Calls{"SendVexmarTable()"});
    // The scan thread has claimed or freed the slot already: both are handled.
    EXPECT_EQ(CallsFor(WM_DEVICE_BOUND, 5), Calls{"OnDeviceSlotAttached(5)"});
    EXPECT_EQ(CallsFor(WM_DEVICE_LOST, 5), Calls{"OnDeviceSlotDetached(5)"});

    // Resuming turns the page's lighting back on and lets settings open again.
    power->Resume();
    ASSERT_TRUE(PumpUntil([] { return SystemAwakeFlag == 1; }));
    EXPECT_EQ(page->IsLightingEnabled(), 1);
    EXPECT_EQ(CallsFor(WM_OPEN_SETTINGS), Calls{"ShowSettingsWindow(1)"});
    window_->Mice().clear();
}

TEST_F(MainWndMessages, SettingsAskedForFromOutsideWhileHeldBringTheHolderForward) {
    // A file dialog holds the hidden window: Settings would open beside it,
    // so the window is shown under its holder instead.
    window_->ShowWindow(false, false);
    // The hold stands in for a dialog that owns the hidden window. While it is held, asking for
    // Settings only shows the window.
    window_->AddInputHold();
    CallsFor(WM_OPEN_SETTINGS);
    EXPECT_EQ(window_->Count("ShowSettingsWindow(1)"), 0);
    EXPECT_TRUE(window_->IsVisible());
    window_->ReleaseInputHold();
    EXPECT_EQ(CallsFor(WM_OPEN_SETTINGS), Calls{"ShowSettingsWindow(1)"});
}

// Runs game events against a device page whose light mode starts at 5, set as the window's current
// device.
class GameEvents : public MainWndMessages {
protected:
    void SetUp() override {
        MainWndMessages::SetUp();
        page_ = std::make_unique<CCorvaneUSBDevice>();
        LightSetting setting;
        setting.mode = 5;
        page_->SetLightSetting(setting);
        window_->currentDevice = page_.get();
    }
    // The kind goes in wParam and the mode in lParam of the game-start hook message. The call list
    // is cleared first, so it shows only this event's calls.
    void Game(int kind, int mode) {
        window_->Clear();
        Send(HookMessageId(kGameStart), static_cast<WPARAM>(kind), mode);
    }
    // Sends WM_TIMER directly without arming the timer, so the restore path runs at once.
    void Restore() { Send(win::WM_TIMER, TIMER_MAIN_GAME_RESTORE); }
    LightSetting Setting() const { return page_->CurrentLightSetting(); }

    std::unique_ptr<CCorvaneUSBDevice> page_;
};

// Kind 0 leaves lighting sync, shows mode 7, and keeps the earlier mode 5 as previousMode for the
// restore to bring back.
TEST_F(GameEvents, KindZeroStoresTheModeAndTheRestoreGoesBack) {
    Game(0, 7);
    EXPECT_EQ(window_->calls, (Calls{"LeaveLightingSync()", "ShowLightMode(7)"}));
    EXPECT_EQ(Setting().mode, 7);
    EXPECT_EQ(Setting().previousMode, 5);
    EXPECT_TRUE(TimerArmed(TIMER_MAIN_GAME_RESTORE));
    window_->Clear();
    Restore();
    EXPECT_EQ(window_->calls, (Calls{"LeaveLightingSync()", "ShowLightMode(5)"}));
    EXPECT_EQ(Setting().mode, 5);
}

// The second kind-0 event stores the mode the first one set (7), so the restore lands on 7, not 5.
TEST_F(GameEvents, TwoKindZeroEventsRestoreTheFirstEventsMode) {
    Game(0, 7);
    Game(0, 9);
    EXPECT_EQ(Setting().previousMode, 7);
    Restore();
    EXPECT_EQ(Setting().mode, 7);
}

// A starting mode of 25 is expected to be stored as previous mode 1.
TEST_F(GameEvents, AModeOutsideTheEffectsIsStoredAsOne) {
    LightSetting setting;
    setting.mode = 25;
    page_->SetLightSetting(setting);
    Game(0, 3);
    EXPECT_EQ(Setting().previousMode, 1);
}

// 0x108 is expected to land as mode 8. Neither kind fills previousMode, so it stays 0.
TEST_F(GameEvents, KindsOneAndTwoSetTheModeWithoutStoringIt) {
    Game(1, 0x108);
    EXPECT_EQ(Setting().mode, 8);
    EXPECT_EQ(Setting().previousMode, 0);
    Game(2, 4);
    EXPECT_EQ(Setting().mode, 4);
}

// Kind 3 makes no calls and leaves mode 7, but it re-arms the timer, and the restore still brings
// back the 5 stored by kind 0.
TEST_F(GameEvents, KindThreeChangesNothingAtOnceAndTheRestoreStillApplies) {
    Game(0, 7);
    Game(3, 11);
    EXPECT_EQ(window_->calls, Calls{});
    EXPECT_EQ(Setting().mode, 7);
    EXPECT_TRUE(TimerArmed(TIMER_MAIN_GAME_RESTORE));
    Restore();
    EXPECT_EQ(Setting().mode, 5);
}

// With nothing stored, the restore makes no calls and mode 5 stays.
TEST_F(GameEvents, WithoutAStoredModeTheRestoreLeavesTheLightingAlone) {
    Game(3, 11);
    window_->Clear();
    Restore();
    EXPECT_EQ(window_->calls, Calls{});
    EXPECT_EQ(Setting().mode, 5);
}

// With no current device the event makes no calls but still arms the timer, and the restore leaves
// the page's mode at 5.
TEST_F(GameEvents, WithoutACurrentDeviceOnlyTheTimerIsArmed) {
    window_->currentDevice = nullptr;
    Game(0, 7);
    EXPECT_EQ(window_->calls, Calls{});
    EXPECT_TRUE(TimerArmed(TIMER_MAIN_GAME_RESTORE));
    Restore();
    EXPECT_EQ(Setting().mode, 5);
}

}  // namespace
}  // namespace mainwndtest
