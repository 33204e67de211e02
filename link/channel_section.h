#pragma once
// A recursive lock of a device channel that knows whether the calling thread
// holds it, so that a debug check can tell a lock taken out of order.

#include <atomic>
#include <mutex>
#include <thread>

class ChannelSection {
public:
    ChannelSection() = default;
    ChannelSection(const ChannelSection&) = delete;
    ChannelSection& operator=(const ChannelSection&) = delete;

    void lock() {
        mutex_.lock();
        if (depth_++ == 0) owner_.store(std::this_thread::get_id());
    }
    void unlock() {
        if (--depth_ == 0) owner_.store(std::thread::id());
        mutex_.unlock();
    }
    bool HeldHere() const { return owner_.load() == std::this_thread::get_id(); }

private:
    std::recursive_mutex mutex_;
    // Both written only by the holder.
    int depth_ = 0;
    std::atomic<std::thread::id> owner_{};
};
