#pragma once
// OwnTransactions: what a page asks of its device of its own accord (the
// status poll, the keep-alive, the receiver's link checks, a connect's reads
// and the writes that follow them, the re-sync after a device event, the
// clock). Nobody waits for these, and a device that leaves one unanswered
// must not hold the window for the read's time-outs: they run one at a time
// on a thread of the page's own, each giving the channel way to what the
// user asks of the device once the device is late (CDeviceProtocol::GiveWay),
// and each hands its result back to the UI thread, which applies it.
//
// A task is split in two: its transactions, on the worker, use the channel
// and what the task holds of its own (never a member the UI thread writes);
// what they return is its apply, which does on the UI thread whatever
// touches the page, its profile, its controls or the windows.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "link/device_protocol.h"
#include "link/page_worker.h"

// UI thread: what a task's result comes to on the page; may be empty.
using OwnApply = std::function<void()>;
// The transactions of a task; returns its apply.
using OwnTask = std::function<OwnApply()>;

class OwnTransactions {
public:
    explicit OwnTransactions(CDeviceProtocol& channel);
    // Stops the worker (see Stop).
    ~OwnTransactions();
    OwnTransactions(const OwnTransactions&) = delete;
    OwnTransactions& operator=(const OwnTransactions&) = delete;

    // UI thread: queues `task` behind those posted before; `ready` runs on the
    // worker once its apply waits for the UI thread (it arms a timer whose
    // callback calls ApplyResults). A task whose apply is empty is over with
    // its transactions: the UI thread is not woken for it. A worker that
    // cannot start runs the task and its apply here, with the waits of a
    // transaction the user asked for.
    void Post(OwnTask task, std::function<void()> ready);
    // UI thread: applies the results that wait, in the order their tasks
    // were posted.
    void ApplyResults();
    // UI thread: a task was posted whose apply has not run yet (or, for an
    // empty apply, whose transactions are not over).
    bool Busy() const { return pending_.load() > 0; }
    // UI thread: no task is queued or under way on the worker (its results
    // may still wait to be applied).
    bool WorkerIdle();
    // UI thread: the task under way gives the channel up (its waits end,
    // whether for its device or for another thread's transaction) and is
    // waited for; queued tasks and waiting results are dropped. The owner calls it
    // before anything the tasks use goes. Posting starts the worker again.
    void Stop();

private:
    struct Queued {
        OwnTask task;
        std::function<void()> ready;
    };
    static win::DWORD Run(void* parameter);
    void RunTasks();
    // One posted task less to wait for; never below none.
    void TaskDone();

    CDeviceProtocol& channel_;
    PageWorker worker_;
    // Posted tasks whose apply did not run: the UI thread counts them up and
    // down, the worker down for a task with nothing to apply.
    std::atomic<size_t> pending_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    std::deque<OwnApply> results_;
    bool running_ = false;  // a task is under way on the worker
    // The GiveWay of the task under way, while it runs.
    CDeviceProtocol::GiveWay* way_ = nullptr;
    bool stopping_ = false;
};

// Where a step's own transactions run: here, on the calling thread, task and
// apply at once (a caller that wants the result before it goes on), or
// posted to a page's worker.
class OwnRun {
public:
    // Runs here.
    OwnRun() = default;
    OwnRun(OwnTransactions& worker, std::function<void()> ready) : worker_(&worker), ready_(std::move(ready)) {}

    void operator()(OwnTask task) const;
    bool Here() const { return worker_ == nullptr; }

private:
    OwnTransactions* worker_ = nullptr;
    std::function<void()> ready_;
};
