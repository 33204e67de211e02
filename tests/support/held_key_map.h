#pragma once
// A device page whose write of the key map waits, as a device late to answer
// holds it, until the test lets it go (or a hung run's bound ends): the test
// can then do what the window does while the user's key write is under way.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "tests/support/wait_bound.h"

namespace tavrik::test {

template <class Page>
class HeldKeyMap : public Page {
public:
    int WriteKeyAssignments(int profile, const std::vector<KeyListEntry>& keys) override {
        {
            std::unique_lock<std::mutex> lock(lock_);
            entered_ = true;
            wake_.notify_all();
            wake_.wait_for(lock, WaitBound(std::chrono::seconds(20)), [&] { return released_; });
        }
        return Page::WriteKeyAssignments(profile, keys);
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(lock_);
        return wake_.wait_for(lock, WaitBound(std::chrono::seconds(10)), [&] { return entered_; });
    }
    // Lets the write go; whether it was still held.
    bool Release() {
        std::lock_guard<std::mutex> lock(lock_);
        const bool held = !released_;
        released_ = true;
        wake_.notify_all();
        return held;
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool entered_ = false;
    bool released_ = false;
};

}  // namespace tavrik::test
