/*
 * Keeps, for each display, a count of open traps and the first error code seen while any trap is
 * open, in one map guarded by one mutex. The single process-wide Xlib handler writes into that
 * map. Traps sync the connection when they open, when asked and when they close, so each error
 * lands in the right scope. Nested traps on one display share one record: only the outermost
 * clears the code, and only the last to close erases the entry.
 */
#include "platform/x11/x_error_trap.h"

#include <map>
#include <mutex>

namespace tavrik::x11 {
namespace {

struct TrapState {
    int depth = 0;
    int first_error = 0;
};

std::mutex& TrapMutex() {
    static std::mutex m;
    return m;
}

std::map<Display*, TrapState>& Traps() {
    static std::map<Display*, TrapState> traps;
    return traps;
}

int OnXError(Display* display, XErrorEvent* event) {
    std::lock_guard lock(TrapMutex());
    auto it = Traps().find(display);
    if (it != Traps().end() && it->second.depth > 0 && it->second.first_error == 0)
        it->second.first_error = event->error_code ? event->error_code : -1;
    // Returning 0 tells Xlib to carry on, which also drops errors that arrive with no trap open
    // for that display.
    return 0;
}

}  // namespace

void InstallXErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(OnXError); });
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    InstallXErrorHandler();
    // Waiting for the server before depth rises makes errors from earlier requests reach the
    // handler first, so this trap does not count them.
    XSync(display_, False);
    std::lock_guard lock(TrapMutex());
    TrapState& state = Traps()[display_];
    if (state.depth++ == 0) state.first_error = 0;
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    std::lock_guard lock(TrapMutex());
    auto it = Traps().find(display_);
    // An inner trap closing only lowers the depth and leaves the outer trap's record and first
    // error in place.
    if (it != Traps().end() && --it->second.depth <= 0) Traps().erase(it);
}

bool XErrorTrap::Failed() { return ErrorCode() != 0; }

int XErrorTrap::ErrorCode() {
    XSync(display_, False);
    std::lock_guard lock(TrapMutex());
    auto it = Traps().find(display_);
    return it == Traps().end() ? 0 : it->second.first_error;
}

}  // namespace tavrik::x11
