#pragma once

// A fake sysfs tree and device folder for the hidraw backend: each node has
// its USB device, interface and HID device folders, its class link and a
// device file, as the kernel lays them out. The backend opens a node as a
// socketpair end (the test holds the other) while the device file grants
// reading, as the kernel checks it.

#include "platform/hid/change_notice.h"
#include "platform/hid/hid_backend.h"
#include "tests/support/temp_home.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrik::hid::test {

class FakeHidrawTree {
public:
    FakeHidrawTree();
    ~FakeHidrawTree();
    FakeHidrawTree(const FakeHidrawTree&) = delete;
    FakeHidrawTree& operator=(const FakeHidrawTree&) = delete;

    // A hidraw backend over the tree (its own folder watch).
    std::shared_ptr<Backend> MakeBackend();
    // While refused, the backends' watches of the device folder cannot
    // start, as when the user's inotify instances are used up.
    void RefuseWatches(bool refused);
    // How often a watch was refused.
    int RefusedWatches();

    // Plugs a node: hidId as "0003:3151:4010", seq the HID device's sequence
    // (a new one for every plug-in); the device file is made anew, with or
    // without access for the user.
    void AddNode(const std::string& name, const std::string& hidId, const std::string& seq, int interfaceNumber,
                 int interfaces, const std::vector<std::uint8_t>& descriptor, bool access = true);
    // Removes the node's device file and then its class entry, as an unplug does.
    void RemoveDeviceFile(const std::string& name);
    void RemoveClassEntry(const std::string& name);
    // Gives or takes the device file's read and write permission.
    void SetAccess(const std::string& name, bool granted);

    enum class FolderGone { Deleted, MovedAway };
    struct FolderGoneCase {
        const char* name;
        FolderGone how;
    };
    // Each way a device folder goes, named for the tests' traces.
    static constexpr FolderGoneCase kFoldersGone[] = {{"deleted", FolderGone::Deleted},
                                                      {"moved away", FolderGone::MovedAway}};
    // The device folder goes with its files, and an empty one is made in its place.
    void ReplaceDeviceFolder(FolderGone how);

    // The test's end of the node's socketpair; -1 while it was not opened.
    int Peer(const std::string& name);
    // How often opening the node was refused for want of access.
    int RefusedOpens(const std::string& name);

    const std::filesystem::path& Sys() const { return sys_; }
    const std::filesystem::path& Dev() const { return dev_; }

private:
    int OpenNode(const std::filesystem::path& device);
    std::unique_ptr<DeviceFolderWatch> StartWatch(const std::filesystem::path& folder, const std::string& prefix);

    tavrik::test::TempDir dir_;
    std::filesystem::path sys_, dev_;
    std::mutex mutex_;
    std::map<std::string, int> peers_;
    std::map<std::string, int> refused_;
    bool watchesRefused_ = false;
    int refusedWatches_ = 0;
    int foldersMoved_ = 0;
};

}  // namespace tavrik::hid::test
