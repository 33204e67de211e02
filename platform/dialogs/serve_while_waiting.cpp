#include "platform/dialogs/serve_while_waiting.h"

#include <poll.h>

#include <cerrno>

#include "platform/os/message_queue.h"
#include "platform/os/messages.h"

namespace tavrik::dialogs {

namespace {

bool ReadableNow(int fd) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

}  // namespace

bool ServeMessagesUntilReadable(int fd) { return ServeMessagesUntilReadableOr(fd, -1); }

bool ServeMessagesUntilReadableOr(int fd, int give_up) {
    for (;;) {
        // Looked at before anything is served: what gives the dialog up is
        // then left to the loop the dialog's caller returns to.
        if (ReadableNow(give_up)) return false;
        // Everything that is there now: posted and sent messages, due timers
        // and the display's events (served inside PeekMessageW).
        win::MSG msg{};
        while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            if (msg.message == win::WM_QUIT) {
                // The program ends (its window may be gone already): no one
                // is left for the answer, and the program does not wait for
                // the user to close the dialog. The quit is the program's:
                // it goes back to its loop.
                win::PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            win::TranslateMessage(&msg);
            win::DispatchMessageW(&msg);
        }
        // Then sleep until the dialog answers, the queue stirs or the wait is
        // given up; the short bound keeps timers and display events going,
        // which have no descriptor of their own here.
        pollfd p[3] = {{fd, POLLIN, 0}, {win::GetQueueDescriptor(), POLLIN, 0}, {give_up, POLLIN, 0}};
        const int n = poll(p, 3, 10);
        if (n < 0 && errno != EINTR) return true;  // let the read find what is wrong
        if (n > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
    }
}

}  // namespace tavrik::dialogs
