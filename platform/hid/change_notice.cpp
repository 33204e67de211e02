#include "platform/hid/change_notice.h"

#include "platform/os/event.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tavrik::hid {

ChangeSignal::ChangeSignal() : handle_(win::CreateEventW(nullptr, win::FALSE, win::FALSE, nullptr)) {}

ChangeSignal::~ChangeSignal() {
    if (handle_) win::CloseHandle(handle_);
}

void ChangeSignal::Signal() {
    if (handle_) win::SetEvent(handle_);
}

// The watch is a waitable object of its own: its inotify descriptor wakes a
// wait, and taking the signal reads the queued events, so a folder's
// unrelated files cost the waiter a look, not a pass.
class DeviceFolderWatch::Object : public win::detail::Waitable {
public:
    Object(int fd, std::string prefix) : fd_(fd), prefix_(std::move(prefix)) {}
    ~Object() override { ::close(fd_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int Descriptor() const override { return fd_; }

    bool TryAcquire() override {
        std::lock_guard lock(mutex_);
        ReadEventsLocked();
        const bool signalled = pending_;
        pending_ = false;
        return signalled;
    }

    bool IsSignalled() const override {
        std::lock_guard lock(mutex_);
        ReadEventsLocked();
        return pending_;
    }

    bool Watching() const {
        std::lock_guard lock(mutex_);
        ReadEventsLocked();
        return watching_;
    }

private:
    void ReadEventsLocked() const {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // nothing queued (EAGAIN), or the descriptor failed
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof(inotify_event);
                // The folder deleted (its watch ends with IN_IGNORED) or moved
                // away (its watch would follow it, telling of a folder nobody
                // lists): the watch ends, with a last signal so that the waiter
                // lists what is there now and stops waiting for this watch.
                if (event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_MOVE_SELF)) pending_ = true;
                if (event.mask & (IN_IGNORED | IN_MOVE_SELF)) watching_ = false;
                if (event.len > 0 && std::strncmp(name, prefix_.c_str(), prefix_.size()) == 0) pending_ = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
    }

    int fd_;
    std::string prefix_;
    mutable std::mutex mutex_;
    mutable bool pending_ = false;
    mutable bool watching_ = true;
};

std::unique_ptr<DeviceFolderWatch> DeviceFolderWatch::Start(const std::filesystem::path& folder, std::string prefix) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    constexpr std::uint32_t kMask =
        IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(fd, folder.c_str(), kMask) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DeviceFolderWatch>(new DeviceFolderWatch(std::make_shared<Object>(fd, std::move(prefix))));
}

DeviceFolderWatch::DeviceFolderWatch(std::shared_ptr<Object> object)
    : object_(std::move(object)), handle_(win::detail::RegisterObject(object_)) {}

DeviceFolderWatch::~DeviceFolderWatch() { win::CloseHandle(handle_); }

win::HANDLE DeviceFolderWatch::Handle() const { return object_->Watching() ? handle_ : nullptr; }

}  // namespace tavrik::hid
