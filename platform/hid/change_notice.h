#pragma once

// The hot-plug notices of the HID backends: an object a backend signals when
// its nodes may have come, gone or changed their access, so that whoever
// lists them waits for the notice instead of listing on a clock.

#include "platform/files/win_types.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tavrik::hid {

// An auto-reset event: a wait takes the signal, and a signal given while
// nobody waits stays until the next wait. The backend keeps it, and a thread
// of the backend's may keep it too: it lives as long as its last keeper.
class ChangeSignal {
public:
    ChangeSignal();
    ~ChangeSignal();
    ChangeSignal(const ChangeSignal&) = delete;
    ChangeSignal& operator=(const ChangeSignal&) = delete;

    void Signal();
    win::HANDLE Handle() const { return handle_; }

private:
    win::HANDLE handle_ = nullptr;
};

// Watches a folder of device files: signalled when a file whose name starts
// with `prefix` is created, removed, renamed, or changes its attributes
// (permissions, owner, access list), and when the watch overflowed. Files of
// other names wake no waiter.
class DeviceFolderWatch {
public:
    // Null when the folder cannot be watched: it is not there, or the user's
    // inotify instances or watches are used up.
    static std::unique_ptr<DeviceFolderWatch> Start(const std::filesystem::path& folder, std::string prefix);
    ~DeviceFolderWatch();
    DeviceFolderWatch(const DeviceFolderWatch&) = delete;
    DeviceFolderWatch& operator=(const DeviceFolderWatch&) = delete;

    // Null once the folder itself went away, deleted or moved elsewhere (its
    // watch ended): a watch of the folder made in its place is a new one.
    win::HANDLE Handle() const;

private:
    class Object;
    explicit DeviceFolderWatch(std::shared_ptr<Object> object);
    std::shared_ptr<Object> object_;
    win::HANDLE handle_ = nullptr;
};

}  // namespace tavrik::hid
