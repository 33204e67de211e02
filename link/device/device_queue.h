#pragma once
// DeviceQueue: the page's queue of work with its device, run one task at a
// time on a thread of the page's own, beside the window. Its tasks are of
// two kinds (TaskFor). The program's own work: what the page asks of its
// device of its own accord (the status poll, the keep-alive, the receiver's
// link checks, a connect's reads and the writes that follow them, the
// re-sync after a device event, the clock). Nobody waits for these, and a
// device that leaves one unanswered must not hold the window for the read's
// time-outs: each gives the channel way to what the user asks of the device
// once the device is late (CDeviceProtocol::GiveWay). And the user's
// commands (below). Each task hands its result back to the UI thread, which
// applies it.
//
// A task is split in two: its transactions, on the worker, use the channel
// and what the task holds of its own (never a member the UI thread writes);
// what they return is its apply, which does on the UI thread whatever
// touches the page, its profile, its controls or the windows.
//
// What the user asks of the device runs on the same thread, in the same
// queue, so that a user's write and the program's own reads reach the device
// in the order they were asked for and never between each other's packets;
// but a user's task claims the channel (CDeviceProtocol::Claim) and keeps the
// waits of its transactions: the device answering late is still answered,
// and only a silent one ends the rest of the user's action (UserAction).
// The window never waits for it: the page shows the user's choice before the
// task is posted, and the task writes a copy of it taken then.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "link/device_protocol.h"
#include "link/page_worker.h"

// UI thread: what a task's result comes to on the page; may be empty.
using DeviceApply = std::function<void()>;
// The transactions of a task; returns its apply.
using DeviceTask = std::function<DeviceApply()>;
// What one run of a task the worker repeats by itself came to: its apply,
// and how long the worker waits before it runs it again (none: the task
// runs no more).
struct RepeatedRun {
    DeviceApply apply;
    std::optional<uint32_t> againMs;
};
using RepeatedTask = std::function<RepeatedRun()>;
// Whom a task runs for: the program of its own accord (it gives the channel
// way to the user's commands), or the user (it claims the channel).
enum class TaskFor { kProgram, kUser };
// The commands one action of the user queued (a profile switch writes the
// block, the colours and the keys) share this mark: once one of them finds
// the device silent, the others send nothing and end as after a write the
// device did not answer (CDeviceProtocol::SilentAction). Null: a command of
// its own.
using UserAction = std::shared_ptr<std::atomic<bool>>;

class DeviceQueue {
public:
    explicit DeviceQueue(CDeviceProtocol& channel);
    // Stops the worker (see Stop).
    ~DeviceQueue();
    DeviceQueue(const DeviceQueue&) = delete;
    DeviceQueue& operator=(const DeviceQueue&) = delete;

    // UI thread: queues `task` behind those posted before; `ready` runs on the
    // worker once its apply waits for the UI thread (it arms a timer whose
    // callback calls ApplyResults). A task of the program's whose apply is
    // empty is over with its transactions: the UI thread is not woken for it. A worker that
    // cannot start runs the task and its apply here, with the waits of a
    // transaction the user asked for.
    // A user's task of `action` runs as a part of it.
    void Post(DeviceTask task, std::function<void()> ready, TaskFor owner = TaskFor::kProgram, UserAction action = {});
    // UI thread: the worker runs `task` of the program's own after `firstMs`,
    // then again after the wait each run returns, by itself: a periodic read
    // of the device wakes the UI thread only for an apply that is not empty
    // (`ready` as for Post). Each run is a task of the program's own like a
    // posted one, counted by Busy while it runs; when it is due, the tasks
    // queued run first. Takes the place of the task repeated before; false
    // (and nothing repeated) when the worker cannot start.
    bool Repeat(RepeatedTask task, std::function<void()> ready, uint32_t firstMs);
    // UI thread: the repeated task runs no more; a run under way ends as it
    // would, and its result is applied.
    void EndRepeat();
    // Whether a task is repeated.
    bool Repeating();
    // UI thread: applies the results that wait, in the order their tasks
    // were posted.
    void ApplyResults();
    // UI thread: a task was posted whose apply has not run yet (or, for an
    // empty apply, whose transactions are not over).
    bool Busy() const { return pending_.load() > 0; }
    // UI thread: the same for a user's task.
    bool UserBusy() const { return userPending_.load() > 0; }
    // UI thread: no task is queued or under way on the worker (its results
    // may still wait to be applied). A repeated task waiting for its time is
    // not under way.
    bool WorkerIdle();
    // UI thread: queued tasks and waiting results are dropped, and the task
    // under way is waited for. A user's task under way is first given
    // kUserStopGraceMs to end by itself: a device that answers takes the
    // write whole, one that does not is cut within that bound, as a pulled
    // cable would cut it. A task of the program's own gives the channel up at
    // once (its waits end, whether for its device or for another thread's
    // transaction). The repeated task ends too. The owner calls it before
    // anything the tasks use goes. Posting starts the worker again.
    void Stop();
    static constexpr uint32_t kUserStopGraceMs = 1000;
    // UI thread, before a Stop: another grace than kUserStopGraceMs (a test's,
    // stretched by its time scale like its other bounds).
    void SetUserStopGraceMs(uint32_t ms) { userStopGraceMs_ = ms; }

private:
    struct Queued {
        DeviceTask task;
        std::function<void()> ready;
        TaskFor owner = TaskFor::kProgram;
        UserAction action;
        // A run of the repeated task instead of `task`, and which one it is.
        RepeatedTask repeat;
        uint64_t round = 0;
    };
    struct Result {
        DeviceApply apply;
        TaskFor owner = TaskFor::kProgram;
    };
    static win::DWORD Run(void* parameter);
    void RunTasks();
    // Under lock_, the worker waits for a queued task, the repeated task's
    // time or the stop; false at the stop. The repeated task, due and with
    // nothing queued, is the next task.
    bool NextTask(std::unique_lock<std::mutex>& lock, Queued& next);
    void EndRepeatLocked();
    // False when the worker cannot start.
    bool StartWorker();
    // One posted task of `owner` less to wait for; never below none.
    void TaskDone(TaskFor owner);

