#pragma once
// ArrivalKeyWrite: the write of keys a device's arrival starts, run on a
// thread of its own. The arrival's write is the program's own: nobody waits
// for it, and a device that does not answer it must not hold the window for
// the waits of its transactions. One write at a time; the UI thread starts
// it, learns of its end through `over` (run on the write's thread as it
// ends) and takes its result.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "link/device/key_write.h"
#include "link/page_worker.h"

class ArrivalKeyWrite {
public:
    using Write = std::function<KeyWriteResult()>;

    ArrivalKeyWrite() = default;
    // Stops a write under way (see Stop).
    ~ArrivalKeyWrite();
    ArrivalKeyWrite(const ArrivalKeyWrite&) = delete;
    ArrivalKeyWrite& operator=(const ArrivalKeyWrite&) = delete;

    // UI thread: runs `write` on a thread of its own, then `over` there.
    // A thread that cannot start runs both on the calling thread. False
    // (nothing run) while a write is under way or its result not taken.
    bool Start(Write write, std::function<void()> over);
    // UI thread: a write was started and its result is not yet taken.
    bool Running() const { return started_; }
    // UI thread: the result once the write ended; none while it runs or when
    // none was started.
    std::optional<KeyWriteResult> Take();
    // UI thread: a write under way has its waits cancelled and is waited for;
    // its result is dropped. The write's owner calls it before anything the
    // write uses goes.
    void Stop();

private:
    static win::DWORD Run(void* parameter);

    PageWorker worker_;
    std::atomic<int> threads_{0};
    bool started_ = false;
    Write write_;
    std::function<void()> over_;
    std::mutex resultLock_;
    std::optional<KeyWriteResult> result_;
};
