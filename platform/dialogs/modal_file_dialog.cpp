#include "platform/dialogs/modal_file_dialog.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/ui/win_window_api.h"
#include "platform/ui/window.h"

namespace tavrik::dialogs {

namespace {

// The window of this thread that `hwnd` is, or null (gone, or none of ours).
DuiLib::CWindowWnd* UiWindow(win::HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    const std::vector<win::HWND> ours = DuiLib::CWindowWnd::ThreadWindows();
    if (std::find(ours.begin(), ours.end(), hwnd) == ours.end()) return nullptr;
    return DuiLib::CWindowWnd::FromHandle(hwnd);
}

DuiLib::IBackendWindow* BackendOf(win::HWND hwnd) {
    DuiLib::CWindowWnd* window = UiWindow(hwnd);
    return window ? window->GetBackendWindow() : nullptr;
}

}  // namespace

FileDialogResult ShowModalFileDialog(win::HWND owner, FileDialogRequest request) {
    // The same hold as a modal window's owner gets, on every window: a
    // dialog of another program leaves no window of ours that it would not
    // block. Counted, so that nothing opened and closed meanwhile (a modal
    // window of ours) lifts it before the dialog ends.
    std::vector<DuiLib::CInputHold> holds;
    for (win::HWND h : DuiLib::CWindowWnd::ThreadWindows()) holds.emplace_back(DuiLib::CWindowWnd::FromHandle(h));
    win::OutputDebugStringA("file dialog: up, the windows refuse input\n");
    if (DuiLib::IBackendWindow* backend = BackendOf(owner)) request.owner_window = backend->NativeId();
    // The owner is looked up again each time: it may go while the dialog is
    // up, when the messages are served.
    // Shared: a provider may keep the request (a test's records it).
    const auto ran = std::make_shared<bool>(false);
    request.on_started = [owner, ran, told = std::move(request.on_started)](int pid) {
        *ran = true;
        if (DuiLib::IBackendWindow* backend = BackendOf(owner)) backend->AdoptProcessWindows(pid);
        if (told) told(pid);
    };
    FileDialogResult result = ShowFileDialog(request);
    if (DuiLib::IBackendWindow* backend = BackendOf(owner)) backend->AdoptProcessWindows(0);
    holds.clear();
    // The focus the dialog program took comes back to the owner.
    if (DuiLib::CWindowWnd* window = UiWindow(owner); *ran && window != nullptr && window->IsVisible())
        window->Activate();
    win::OutputDebugStringA("file dialog: closed, the windows take input again\n");
    return result;
}

}  // namespace tavrik::dialogs
