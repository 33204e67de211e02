#pragma once
// A recursive lock of a device channel that knows whether the calling thread
// holds it, so that a debug check can tell a lock taken out of order, and
// whose wait can end before the lock is free: a thread that gives the channel
// way must not sit behind another thread's unanswered read once it is told
// to let go.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class ChannelSection {
public:
    ChannelSection() = default;
    ChannelSection(const ChannelSection&) = delete;
    ChannelSection& operator=(const ChannelSection&) = delete;

    void lock() { (void)LockUnless(nullptr); }
    // Waits for the section until it is free, or until `*stop` is set (and
    // WakeWaiters called after it): false then, and the section is not held.
    bool LockUnless(const std::atomic<bool>* stop) {
        const std::thread::id me = std::this_thread::get_id();
        std::unique_lock<std::mutex> guard(mutex_);
        if (depth_ > 0 && owner_.load() == me) {
            ++depth_;
            return true;
        }
        const auto stopped = [stop] { return stop != nullptr && stop->load(); };
        free_.wait(guard, [&] { return depth_ == 0 || stopped(); });
        if (stopped()) return false;
        depth_ = 1;
        owner_.store(me);
        return true;
    }
    // The section when it is free now (or held here already); never waits.
    bool try_lock() {
        const std::thread::id me = std::this_thread::get_id();
        std::lock_guard<std::mutex> guard(mutex_);
        if (depth_ > 0 && owner_.load() != me) return false;
        if (depth_++ == 0) owner_.store(me);
        return true;
    }
    void unlock() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (--depth_ > 0) return;
            owner_.store(std::thread::id());
        }
        // Every waiter: one that was told to stop leaves without the section,
        // and must not take the wake-up from one that waits for it.
        free_.notify_all();
    }
    // The waiters look at their stop flag again.
    void WakeWaiters() {
        { std::lock_guard<std::mutex> guard(mutex_); }
        free_.notify_all();
    }
    bool HeldHere() const { return owner_.load() == std::this_thread::get_id(); }

private:
    std::mutex mutex_;
    std::condition_variable free_;
    // Under mutex_; the owner also read by HeldHere.
    int depth_ = 0;
    std::atomic<std::thread::id> owner_{};
};
