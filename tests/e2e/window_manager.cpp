/*
 * Runs openbox as the test session's window manager and makes round trips to it and to the
 * program. The constructor opens its own display connection and makes an unmapped 1x1 helper
 * window that watches property changes. It then starts openbox with HOME and XDG_CONFIG_HOME set
 * to a fresh folder beside the log, and sets running_ only once openbox manages the screen.
 * PingProgram and PingWindowManager each send a request and wait for its answer on the helper, and
 * Settle runs the pair twice. The destructor stops openbox before closing the display.
 */
#include "tests/e2e/window_manager.h"

#include <X11/Xatom.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/x11/x_driver.h"

namespace tavrik::test {

namespace {

using namespace std::chrono_literals;

// When this path does not exist, the constructor returns before making the helper or starting
// openbox.
constexpr const char* kOpenbox = "/usr/bin/openbox";
// Bounds a wait for an answer of the program or of openbox (scaled).
constexpr std::chrono::milliseconds kAnswerBound = 30s;

// True only when the WM_S0 selection has an owner and the root's _NET_SUPPORTING_WM_CHECK holds
// exactly one window. These are the ICCCM and EWMH marks of a running window manager.
bool ManagesTheScreen(Display* d) {
    if (XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)) == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                          1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                       data != nullptr && count == 1;
    if (data) XFree(data);
    return named;
}

}  // namespace

TestWindowManager::TestWindowManager(const std::filesystem::path& log) {
    d_ = XOpenDisplay(nullptr);
    if (d_ == nullptr || !std::filesystem::exists(kOpenbox)) return;
    // Never mapped: openbox does not manage it, and answers for it all the same.
    helper_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d_, helper_, PropertyChangeMask);
    // A configuration folder without the user's files: openbox's defaults hold.
    const std::filesystem::path home = log.parent_path() / "openbox-home";
    std::filesystem::create_directories(home);
    process_ = std::make_unique<ChildProcess>(
        kOpenbox, std::vector<std::string>{"--sm-disable"},
        std::map<std::string, std::string>{{"HOME", home.string()}, {"XDG_CONFIG_HOME", home.string()}}, log.string());
    if (!process_->Started()) return;
    // The wait also ends if the openbox process has exited. Checking ManagesTheScreen once more
    // leaves running_ false after an exit or a timeout.
    running_ = PumpUntil([] {}, [&] { return ManagesTheScreen(d_) || process_->Wait(0ms) != -1; }, kAnswerBound) &&
               ManagesTheScreen(d_);
}

// The destructor stops openbox before closing its own display. Each step is guarded, since the
// constructor may have returned early.
TestWindowManager::~TestWindowManager() {
    if (process_) process_->Stop();
    if (d_ != nullptr) XCloseDisplay(d_);
}

Window TestWindowManager::Focused() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d_, &focus, &revert);
    return focus;
}

// Sends the program window a SelectionRequest for a test selection, with helper_ as requestor.
// Returns true once a SelectionNotify for helper_ arrives within kAnswerBound.
bool TestWindowManager::PingProgram(Window programWindow) {
    const Atom property = XInternAtom(d_, "_TAVRIK_TEST_PING", False);
    XEvent request{};
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.owner = programWindow;
    request.xselectionrequest.requestor = helper_;
    request.xselectionrequest.selection = XInternAtom(d_, "_TAVRIK_TEST_SELECTION", False);
    request.xselectionrequest.target = XA_STRING;
    request.xselectionrequest.property = property;
    request.xselectionrequest.time = CurrentTime;
    XSendEvent(d_, programWindow, False, NoEventMask, &request);
    XFlush(d_);
    XEvent answer{};
    return PumpUntil([] {}, [&] { return XCheckTypedWindowEvent(d_, helper_, SelectionNotify, &answer) == True; },
                     kAnswerBound);
}

// Asks the window manager for the helper's frame extents. The answer is a PropertyNotify for
// _NET_FRAME_EXTENTS on helper_, received through the PropertyChangeMask the constructor selected.
bool TestWindowManager::PingWindowManager() {
    const Atom extents = XInternAtom(d_, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = helper_;
    request.xclient.message_type = XInternAtom(d_, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(d_);
    XEvent answer{};
    return PumpUntil([] {},
                     [&] {
                         // Drains every queued PropertyNotify on helper_ and discards changes to
                         // other properties.
                         while (XCheckTypedWindowEvent(d_, helper_, PropertyNotify, &answer))
                             if (answer.xproperty.atom == extents) return true;
                         return false;
                     },
                     kAnswerBound);
}

// Returns false as soon as either ping misses its answer within kAnswerBound.
bool TestWindowManager::Settle(Window programWindow) {
    for (int round = 0; round < 2; ++round)
        if (!PingProgram(programWindow) || !PingWindowManager()) return false;
    return true;
}

}  // namespace tavrik::test
