#include "link/device/device_queue.h"

#include <chrono>
#include <cstdint>
#include <utility>

DeviceQueue::DeviceQueue(CDeviceProtocol& channel) : channel_(channel) {}

DeviceQueue::~DeviceQueue() { Stop(); }

bool DeviceQueue::StartWorker() { return worker_.thread != nullptr || worker_.Start(this, &Run); }

void DeviceQueue::Post(DeviceTask task, std::function<void()> ready, TaskFor owner, UserAction action) {
    if (!task) return;
    if (!StartWorker()) {
        // No thread: the task runs here, as one the user asked for.
        if (DeviceApply apply = task()) apply();
        return;
    }
    ++pending_;
    if (owner == TaskFor::kUser) ++userPending_;
    {
        std::lock_guard<std::mutex> lock(lock_);
        queue_.push_back({std::move(task), std::move(ready), owner, std::move(action), {}, 0});
        if (owner == TaskFor::kUser && queuedUser_++ == 0) userClaim_.emplace(channel_);
    }
    wake_.notify_one();
}

win::DWORD DeviceQueue::Run(void* parameter) {
    static_cast<DeviceQueue*>(static_cast<win::WorkerParam*>(parameter)->owner)->RunTasks();
    return 0;
}

bool DeviceQueue::Repeat(RepeatedTask task, std::function<void()> ready, uint32_t firstMs) {
    if (!task || !StartWorker()) return false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        repeat_ = std::move(task);
        repeatReady_ = std::move(ready);
        repeatAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(firstMs);
        ++repeatRound_;
    }
    wake_.notify_one();
    return true;
}

void DeviceQueue::EndRepeat() {
    std::lock_guard<std::mutex> lock(lock_);
    EndRepeatLocked();
}

void DeviceQueue::EndRepeatLocked() {
    repeat_ = nullptr;
    repeatReady_ = nullptr;
    ++repeatRound_;
}

bool DeviceQueue::Repeating() {
    std::lock_guard<std::mutex> lock(lock_);
    return static_cast<bool>(repeat_);
}

bool DeviceQueue::NextTask(std::unique_lock<std::mutex>& lock, Queued& next) {
    for (;;) {
        if (stopping_) return false;
        if (!queue_.empty()) {
            next = std::move(queue_.front());
            queue_.pop_front();
            // The task claims the channel itself from here on.
            if (next.owner == TaskFor::kUser && --queuedUser_ == 0) userClaim_.reset();
            return true;
        }
        if (!repeat_) {
            wake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < repeatAt_) {
            // Asleep until the repeated task is due, unless something is posted.
            wake_.wait_until(lock, repeatAt_);
            continue;
        }
        // Owed like a posted task until its apply ran (or it had none).
        ++pending_;
        next = Queued{};
        next.ready = repeatReady_;
        next.repeat = repeat_;
        next.round = repeatRound_;
        return true;
    }
}

void DeviceQueue::RunTasks() {
    win::SetCurrentThreadName("device queue");
    for (;;) {
        Queued next;
        {
            std::unique_lock<std::mutex> lock(lock_);
            if (!NextTask(lock, next)) return;
            running_ = true;
            runningUser_ = next.owner == TaskFor::kUser;
        }
        DeviceApply apply;
        // The wait a run of the repeated task asks for before the next.
        std::optional<uint32_t> again;
        if (next.owner == TaskFor::kUser) {
            // The user waits for this one: it takes the channel from a
            // thread of the program's own whose device is late.
            const CDeviceProtocol::Claim claim(channel_);
            std::optional<CDeviceProtocol::SilentAction> action;
            if (next.action) action.emplace(channel_, *next.action);
            apply = next.task();
        } else {
            CDeviceProtocol::GiveWay way(channel_);
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (stopping_) return;
                way_ = &way;
            }
            if (next.repeat) {
                RepeatedRun run = next.repeat();
                apply = std::move(run.apply);
                again = run.againMs;
            } else {
                apply = next.task();
            }
            std::lock_guard<std::mutex> lock(lock_);
            way_ = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(lock_);
            running_ = false;
            runningUser_ = false;
            ended_.notify_all();
            if (stopping_) return;
            // Unless it was replaced or ended meanwhile, the repeated task
            // runs next after the wait it asked for, timed from this run's
            // end: a device slow to answer is not asked again at once.
            if (next.repeat && next.round == repeatRound_) {
                if (again)
                    repeatAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(*again);
                else
                    EndRepeatLocked();
            }
            // Nothing for the UI thread to do: the window sleeps on (every
            // poll of an idle device would wake it for nothing). A user's
            // task always goes back: the page shows that its command ended.
            if (!apply && next.owner == TaskFor::kProgram) {
                TaskDone(next.owner);
                continue;
            }
            results_.push_back({std::move(apply), next.owner});
        }
        if (next.ready) next.ready();
    }
}

void DeviceQueue::ApplyResults() {
    for (;;) {
        Result result;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (results_.empty()) return;
            result = std::move(results_.front());
            results_.pop_front();
        }
        // Counted until applied: what the apply posts comes after it.
        if (result.apply) result.apply();
        TaskDone(result.owner);
    }
}

void DeviceQueue::TaskDone(TaskFor owner) {
    const auto down = [](std::atomic<size_t>& count) {
        size_t now = count.load();
        while (now > 0 && !count.compare_exchange_weak(now, now - 1)) {
        }
    };
    down(pending_);
    if (owner == TaskFor::kUser) down(userPending_);
}

bool DeviceQueue::WorkerIdle() {
    std::lock_guard<std::mutex> lock(lock_);
    return queue_.empty() && !running_;
}

void DeviceQueue::Stop() {
    {
        // Set before the task's waits are cancelled: the worker takes no
        // other task and keeps no result.
        std::unique_lock<std::mutex> lock(lock_);
        stopping_ = true;
        queue_.clear();
        EndRepeatLocked();
        queuedUser_ = 0;
        userClaim_.reset();
        // A user's write under way ends by itself when its device answers.
        ended_.wait_for(lock, std::chrono::milliseconds(userStopGraceMs_), [&] { return !runningUser_; });
        // The program's task under way lets go of the channel now: a wait for
        // a lock that another thread holds through its own unanswered read
        // ends too, and nothing more of it goes out.
        if (way_ != nullptr) way_->GiveUp();
    }
    wake_.notify_all();
    worker_.Stop(win::kWorkerStopBoundMs, "own transactions");
    std::lock_guard<std::mutex> lock(lock_);
    results_.clear();
    running_ = false;
    runningUser_ = false;
    stopping_ = false;
    pending_.store(0);
    userPending_.store(0);
}

void TaskRun::operator()(DeviceTask task) const {
    if (!task) return;
    if (worker_ != nullptr) {
        worker_->Post(std::move(task), ready_, owner_, action_);
        return;
    }
    if (DeviceApply apply = task()) apply();
}
