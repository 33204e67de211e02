#pragma once
// ArrivalKeyWrite: the keys a device is given as it arrives (connects, or
// comes back into its receiver's reach), and the order of every write of keys
// to that device.
//
// The arrival's write is the program's own: nobody waits for it, so it runs
// on a thread of its own and gives the channel way to what a user asks of the
// device when the device is late to answer (CDeviceProtocol::GiveWay). A
// write that gave way is written whole again, from its start, once nobody
// wants the channel any more and the device answered since: at once when it
// has by then, else whenever it answers again (the owner starts the write
// anew, see Ended::again). A device that answers late is never left with
// half its keys, and a write that gave way is never taken as unanswered.
// The folder's mark is set before it starts and ends as it went, once the UI
// thread ends it. A device that did not answer it is not written again at its
// arrivals until it answered something since.
//
// Writes of keys go to the device one at a time (Exclusive). A write the user
// asked for that reaches the device while an arrival's write is under way or
// not yet ended comes after it on the device, so the user's write decides the
// mark: the arrival's end leaves the mark as the user's write left it.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "link/device/key_write.h"
#include "link/device_protocol.h"
#include "link/device/scoped_key_write.h"
#include "link/page_worker.h"

class ArrivalKeyWrite {
public:
    using Write = std::function<KeyWriteResult()>;

    explicit ArrivalKeyWrite(CDeviceProtocol& channel);
    // Stops a write under way (see Stop).
    ~ArrivalKeyWrite();
    ArrivalKeyWrite(const ArrivalKeyWrite&) = delete;
    ArrivalKeyWrite& operator=(const ArrivalKeyWrite&) = delete;

    enum class Begun {
        kStarted,   // the mark set, the write under way
        kUnderWay,  // a write started earlier is not ended yet: it gives the keys
        kHeld,      // the last one went unanswered and the device answered nothing since
    };
    // UI thread: sets the mark and runs `write` on a thread of its own,
    // under Exclusive and giving way on the channel, then `over` there. A thread that cannot
    // start runs both on the calling thread, as a write the user asked for
    // runs.
    Begun Start(KeysBehindMark& mark, Write write, std::function<void()> over);
    // Any thread: a write was started and not yet ended, and is under way
    // or due to go again; not while one that gave way waits for its device
    // to answer anything (what else would use the channel may go meanwhile).
    bool Running() const;
    // An ended write: how the mark ended, for the user to be told; nothing
    // (the mark left alone) when a write the user asked for overtook it.
    struct Ended {
        std::optional<KeysWritten> written;
        // The write gave way and its device has answered since: the owner
        // starts it again whole once the channel's other work allows. The
        // mark stays set meanwhile.
        bool again = false;
    };
    // UI thread, once the write is over: the mark ends as the write went.
    // Nothing while it runs or when none was started.
    std::optional<Ended> End();
    // UI thread: a write under way has its waits cancelled and is waited for;
    // its result is dropped and the mark stays set, as the device may hold
    // anything then. The write's owner calls it before anything the write
    // uses goes.
    void Stop();

    // Held for a whole write of keys, on the thread that writes them (never
    // the window's: a family takes new tables of its device without it,
    // KeyWriteTables). The channel is claimed first, so that a write waiting
    // for a late reply lets go.
    class [[nodiscard]] Held {
    public:
        Held(CDeviceProtocol& channel, std::mutex& lock) : claim_(channel), lock_(lock) {}

    private:
        CDeviceProtocol::Claim claim_;
        std::unique_lock<std::mutex> lock_;
    };
    Held Exclusive() { return Held(channel_, writeLock_); }
    // Any thread, under Exclusive: a write the user asked for reached the
    // device (or tried to): it overtakes the arrival's write not yet ended,
    // which is then not written again.
    void Overtake() {
        {
            std::lock_guard<std::mutex> lock(stateLock_);
            overtaken_ = started_;
        }
        userWrote_.store(true);
    }

private:
    static win::DWORD Run(void* parameter);
    // The write itself, on whichever thread runs it, giving way when
    // `giveWay`, written again while it gave way and the device answered
    // since; the result is kept for End.
    void RunWrite(bool giveWay);
    // Once: the write under Exclusive, giving way when asked; the device's
    // answers when it gave the channel up, if it did.
    KeyWriteResult WriteOnce(bool giveWay, std::optional<uint32_t>* givenUpAt);
    // The write's thread waits until nobody wants the channel; false when
    // the thread is stopped first.
    bool WaitUntilUnclaimed();
    // The write's thread, after a write that gave way at `givenUpAt` found
    // no answer since: waits until the device answers anything, its channel
    // open and wanted by nobody (true), or the write is stopped or
    // overtaken (false).
    bool WaitForAnswer(uint32_t givenUpAt);

    CDeviceProtocol& channel_;
    PageWorker worker_;
    std::mutex writeLock_;
    // Written by the UI thread; Overtake reads and writes them from the
    // thread of the user's write, and Running reads them from any thread,
    // under this lock.
    mutable std::mutex stateLock_;
    bool started_ = false;
    bool overtaken_ = false;
    // Set by the user's write under Exclusive, read by the write's thread.
    std::atomic<bool> userWrote_{false};
    std::optional<ScopedKeyWrite> mark_;
    // The device's answers counted as a write went unanswered; none once a
    // write was answered.
    std::optional<uint32_t> unansweredAt_;
    Write write_;
    std::function<void()> over_;
    // Set by the write's thread while a write that gave way waits for its
    // device's next answer: the answers counted as it gave way.
    std::atomic<bool> waiting_{false};
    std::atomic<uint32_t> waitingAt_{0};
    // Set by the write's thread as it ends.
    std::mutex resultLock_;
    std::optional<KeyWriteResult> result_;
    bool again_ = false;
    uint32_t answersAtEnd_ = 0;
};
