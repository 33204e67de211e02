#pragma once
// The thread that runs the program's windows. Nothing on it sends to a device
// or waits for a device's reply: a device late to answer would hold the
// window for the reply's whole wait. The owner of the message loop (the main
// window) marks its thread for as long as it runs the windows, and so does a
// test that stands for that thread. In a debug build the command channel
// refuses a transaction asked on the marked thread (CDeviceProtocol) and says
// so, so that a path that sends from the window fails its tests instead of
// holding a user's window.

#include <cstdint>
#include <thread>

namespace window_thread {

// The calling thread runs the program's windows while this lives. Marks
// nest: the one before is back when an inner one ends.
class [[nodiscard]] Mark {
public:
    Mark();
    ~Mark();
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

private:
    std::thread::id before_;
};

// Whether the calling thread is the marked one.
bool IsCurrent();

// A transaction of `command` was asked on the window's thread and refused:
// written to the log and the standard error, and counted.
void NoteRefused(uint8_t command);
// The refusals since the last call (a test that leaves any fails).
uint32_t TakeRefused();

}  // namespace window_thread
