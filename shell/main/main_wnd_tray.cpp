// The tray icon's clicks, the tray menu and the macro action menu, and what
// their items do.

#include <chrono>
#include <memory>
#include <thread>

#include "link/device/corvane_usb_device.h"
#include "link/debug_log.h"
#include "platform/os/messages.h"
#include "platform/os/window.h"
#include "platform/ui/win_window_api.h"
#include "pages/macro_control_ui.h"
#include "shell/main/main_wnd.h"
#include "shell/main/tray_menu_position.h"
#include "shell/controls/message_boxes.h"
#include "shell/controls/process_state.h"

using namespace DuiLib;

namespace {

constexpr const wchar_t* kTrayMenuSkin = L"menu.xml";
constexpr const wchar_t* kMacroActionMenuSkin = L"XML\\Menus\\macro_action_menu.xml";

// The mouse buttons the macro action menu inserts, by item-name stem.
struct ButtonItem {
    const wchar_t* stem;
    // kButtonItems' rows are read by field, not by position. A new button therefore also needs a
    // case in InsertMouseButtonAction, which inserts nothing for numbers outside 0 to 4.
    int button;  // as CMainWnd::InsertMouseButtonAction takes it
};
constexpr ButtonItem kButtonItems[] = {
    {L"left", 0}, {L"middle", 1}, {L"right", 2}, {L"forward", 3}, {L"back", 4},
};

}  // namespace

