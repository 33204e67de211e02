// The tray icon's clicks and the menus' items on the main window, and where
// the tray menu opens beside a taskbar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/device/corvane_usb_device.h"
#include "pages/device_hook.h"
#include "platform/os/messages.h"
#include "platform/files/utf8.h"
#include "platform/ui/menu.h"
#include "shell/main/tray_menu_position.h"
#include "shell/controls/message_boxes.h"
#include "shell/controls/msg_progress_wnd.h"
#include "tests/shell/main_wnd_fixture.h"

namespace mainwndtest {
namespace {

// Each case starts from the cursor point {700, 500} with left|top alignment, so a row shows only
// what the bar changed. A bar on a screen edge moves the anchor past its inner edge and turns the
// alignment away from it: the top bar ending at 40 gives y 41, the left bar ending at 48 gives x
// 49, the right bar starting at 1232 gives x 1231, and the bottom bar starting at 984 gives y 964.
// The square bar at the origin and the floating bar leave the cursor and alignment as they were.
TEST(TrayMenuPosition, OpensBesideTheTaskbarOrAtTheCursor) {
    // Alignments are flags, and a case's expected alignment is two of them joined with bitwise OR.
    constexpr DWORD L = eMenuAlignment_Left, T = eMenuAlignment_Top, R = eMenuAlignment_Right,
                    B = eMenuAlignment_Bottom;
    // The taskbar's name labels a failing row, bar is its rectangle, and anchor and alignment are
    // the values expected after the call.
    struct Case {
        const char* taskbar;
        RECT bar;
        POINT anchor;
        DWORD alignment;
    } cases[] = {
        {"none", {0, 0, 0, 0}, {700, 500}, L | T},
        {"top", {0, 0, 1280, 40}, {700, 41}, T | R},
        {"left", {0, 0, 48, 1024}, {49, 500}, L | B},
        {"bottom", {0, 984, 1280, 1024}, {700, 964}, R | B},
        {"right", {1232, 0, 1280, 1024}, {1231, 500}, R | B},
        {"square at the origin", {0, 0, 40, 40}, {700, 500}, L | T},
        {"floating", {100, 100, 300, 140}, {700, 500}, L | T},
    };
    for (const Case& c : cases) {
        POINT anchor{700, 500};
        DWORD alignment = L | T;
        // The anchor and the alignment are changed in place, which is why both are reset at the
        // top of each pass.
        PlaceTrayMenuBesideTaskbar(c.bar, anchor, alignment);
        EXPECT_EQ(anchor.x, c.anchor.x) << c.taskbar;
        EXPECT_EQ(anchor.y, c.anchor.y) << c.taskbar;
        EXPECT_EQ(alignment, c.alignment) << c.taskbar;
    }
}

// The main window with the macro page's operations recorded too.
class MenuRecorder : public RecordingMainWnd {
public:
    // Operations in the order they were called; each case compares the whole list, so an extra or
    // a missing step fails.
    std::vector<std::string> actions;
    // The fixed-delay query answers this value whatever device it is given.
    bool fixedDelay = false;
    void StartMacroRecording(int delayMode, int hookMode) override {
        actions.push_back(Recording(delayMode, hookMode));
    }
    // Static so that the case table builds exactly the string the override records, e.g.
    // Recording(2, h) gives "record 2 " followed by h.
    static std::string Recording(int delayMode, int hookMode) {
        return "record " + std::to_string(delayMode) + " " + std::to_string(hookMode);
    }
    // A click item records a down and then an up for the same button, e.g. "button 3 down" and
    // "button 3 up", and the save follows.
    void InsertMouseButtonAction(int button, bool down) override {
        actions.push_back("button " + std::to_string(button) + (down ? " down" : " up"));
    }
    void SaveMacro() override { actions.push_back("save"); }
    void ShowAboutWindow() override { actions.push_back("about"); }
    void RaiseWindow(int) override { actions.push_back("raise"); }
    bool IsMacroFixedDelayChecked(CCorvaneUSBDevice*) override { return fixedDelay; }
};

// A fresh window per row takes one menu item through OnMenuCommand, and both its recorded
// operations and its calls must match the row exactly. With the keyboard, the fixed-delay answer
// turns the first row's mode 1 into mode 2, while the headset row keeps mode 1 with it set. The
// upper-case item name still reaches its operation, as its row expects, and with no device the
// ignore-time item does nothing.
TEST(TrayMenuItems, EachItemReachesItsOperation) {
    CCorvaneUSBDevice keyboard;
    keyboard.SetDeviceType(1, 0);
    CCorvaneUSBDevice headset;
    headset.SetDeviceType(7, 0);
    struct Case {
        const wchar_t* item;
        CCorvaneUSBDevice* device;
        bool fixedDelay;
        std::vector<std::string> actions;
        std::vector<std::string> calls;
        // False by default, so only the held rows need to name it.
        bool held = false;
    } cases[] = {
        {L"redio_previous_record_time", &keyboard, false, {MenuRecorder::Recording(1, CDeviceHook::kRecordBefore)}, {}},
        {L"redio_previous_record_time", &keyboard, true, {MenuRecorder::Recording(2, CDeviceHook::kRecordBefore)}, {}},
        {L"REDIO_LATER_RECORD_TIME", &headset, true, {MenuRecorder::Recording(1, CDeviceHook::kRecordAfter)}, {}},
        {L"redio_later_constant_time", &keyboard, false, {MenuRecorder::Recording(2, CDeviceHook::kRecordAfter)}, {}},
        {L"redio_previous_ignore_time", &keyboard, false, {MenuRecorder::Recording(3, CDeviceHook::kRecordBefore)}, {}},
        {L"redio_later_ignore_time", nullptr, false, {}, {}},
        {L"macro_action_edit", &keyboard, false, {MenuRecorder::Recording(3, CDeviceHook::kRecordReplace)}, {}},
        {L"left_click", &keyboard, false, {"button 0 down", "button 0 up", "save"}, {}},
        {L"middle_down", &keyboard, false, {"button 1 down", "save"}, {}},
        {L"right_up", &keyboard, false, {"button 2 up", "save"}, {}},
        {L"Forward_Click", &keyboard, false, {"button 3 down", "button 3 up", "save"}, {}},
        {L"back_down", &keyboard, false, {"button 4 down", "save"}, {}},
        {L"about_menu", nullptr, false, {"about"}, {}},
        {L"setwnd_menu", nullptr, false, {}, {"ShowSettingsWindow(1)"}},
        // The window held (a file dialog is up): what holds it comes forward
        // instead of a window of ours beside it.
        {L"about_menu", nullptr, false, {"raise"}, {}, true},
        {L"setwnd_menu", nullptr, false, {"raise"}, {}, true},
        // Only the exact "exit" ends the program, and not through here.
        {L"EXIT", &keyboard, false, {}, {}},
        {L"no_such_item", &keyboard, false, {}, {}},
    };
    for (const Case& c : cases) {
        MenuRecorder window;
        window.currentDevice = c.device;
        window.fixedDelay = c.fixedDelay;
        // With the input held, the about and settings items only raise what holds the window, as
        // the held rows expect.
        if (c.held) window.AddInputHold();
        window.OnMenuCommand(c.item);
        // The item name, in UTF-8, labels the failing row.
        EXPECT_EQ(window.actions, c.actions) << win::ToUtf8(c.item);
        EXPECT_EQ(window.calls, c.calls) << win::ToUtf8(c.item);
    }
}

class TrayClicks : public MainWndTest {
protected:
    void SetUp() override {
        MainWndTest::SetUp();
        OpenMainWindow();
        // What start-up does by itself comes first: the scan thread's raise
        // and the first-show fit (run now, its timer ends with it).
        ASSERT_TRUE(PumpUntil([&] { return window_->IsVisible(); }));
        Send(win::WM_TIMER, TIMER_MAIN_FIRST_SHOW);
        window_->ShowWindow(true, false);
        // The counts start at zero after start-up's own work, so the tests see only the tray's
        // effects.
        window_->Clear();
    }
    // Calls the main window's own handler, not an override of the recording window.
    void Tray(UINT mouseMessage) { window_->CMainWnd::OnTrayNotify(mouseMessage); }
};

TEST_F(TrayClicks, LeftClickTogglesTheWindowAndRightClickOpensTheMenu) {
    // The press alone hides the screen editor, and the release toggles the window.
    Tray(win::WM_LBUTTONDOWN);
    EXPECT_EQ(window_->Count("HideScreenEditor()"), 1);
    Tray(win::WM_LBUTTONUP);
    EXPECT_FALSE(window_->IsVisible());
    Tray(win::WM_LBUTTONDOWN);
    Tray(win::WM_LBUTTONUP);
    EXPECT_TRUE(window_->IsVisible());
    // At least once, since showing again may place the floating windows more than once.
    EXPECT_GE(window_->Count("PlaceFloatingWindows()"), 1);
    // "No_device_Link" tells whether a device entry is shown.
    EXPECT_TRUE(Find(L"No_device_Link")->IsVisible());

    // The right release only asks for the menu; the recorded call may come later, hence the pump.
    Tray(win::WM_RBUTTONUP);
    EXPECT_TRUE(PumpUntil([&] { return window_->Count("ShowTrayMenu()") == 1; }));
    // The real menu, from "menu.xml".
    window_->CMainWnd::ShowTrayMenu();
    ASSERT_EQ(CMenuWnd::OpenMenus().size(), 1u);
    CPaintManagerUI* menu = CMenuWnd::OpenMenus().front()->GetMenuPaintManager();
    for (const wchar_t* item : {L"setwnd_menu", L"about_menu", L"exit"})
        EXPECT_NE(menu->FindControl(item), nullptr) << win::ToUtf8(item);
    // A second menu replaces the first.
    window_->CMainWnd::ShowTrayMenu();
    // The pump lets the replaced menu close before the count.
    Pump();
    EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);
}

// Shown again from the tray, the window comes back where it was, fitted and
// drawn before it appears, and does not move once shown: the next click (the
// tray menu's right click, a control's) lands where the user aims.
TEST_F(MainWndTest, TheTrayShowsTheWindowAgainWhereItWasWithoutMovingIt) {
    auto* window = new PlacementRecordingMainWnd;
    OpenMainWindow(window);
    ASSERT_TRUE(PumpUntil([&] { return window_->IsVisible(); }));
    // Running the first-show fit now makes `before` the fitted rectangle, not the one before the
    // fit.
    Send(win::WM_TIMER, TIMER_MAIN_FIRST_SHOW);
    const RECT before = window_->GetWindowRect();
    for (UINT message : {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP}) window_->CMainWnd::OnTrayNotify(message);
    ASSERT_FALSE(window_->IsVisible());
    // The records are cleared so that only the second tray click's showing is counted.
    window->shownAt.clear();
    window->changesWhileShown = 0;
    for (UINT message : {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP}) window_->CMainWnd::OnTrayNotify(message);
    Pump();
    ASSERT_TRUE(window_->IsVisible());
    ASSERT_EQ(window->shownAt.size(), 1u);
    // The window comes back on the same edges it had before it was hidden.
    EXPECT_EQ(Edges(window->shownAt.front()), Edges(before));
    EXPECT_EQ(window->changesWhileShown, 0);
}

TEST_F(TrayClicks, ClicksAreIgnoredWhileAProgressWindowIsOpen) {
    auto* progress = new CMsgProgressWnd;
    ASSERT_NE(progress->Create(window_->GetHWND(), L"progress", UI_WS_POPUP, 0, 0, 0, 300, 160), nullptr);
    ASSERT_NE(GetProgressWindowHwnd(), nullptr);
    // None of the three messages acts: the window stays visible and nothing is called.
    for (UINT message : {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, win::WM_RBUTTONUP}) Tray(message);
    Pump();
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_TRUE(window_->calls.empty());
    win::DestroyWindow(progress->GetHWND());  // the window deletes itself
    Pump();
    EXPECT_EQ(GetProgressWindowHwnd(), nullptr);
    // With the progress window gone, a single release hides the window again.
    Tray(win::WM_LBUTTONUP);
    EXPECT_FALSE(window_->IsVisible());
}

}  // namespace
}  // namespace mainwndtest
