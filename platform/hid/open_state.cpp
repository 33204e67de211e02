/*
 * OpenState is one handle's bounded queue of framed input reports, filled by Node::DeliverInput
 * through Push and emptied by Read. A reader that finds the queue empty registers as a waiter and
 * sleeps on an eventfd. Push, Close, Gone and CancelWaits write to the eventfd only after
 * releasing mutex_. Write checks access, report id and length, then passes the report to the
 * node's SendOutput. Close marks the handle closed before it calls Node::RemoveOpen.
 */
#include "platform/hid/open_state.h"

#include "platform/os/clock.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"

#include <algorithm>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tavrik::hid {

OpenState::OpenState(std::shared_ptr<Node> node, std::size_t collection, win::DWORD access, win::DWORD share)
    : node_(std::move(node)),
      collectionIndex_(collection),
      collection_(node_->Collection(collection)),
      access_(access),
      share_(share),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

OpenState::~OpenState() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void OpenState::WakeReaders() {
    const std::uint64_t one = 1;
    // A full counter is readable already.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void OpenState::DrainWake() {
    std::uint64_t value = 0;
    // Reading a non-blocking eventfd returns its counter and resets it to zero, or fails with
    // EAGAIN when the counter is already zero.
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &value, sizeof value);
}

void OpenState::Push(const std::vector<std::uint8_t>& report) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || gone_) return;
        // At the limit of 32 the oldest report is dropped, so a 33rd unread report evicts the
        // first.
        if (queue_.size() >= kQueueLimit) queue_.pop_front();
        queue_.push_back(report);
        wake = waiters_ > 0;
    }
    if (wake) WakeReaders();
}

void OpenState::Flush() {
    std::lock_guard lock(mutex_);
    // No wake is sent, so waiting readers go on waiting for new reports.
    queue_.clear();
}

void OpenState::Close() {
    {
        std::lock_guard lock(mutex_);
        // A second Close returns here, so RemoveOpen runs once per handle.
        if (closed_) return;
        closed_ = true;
        queue_.clear();
    }
    WakeReaders();
    // RemoveOpen takes the node's lock, so it is called only after this handle's lock is released.
    node_->RemoveOpen(this);
}

void OpenState::Gone() {
    {
        std::lock_guard lock(mutex_);
        // The handle stays in the node's list, but Push now drops reports and Usable fails every
        // later call.
        gone_ = true;
        queue_.clear();
    }
    WakeReaders();
}

void OpenState::CancelWaits() {
    {
        std::lock_guard lock(mutex_);
        // A counter rather than a flag is used: each Read compares against the value it saw at its
        // start, so only reads already running are ended and later reads are not.
        ++cancelCount_;
    }
    WakeReaders();
}

bool OpenState::Usable(win::DWORD* error) const {
    if (closed_) {
        *error = win::ERROR_INVALID_HANDLE;
        return false;
    }
    if (gone_ || !node_->Present()) {
        *error = win::ERROR_DEVICE_NOT_CONNECTED;
        return false;
    }
    return true;
}

namespace {

// Consumes a pending signal of the cancel event, if there is one; the
// thread's own I/O cancel event (set when its worker is being stopped) ends
// every wait for as long as it is set.
bool CancelPending(win::HANDLE cancelEvent, win::HANDLE threadCancel) {
    if (cancelEvent && win::WaitForSingleObject(cancelEvent, 0) == win::WAIT_OBJECT_0) return true;
    return threadCancel && win::WaitForSingleObject(threadCancel, 0) == win::WAIT_OBJECT_0;
}

win::DWORD Remaining(win::DWORD timeoutMs, std::uint64_t start) {
    if (timeoutMs == win::INFINITE) return win::INFINITE;
    std::uint64_t elapsed = win::GetTickCount64() - start;
    // With a timeout of 100 ms and 30 ms elapsed, 70 is left, and once 100 have passed the result
    // is 0, which Read treats as timed out.
    return elapsed >= timeoutMs ? 0 : static_cast<win::DWORD>(timeoutMs - elapsed);
}

}  // namespace

// Counts a read among the waiters of the handle from its first look at an
// empty queue until it returns.
class OpenState::WaiterMark {
public:
    explicit WaiterMark(OpenState& state) : state_(state) {}
    ~WaiterMark() {
        // On every return from Read the destructor takes back the count if the read was still
        // registered as a waiter.
        if (!entered_) return;
        std::lock_guard lock(state_.mutex_);
        --state_.waiters_;
    }
    WaiterMark(const WaiterMark&) = delete;
    WaiterMark& operator=(const WaiterMark&) = delete;

    // mutex_ held for both.
    void Enter() {
        if (!entered_) ++state_.waiters_;
        entered_ = true;
    }
    void Leave() {
        if (entered_) --state_.waiters_;
        entered_ = false;
    }
    bool Entered() const { return entered_; }

private:
    OpenState& state_;
    bool entered_ = false;
};

