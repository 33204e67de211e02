/*
 * Waits for the dialog's output while also watching the pending-termination descriptor, giving the
 * dialog up when a termination signal is pending.
 */
#include "platform/dialogs/give_up_on_termination.h"

#include <poll.h>

#include <cerrno>

#include "platform/dialogs/serve_while_waiting.h"
#include "platform/os/termination_signals.h"

namespace tavrik::dialogs {

bool WaitReadableUnlessTerminated(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {win::PendingTerminationDescriptor(), POLLIN, 0}};
    for (;;) {
        const int n = poll(p, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true;  // let the read find what is wrong
        // Termination is checked first, so when both descriptors are ready the dialog is given up.
        if (p[1].revents & POLLIN) return false;
        if (p[0].revents) return true;
    }
}

bool ServeMessagesUnlessTerminated(int fd) {
    // The hold lasts for the whole served wait.
    const win::TerminationHold hold;
    return ServeMessagesUntilReadableOr(fd, win::PendingTerminationDescriptor());
}

}  // namespace tavrik::dialogs
