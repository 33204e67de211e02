#include "link/device/own_transactions.h"

#include <utility>

OwnTransactions::OwnTransactions(CDeviceProtocol& channel) : channel_(channel) {}

OwnTransactions::~OwnTransactions() { Stop(); }

void OwnTransactions::Post(OwnTask task, std::function<void()> ready) {
    if (!task) return;
    if (worker_.thread == nullptr && !worker_.Start(this, &Run)) {
        // No thread: the task runs here, as one the user asked for.
        if (OwnApply apply = task()) apply();
        return;
    }
    ++pending_;
    {
        std::lock_guard<std::mutex> lock(lock_);
        queue_.push_back({std::move(task), std::move(ready)});
    }
    wake_.notify_one();
}

win::DWORD OwnTransactions::Run(void* parameter) {
    static_cast<OwnTransactions*>(static_cast<win::WorkerParam*>(parameter)->owner)->RunTasks();
    return 0;
}

void OwnTransactions::RunTasks() {
    win::SetCurrentThreadName("own work");
    for (;;) {
        Queued next;
        {
            std::unique_lock<std::mutex> lock(lock_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
        }
        OwnApply apply;
        {
            CDeviceProtocol::GiveWay way(channel_);
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (stopping_) return;
                way_ = &way;
            }
            apply = next.task();
            std::lock_guard<std::mutex> lock(lock_);
            way_ = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(lock_);
            running_ = false;
            if (stopping_) return;
            // Nothing for the UI thread to do: the window sleeps on (every
            // poll of an idle device would wake it for nothing).
            if (!apply) {
                TaskDone();
                continue;
            }
            results_.push_back(std::move(apply));
        }
        if (next.ready) next.ready();
    }
}

void OwnTransactions::ApplyResults() {
    for (;;) {
        OwnApply apply;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (results_.empty()) return;
            apply = std::move(results_.front());
            results_.pop_front();
        }
        // Counted until applied: what the apply posts comes after it.
        if (apply) apply();
        TaskDone();
    }
}

void OwnTransactions::TaskDone() {
    size_t pending = pending_.load();
    while (pending > 0 && !pending_.compare_exchange_weak(pending, pending - 1)) {
    }
}

bool OwnTransactions::WorkerIdle() {
    std::lock_guard<std::mutex> lock(lock_);
    return queue_.empty() && !running_;
}

void OwnTransactions::Stop() {
    {
        // Set before the task's waits are cancelled: the worker takes no
        // other task and keeps no result.
        std::lock_guard<std::mutex> lock(lock_);
        stopping_ = true;
        queue_.clear();
        // The task under way lets go of the channel now: a wait for a lock
        // that another thread holds through its own unanswered read ends too,
        // and nothing more of it goes out.
        if (way_ != nullptr) way_->GiveUp();
    }
    wake_.notify_all();
    worker_.Stop(win::kWorkerStopBoundMs, "own transactions");
    std::lock_guard<std::mutex> lock(lock_);
    results_.clear();
    running_ = false;
    stopping_ = false;
    pending_.store(0);
}

void OwnRun::operator()(OwnTask task) const {
    if (!task) return;
    if (worker_ != nullptr) {
        worker_->Post(std::move(task), ready_);
        return;
    }
    if (OwnApply apply = task()) apply();
}