win::HidIoResult OpenState::Read(void* buffer, win::DWORD length, win::DWORD* transferred, win::DWORD timeoutMs,
                                 win::HANDLE cancelEvent) {
    if (transferred) *transferred = 0;
    // Queued reports were framed by DeliverInput to this same input length, so a buffer of at
    // least need bytes always holds one.
    const std::size_t need = collection_->reportLength[win::HidP_Input];
    if (!(access_ & win::GENERIC_READ)) {
        win::SetLastError(win::ERROR_ACCESS_DENIED);
        return win::HidIoResult::Failed;
    }
    if (!buffer || need == 0 || length < need) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return win::HidIoResult::Failed;
    }
    const std::uint64_t start = win::GetTickCount64();
    const win::HANDLE threadCancel = win::GetThreadCancelEvent();
    WaiterMark waiting(*this);
    std::uint64_t cancelSeen;
    {
        std::lock_guard lock(mutex_);
        // The snapshot of the counter is what makes a CancelWaits call end this read.
        cancelSeen = cancelCount_;
    }
    for (;;) {
        if (CancelPending(cancelEvent, threadCancel)) {
            win::SetLastError(win::ERROR_OPERATION_ABORTED);
            return win::HidIoResult::Cancelled;
        }
        bool wakeOthers = false;
        {
            std::lock_guard lock(mutex_);
            win::DWORD error = 0;
            if (!Usable(&error)) {
                win::SetLastError(error);
                return win::HidIoResult::Failed;
            }
            // Closing or losing the node is checked before cancellation, so those errors win when
            // both happen.
            if (cancelCount_ != cancelSeen) {
                win::SetLastError(win::ERROR_OPERATION_ABORTED);
                return win::HidIoResult::Cancelled;
            }
            if (!queue_.empty()) {
                const auto& report = queue_.front();
                std::memcpy(buffer, report.data(), report.size());
                if (transferred) *transferred = static_cast<win::DWORD>(report.size());
                queue_.pop_front();
                waiting.Leave();
                // Another reader of the handle may have drained the wake that
                // the reports still queued gave.
                wakeOthers = !queue_.empty() && waiters_ > 0;
            } else {
                // From here on every report and state change wakes this wait.
                waiting.Enter();
            }
        }
        if (!waiting.Entered()) {
            if (wakeOthers) WakeReaders();
            return win::HidIoResult::Ok;
        }
        const win::DWORD wait = Remaining(timeoutMs, start);
        // A timeout of 0 polls: with an empty queue the first look returns TimedOut without
        // waiting.
        if (wait == 0) {
            win::SetLastError(win::ERROR_TIMEOUT);
            return win::HidIoResult::TimedOut;
        }
        if (wakeFd_ < 0) {
            win::SetLastError(win::ERROR_NOT_ENOUGH_MEMORY);
            return win::HidIoResult::Failed;
        }
        win::HANDLE handles[2];
        win::DWORD n = 0;
        if (cancelEvent) handles[n++] = cancelEvent;
        // The thread's cancel event may be null, and then only the caller's event and the
        // descriptor are waited on.
        if (threadCancel) handles[n++] = threadCancel;
        const win::WaitDescriptor wake{wakeFd_, false};
        const win::DWORD r = win::WaitForObjectsAndDescriptors(n, handles, 1, &wake, wait);
        // Results below n come from the cancel handles, so any other result that is not a timeout
        // or a failure means the descriptor became readable.
        if (r < win::WAIT_OBJECT_0 + n) {
            win::SetLastError(win::ERROR_OPERATION_ABORTED);
            return win::HidIoResult::Cancelled;
        }
        if (r == win::WAIT_TIMEOUT) {
            win::SetLastError(win::ERROR_TIMEOUT);
            return win::HidIoResult::TimedOut;
        }
        if (r == win::WAIT_FAILED) {
            // The cancel event was closed under us: nothing left to wait for.
            win::SetLastError(win::ERROR_INVALID_HANDLE);
            return win::HidIoResult::Failed;
        }
        // Draining before the queue is looked at again keeps any wake written after that look, so
        // a report pushed between the check and the next wait still ends that wait.
        DrainWake();
    }
}

win::HidIoResult OpenState::Write(win::HIDP_REPORT_TYPE kind, const void* buffer, win::DWORD length,
                                  win::DWORD timeoutMs, win::HANDLE cancelEvent) {
    if (!(access_ & win::GENERIC_WRITE)) {
        win::SetLastError(win::ERROR_ACCESS_DENIED);
        return win::HidIoResult::Failed;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::size_t collectionLength = collection_->reportLength[kind];
    if (!bytes || collectionLength == 0) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return win::HidIoResult::Failed;
    }
    const std::uint8_t id = bytes[0];
    const Node& node = *node_;
    // The first byte must be a report id that this collection declares for the requested report
    // type.
    if (!collection_->HasReport(kind, id)) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return win::HidIoResult::Failed;
    }
    const std::size_t own = node.Descriptor().ReportBytes(kind, id);
    // The caller may pass either the collection's full length or the id's own byte count, and at
    // most the id's own count is sent: with 65 and 9, a 65-byte buffer sends 9 bytes.
    if (length != collectionLength && length != own) {
        win::SetLastError(win::ERROR_INVALID_PARAMETER);
        return win::HidIoResult::Failed;
    }
    // Cancellation is checked only before sending; later cancels are left to the wait inside
    // SendOutput.
    if (CancelPending(cancelEvent, win::GetThreadCancelEvent())) {
        win::SetLastError(win::ERROR_OPERATION_ABORTED);
        return win::HidIoResult::Cancelled;
    }
    {
        // The lock is released before SendOutput, which makes its own check that the device is
        // present.
        std::lock_guard lock(mutex_);
        win::DWORD error = 0;
        if (!Usable(&error)) {
            win::SetLastError(error);
            return win::HidIoResult::Failed;
        }
    }
    return node_->SendOutput(kind, bytes, std::min(own, static_cast<std::size_t>(length)), timeoutMs, cancelEvent);
}

}  // namespace tavrik::hid
