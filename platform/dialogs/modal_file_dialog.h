#pragma once

// A file dialog shown as a modal dialog of one of the program's windows.

#include "platform/dialogs/file_dialog.h"
#include "platform/files/win_types.h"

namespace tavrik::dialogs {

// Shows the dialog (ShowFileDialog) as the platform's modal windows are
// shown for their owner: every window of the calling thread is held
// (CWindowWnd::AddInputHold) until it ends, so that input to them is refused
// (a click brings the dialog forward) rather than kept and acted on once it
// closes, and no modal window opened and closed meanwhile frees them
// earlier; the dialog program is given the owner's window, and the windows
// it shows are made the owner's dialogs, which a window manager keeps above
// it. The windows paint and their timers run meanwhile as far as the
// service's wait serves the messages (ServeMessagesUnlessTerminated), which
// gives the dialog up when the program is to end. The owner is activated
// again after a dialog program ran (it took the focus). A null owner (or one
// that is not a window of this thread) gives the dialog none.
FileDialogResult ShowModalFileDialog(win::HWND owner, FileDialogRequest request);

}  // namespace tavrik::dialogs
