#pragma once

// The mouse hook of the input-trap library: reports the user's mouse button
// events anywhere on the desktop to one window, as registered messages.
//
// InstallHook(window, mode) starts reporting to `window` with the registered
// message of the mode (HookMode below); key capture and any other mode report
// nothing. Each event is sent on
// the window's thread with wParam the Windows mouse message (0x201..0x20E) and
// lParam the address of a MouseHookRecord valid while the message is handled.
// The mouse is never grabbed: the click still reaches its application.
//
// Call both on the thread that owns `window`. InstallHook returns 1, or 0
// when the desktop cannot report mouse events (no X display, no RECORD
// extension) or the window is not the calling thread's. UnInstallHook stops
// the reports to `window` (events not yet delivered are dropped) and returns 1,
// or 0 when nothing was installed for it.

#include <cstdint>

#include "platform/files/win_types.h"

namespace tavrik::hooks {

// What the hooks report, and so where a recorded step goes: the modes of
// InstallHook, which the program's keyboard hook shares (pages/device_hook.h).
// The numbers are the library's and keep their values.
enum HookMode : int {
    kKeyCapture = 1,      // one key for the key edit; no mouse event
    kRecordAtEnd = 4,     // after the last step: "WM_HOOK_KEY_MSMACRO_MSG"
    kRecordBefore = 8,    // before the chosen step: "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"
    kRecordAfter = 16,    // after it: "WM_HOOK_KEY_MSMACROLATER_MSG"
    kRecordReplace = 32,  // in its place: "WM_HOOK_KEY_MSMACROSINGLE_MSG"
};

}  // namespace tavrik::hooks

struct MouseHookRecord {
    std::int32_t x = 0;  // the pointer on the screen (root coordinates)
    std::int32_t y = 0;
    std::uint32_t window = 0;     // not reported: 0
    std::uint32_t hitTest = 0;    // not reported: 0
    std::uint32_t extraInfo = 0;  // not reported: 0
    // High word: 1 back (XBUTTON1), 2 forward (XBUTTON2) for 0x20B/0x20C; the
    // signed wheel distance (+/-120 per notch) for 0x20A/0x20E.
    std::uint32_t mouseData = 0;
    // When the button was pressed or released (GetTickCount's clock), however
    // late the report is handled.
    std::uint32_t time = 0;
};

int InstallHook(win::HWND window, int mode);
int UnInstallHook(win::HWND window);

static_assert(sizeof(MouseHookRecord) == 28, "x, y, three unread words, mouse data, time");
