#pragma once

namespace tavrik::dialogs {

// A wait for the file dialogs (SetFileDialogWait) that keeps the calling
// thread's message queue served while the dialog program runs, as the
// platform's modal dialogs do: posted and sent messages, timers and display
// events go on.  True once the dialog answers; false (the dialog is given up)
// when a quit message comes first, which is posted again for the program's
// own loop: the program ends, and waits for no one to close its dialog.
bool ServeMessagesUntilReadable(int fd);

// The same wait, given up (false) as soon as the descriptor `give_up` polls
// readable (-1: never).  It is looked at before every round of serving, so
// nothing is served once it is readable; what made it so is left to the
// caller's own loop.
bool ServeMessagesUntilReadableOr(int fd, int give_up);

}  // namespace tavrik::dialogs