void CMainWnd::OnTrayNotify(UINT mouseMessage) {
    // A transfer is running: the window stays as it is until it ends.
    if (GetProgressWindowHwnd() != nullptr) return;
    switch (mouseMessage) {
        // A left press hides the visible keyboard's screen editor and sets isFirst. The release
        // that follows shows or hides the window.
        case win::WM_LBUTTONDOWN:
            HideScreenEditor();
            isFirst = 1;
            WriteLog("uIconMsg == WM_LBUTTONDOWN>isFirst = true;");
            break;
        case win::WM_LBUTTONUP: {
            // The count is used as a bool: the no-device placeholder is shown only when no device
            // is counted.
            const bool anyShown = CountShownDevices(nullptr, nullptr);
            if (CControlUI* noDevice = m_pm.FindControl(L"No_device_Link")) noDevice->SetVisible(!anyShown);
            // A minimised window counts as not visible, so a tray click restores it rather than
            // hiding it.
            const bool visible = IsVisible() && !IsIconic();
            // Child windows are closed whichever way the window is toggled.
            CloseChildWindows();
            if (visible) {
                ShowWindow(false, false);
                // Each mouse and keyboard page is flagged hidden. The show branch clears the flag
                // again.
                for (CCorvaneUSBDevice* page : CopyDeviceLists({&m_mice, &m_keyboards}))
                    if (page != nullptr) page->SetWindowHidden(1);
            } else {
                // A hidden window is fitted and drawn before it appears (it
                // comes onto the screen once, as it now is); a minimised one
                // is fitted once restored.
                const bool hidden = !IsVisible();
                if (hidden) FitToScreen();
                ShowWindow(true, true);
                if (!hidden) FitToScreen();
                PlaceFloatingWindows();
                // The restore command after showing brings a minimised window back to its normal
                // size.
                SendMessage(win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
                // Making the window topmost and then, 10 ms later, not topmost lifts it above
                // other windows without leaving it pinned on top.
                win::SetWindowPos(GetHWND(), win::HWND_TOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                win::SetWindowPos(GetHWND(), win::HWND_NOTOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
                // The whole client area is invalidated, and both the root and the paint manager
                // are marked for update, so the window is redrawn and laid out as it reappears.
                win::InvalidateRect(GetHWND(), nullptr, TRUE);
                for (CCorvaneUSBDevice* page : CopyDeviceLists({&m_mice, &m_keyboards}))
                    if (page != nullptr) page->SetWindowHidden(0);
                if (CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
                m_pm.NeedUpdate();
            }
            break;
        }
        case win::WM_RBUTTONUP:
            // A right release only arms the tray-menu timer for 10 ms. The menu is not opened
            // within this call.
            win::SetTimer(GetHWND(), TIMER_MAIN_TRAY_MENU, 10, nullptr);
            break;
        default:
            break;
    }
}

void CMainWnd::ShowTrayMenu() {
    // Only one tray menu object is kept: the previous one is deleted before a new one is made.
    delete m_pTrayMenu;
    m_pTrayMenu = new CMenuWnd();
    POINT anchor{0, 0};
    win::GetCursorPos(&anchor);
    DWORD alignment = eMenuAlignment_Left | eMenuAlignment_Top;
    // The anchor starts at the cursor with left-top alignment. Both are then adjusted against the
    // taskbar's rectangle.
    GetTrayMenuPosition(anchor, alignment);
    m_pTrayMenu->Init(nullptr, kTrayMenuSkin, anchor, &m_pm, nullptr, alignment);
}

void CMainWnd::GetTrayMenuPosition(POINT& point, DWORD& alignment) {
    // The desktop's taskbar, when it has one of that class; without one the
    // rectangle stays empty and the menu opens at the cursor.
    RECT bar{0, 0, 0, 0};
    if (HWND taskbar = win::FindWindowW(L"Shell_TrayWnd", L"")) win::GetWindowRect(taskbar, &bar);
    PlaceTrayMenuBesideTaskbar(bar, point, alignment);
}

void CMainWnd::ShowMacroActionMenu(TNotifyUI& msg) {
    // Only the control named macro_action, compared without case, opens this menu.
    if (msg.pSender == nullptr || msg.pSender->GetName().CompareNoCase(L"macro_action") != 0) return;
    delete m_pMacroActionMenu;
    m_pMacroActionMenu = new CMenuWnd();
    POINT anchor{0, 0};
    win::GetCursorPos(&anchor);
    m_pMacroActionMenu->Init(nullptr, kMacroActionMenuSkin, anchor, &m_pm, nullptr,
                             eMenuAlignment_Left | eMenuAlignment_Top);
}

void CMainWnd::OnMenuCommandMessage(WPARAM wParam) {
    // A zero parameter carries no record and is ignored.
    if (wParam == 0) return;
    // The record is the menu's: copy the name, then free it.
    auto* command = reinterpret_cast<MenuCmd*>(wParam);
    const CDuiString name = command->szName;
    CPaintManagerUI::DeletePtr(command);
    // exit is handled here rather than in OnMenuCommand, so it works whichever menu sent it.
    if (name == L"exit") {
        ExitProgram();
        return;
    }
    OnMenuCommand(name);
}

void CMainWnd::ExitProgram() {
    // Does nothing once the window handle is gone, so a repeated exit request is ignored.
    if (GetHWND() == nullptr || !win::IsWindow(GetHWND())) return;
    CloseChildWindows();
    // The screen editors belong to the keyboard pages: each closes
    // through its page before the window goes.
    CloseAllScreenEditors();
    Close(0);
}

// Gives 2 only for device types 1 and 2 whose macro page has fixed delay checked. A null page, any
// other type, or an unchecked box gives 1.
int CMainWnd::ConfiguredMacroDelayMode(CCorvaneUSBDevice* page) {
    if (page == nullptr) return 1;
    const int kind = page->GetDeviceType();
    if (kind != 1 && kind != 2) return 1;
    return IsMacroFixedDelayChecked(page) ? 2 : 1;
}

// Names are matched without case, in order: recording items, then mouse-button items, then the
// remaining names. The first match returns.
void CMainWnd::OnMenuCommand(const CDuiString& itemName) {
    struct RecordItem {
        const wchar_t* name;
        int delayMode;                // 0: the macro page's configured mode
        CDeviceHook::Mode insertion;  // where the recorded steps go
    };
    static constexpr RecordItem kRecordItems[] = {
        {L"redio_previous_record_time", 0, CDeviceHook::kRecordBefore},
        {L"redio_previous_constant_time", 2, CDeviceHook::kRecordBefore},
        {L"redio_previous_ignore_time", 3, CDeviceHook::kRecordBefore},
        {L"redio_later_record_time", 0, CDeviceHook::kRecordAfter},
        {L"redio_later_constant_time", 2, CDeviceHook::kRecordAfter},
        {L"redio_later_ignore_time", 3, CDeviceHook::kRecordAfter},
    };
    for (const RecordItem& item : kRecordItems) {
        if (itemName.CompareNoCase(item.name) != 0) continue;
        CCorvaneUSBDevice* page = GetCurrentDevice();
        if (page == nullptr) return;
        // A row's mode 0 means the page's configured mode. For example, redio_later_record_time on
        // a page with fixed delay checked records with mode 2 and kRecordAfter, while
        // redio_later_ignore_time always uses mode 3.
        StartMacroRecording(item.delayMode != 0 ? item.delayMode : ConfiguredMacroDelayMode(page), item.insertion);
        return;
    }
    for (const ButtonItem& button : kButtonItems) {
        const CDuiString stem = button.stem;
        // For the stem left, the names tried are left_down, left_up and left_click. A click
        // inserts the down action and then the up action, and every match saves the macro.
        const bool down = itemName.CompareNoCase(stem + L"_down") == 0;
        const bool up = itemName.CompareNoCase(stem + L"_up") == 0;
        const bool click = itemName.CompareNoCase(stem + L"_click") == 0;
        if (!down && !up && !click) continue;
        if (down || click) InsertMouseButtonAction(button.button, true);
        if (up || click) InsertMouseButtonAction(button.button, false);
        SaveMacro();
        return;
    }
    if (itemName.CompareNoCase(L"about_menu") == 0) {
        ShowAskedWindow(AskedWindow::About);
    } else if (itemName.CompareNoCase(L"setwnd_menu") == 0) {
        ShowAskedWindow(AskedWindow::Settings);
    } else if (itemName.CompareNoCase(L"macro_action_edit") == 0) {
        // Editing records again with mode 3 and replaces the existing steps, but only when there
        // is a current device.
        if (GetCurrentDevice() != nullptr) StartMacroRecording(3, CDeviceHook::kRecordReplace);
    }
}

void CMainWnd::InsertMouseButtonAction(int button, bool down) {
    switch (button) {
        case 0:
            down ? InsertLeftDownAction() : InsertLeftUpAction();
            break;
        case 1:
            down ? InsertMiddleDownAction() : InsertMiddleUpAction();
            break;
        case 2:
            down ? InsertRightDownAction() : InsertRightUpAction();
            break;
        case 3:
            down ? InsertForwardDownAction() : InsertForwardUpAction();
            break;
        case 4:
            down ? InsertBackDownAction() : InsertBackUpAction();
            break;
        default:
            break;
    }
}

bool CMainWnd::IsMacroFixedDelayChecked(CCorvaneUSBDevice* page) {
    // A page with no macro page counts as unchecked.
    CMacroControlUI* macros = MacroPageOf(page);
    return macros != nullptr && macros->IsFixedDelayChecked();
}