    CDeviceProtocol& channel_;
    PageWorker worker_;
    // Posted tasks whose apply did not run (and of them the user's): the UI
    // thread counts them up and down, the worker down for a task with
    // nothing to apply.
    std::atomic<size_t> pending_{0};
    std::atomic<size_t> userPending_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable ended_;  // a task under way ended
    std::deque<Queued> queue_;
    std::deque<Result> results_;
    // Held while a user's task waits in the queue: a task of the program's
    // own under way gives the channel up once its device is late, so that
    // the user's command behind it is not held by a device that went quiet.
    size_t queuedUser_ = 0;
    std::optional<CDeviceProtocol::QueuedClaim> userClaim_;
    bool running_ = false;      // a task is under way on the worker
    bool runningUser_ = false;  // and it is a user's
    // The GiveWay of the program's task under way, while it runs.
    CDeviceProtocol::GiveWay* way_ = nullptr;
    bool stopping_ = false;
    // The repeated task, its time, and the count of its replacements (a run
    // under way as it is replaced or ended does not set its next time).
    RepeatedTask repeat_;
    std::function<void()> repeatReady_;
    std::chrono::steady_clock::time_point repeatAt_;
    uint64_t repeatRound_ = 0;
    uint32_t userStopGraceMs_ = kUserStopGraceMs;
};

// Where a step's transactions run: here, on the calling thread, task and
// apply at once (a caller that wants the result before it goes on), or
// posted to a page's worker.
class TaskRun {
public:
    void operator()(DeviceTask task) const;
    bool Here() const { return worker_ == nullptr; }

protected:
    TaskRun(TaskFor owner) : owner_(owner) {}
    TaskRun(DeviceQueue& worker, std::function<void()> ready, TaskFor owner, UserAction action = {})
        : worker_(&worker), ready_(std::move(ready)), owner_(owner), action_(std::move(action)) {}

private:
    DeviceQueue* worker_ = nullptr;
    std::function<void()> ready_;
    TaskFor owner_;
    UserAction action_;
};

// The program's own work.
class OwnRun : public TaskRun {
public:
    // Runs here.
    OwnRun() : TaskRun(TaskFor::kProgram) {}
    OwnRun(DeviceQueue& worker, std::function<void()> ready) : TaskRun(worker, std::move(ready), TaskFor::kProgram) {}
};

// A command the user gave the device.
class UserRun : public TaskRun {
public:
    // Runs here.
    UserRun() : TaskRun(TaskFor::kUser) {}
    // Posted to `worker`, a part of `action` when one is given.
    UserRun(DeviceQueue& worker, std::function<void()> ready, UserAction action = {})
        : TaskRun(worker, std::move(ready), TaskFor::kUser, std::move(action)) {}
};
