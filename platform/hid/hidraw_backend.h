#pragma once

// The real HID backend: hidraw device nodes described by sysfs.

#include "platform/hid/change_notice.h"
#include "platform/hid/hid_backend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tavrik::hid {

// Opens a device node for reading and writing, non-blocking; -1 on failure.
// Tests pass one that hands out a socketpair end instead of a device file.
using NodeOpener = std::function<int(const std::filesystem::path& devicePath)>;

// Starts the watch of the device folder for files whose names start with
// `prefix`; null when it cannot be had (DeviceFolderWatch::Start). Tests pass
// one that refuses while they say so, as a desktop whose inotify instances
// are used up does.
using FolderWatchStarter =
    std::function<std::unique_ptr<DeviceFolderWatch>(const std::filesystem::path& folder, const std::string& prefix)>;

// sysRoot holds class/hidraw/<node>/device/... (uevent, report_descriptor,
// and above it the USB interface and device); devRoot holds the <node>
// device files: a node is listed only while its file is there, and the
// backend's hot-plug notice watches that folder. A watch that could not
// start or has ended (the folder deleted or moved away) is started again by
// RestartChangeNotice. Tests point both at a fake tree.
std::shared_ptr<Backend> MakeHidrawBackend(const std::filesystem::path& sysRoot, const std::filesystem::path& devRoot,
                                           NodeOpener opener = nullptr, FolderWatchStarter startWatch = nullptr);

}  // namespace tavrik::hid
