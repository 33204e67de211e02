#pragma once

// Openbox on the test display, for tests of what the program does under a
// window manager (frames, stacking, focus).

#include <filesystem>
#include <memory>

#include "tests/e2e/child_process.h"
// X11 last: its macros clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace tavrik::test {

class TestWindowManager {
public:
    // Starts openbox (its messages go to `log`) and waits until it manages
    // the screen: it owns the WM_S0 selection and names its check window on
    // the root. Openbox reads its own defaults only, not the user's files.
    explicit TestWindowManager(const std::filesystem::path& log);
    // Stops it by its process id; the windows it framed go back to the root.
    ~TestWindowManager();
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    bool Running() const { return running_; }
    // The window that has the keyboard focus.
    Window Focused();
    // Waits until the program that made `programWindow` has dealt with every
    // event the server gave it before, and the window manager with every
    // request the program made meanwhile; twice, so that what each does in
    // answer to the other's last step is done too. False when one of them
    // did not answer in time.
    bool Settle(Window programWindow);

private:
    // The program answers a selection request (sent to its window, as any
    // program owning a selection does) once it got to it.
    bool PingProgram(Window programWindow);
    // Openbox answers _NET_REQUEST_FRAME_EXTENTS for the helper window by
    // setting its _NET_FRAME_EXTENTS.
    bool PingWindowManager();

    Display* d_ = nullptr;
    Window helper_ = 0;
    std::unique_ptr<ChildProcess> process_;
    bool running_ = false;
};

}  // namespace tavrik::test
