#include <gtest/gtest.h>

#include "platform/files/utf8.h"
#include "platform/os/message_queue.h"
#include "platform/os/window.h"
#include "tests/support/after_each_test.h"

// After every test of a program that uses the message queues, on the thread
// every test of the process runs on: a window the test left fails it, and
// what it left queued is dropped, so that the next test of the process finds
// the queue as a fresh thread does. A window can only be destroyed by the
// test (its procedure may belong to the test's objects, gone by now); a
// message-only window is not counted: it is reached by its handle alone, and
// belongs to an object that may live as long as the process, as the
// program's audio capture does. What waits in the queue may have been left by
// the program itself (the quit its main window posts when it closes, a
// thread timer), and would end the next test's loop early or be delivered to
// it.

namespace {

void LeaveTheQueueEmpty() {
    for (win::HWND hwnd : win::GetThreadWindows(win::GetCurrentThreadId())) {
        if (win::GetParent(hwnd) == win::HWND_MESSAGE) continue;
        ADD_FAILURE() << "the test left its window \"" << win::ToUtf8(win::GetWindowTitle(hwnd))
                      << "\" for the next test of the process";
    }
    win::ClearThreadQueue();
}

const tavrik::test::AfterEachTest kQueue{&LeaveTheQueueEmpty};

}  // namespace
