#pragma once

// The program's global input hooks: the low-level keyboard hook and the mouse
// hook of the input-trap library, both reporting to one window (the main
// window) as the registered hook messages of the mode. The hook state is
// process-wide; the main window owns the one object. UI thread only.

#include "platform/hooks/hook_api.h"
#include "platform/hooks/key_trap.h"

class CDeviceHook {
public:
    // What the hooks report, and so where recorded steps go: the input-trap
    // library's modes (platform/hooks/key_trap.h). The keyboard hook reports
    // key capture with "WM_HOOK_KEY_SINGLEKEY_MSG" and the recording modes
    // with "WM_HOOK_KEY_KBMACRO_MSG", "..._KBMACROPREVIOUS_MSG",
    // "..._KBMACROLATER_MSG" and "..._KBMACROSINGLE_MSG".
    using Mode = tavrik::hooks::HookMode;
    using enum tavrik::hooks::HookMode;

    CDeviceHook() = default;
    virtual ~CDeviceHook();
    CDeviceHook(const CDeviceHook&) = delete;
    CDeviceHook& operator=(const CDeviceHook&) = delete;

    // Replaces the hooks. 1, or 0 when the keyboard hook cannot be installed
    // (nothing is installed then and mode and target stay as they were).
    int SetHook(int mode, win::HWND target, bool keyboardHook, bool libraryHook);
    // Removes both hooks; the result of removing the keyboard hook.
    int RemoveHook();
    // Sends the mode's message for each key and keeps every key but the
    // three lock keys from the applications; other hook codes pass on.
    static win::LRESULT KeyboardProc(int code, win::WPARAM wParam, win::LPARAM lParam);

    static bool IsKeyboardHookInstalled();
    static bool IsLibraryHookInstalled();
    static int GetMode();
    // Whether hooks of a recording mode (kRecord...) are installed.
    static bool IsRecording();
    static win::HWND GetTarget();
};
