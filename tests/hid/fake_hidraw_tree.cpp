/*
 * Builds the sysfs and device folders for the hidraw backend inside a temporary directory and
 * hands the backend two hooks: OpenNode and StartWatch. OpenNode turns each open into a
 * socketpair. It returns one end to the backend and keeps the other as the node's peer, keyed by
 * node name, so the test can send and receive the node's traffic. StartWatch can be made to fail
 * and counts each refusal. The peers, the refusal counts and the watch flag sit behind one mutex.
 */
#include "tests/hid/fake_hidraw_tree.h"

#include "platform/hid/hidraw_backend.h"

#include <cerrno>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik::hid::test {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders, then replaces any old contents with the text.
void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

FakeHidrawTree::FakeHidrawTree() : sys_(dir_.Path() / "sys"), dev_(dir_.Path() / "dev") {
    fs::create_directories(sys_);
    fs::create_directories(dev_);
}

// Only the test's ends are closed here; the backend's ends belong to the backend.
FakeHidrawTree::~FakeHidrawTree() {
    for (auto& [name, fd] : peers_) ::close(fd);
}

// Both lambdas capture this, so the tree must outlive the backend. The fixture in hidraw_test
// declares the tree before the backend, so the tree is destroyed after it.
std::shared_ptr<Backend> FakeHidrawTree::MakeBackend() {
    return MakeHidrawBackend(
        sys_, dev_, [this](const fs::path& p) { return OpenNode(p); },
        [this](const fs::path& folder, const std::string& prefix) { return StartWatch(folder, prefix); });
}

void FakeHidrawTree::RefuseWatches(bool refused) {
    std::lock_guard lock(mutex_);
    watchesRefused_ = refused;
}

int FakeHidrawTree::RefusedWatches() {
    std::lock_guard lock(mutex_);
    return refusedWatches_;
}

// The lock covers only the flag and the counter; the real watch is started after the lock is
// released.
std::unique_ptr<DeviceFolderWatch> FakeHidrawTree::StartWatch(const fs::path& folder, const std::string& prefix) {
    {
        std::lock_guard lock(mutex_);
        if (watchesRefused_) {
            ++refusedWatches_;
            return nullptr;
        }
    }
    return DeviceFolderWatch::Start(folder, prefix);
}

void FakeHidrawTree::AddNode(const std::string& name, const std::string& hidId, const std::string& seq,
                             int interfaceNumber, int interfaces, const std::vector<std::uint8_t>& descriptor,
                             bool access) {
    const fs::path usb = sys_ / "devices" / ("usb-" + name);
    const fs::path itf = usb / ("1-1:1." + std::to_string(interfaceNumber));
    const fs::path hid = itf / (hidId + "." + seq);
    WriteFile(usb / "bNumInterfaces", " " + std::to_string(interfaces) + "\n");
    WriteFile(usb / "bcdDevice", "0104\n");
    WriteFile(itf / "bInterfaceNumber", "0" + std::to_string(interfaceNumber) + "\n");
    // Each part of hidId is padded with ":0000". For "0003:3151:4010", substr(0,4), substr(5,4)
    // and substr(10,4) give "0003", "3151" and "4010", and the line reads
    // HID_ID=0003:00003151:00004010.
    WriteFile(hid / "uevent", "DRIVER=hid-generic\nHID_ID=" + hidId.substr(0, 4) + ":0000" + hidId.substr(5, 4) +
                                  ":0000" + hidId.substr(10, 4) + "\nHID_NAME=Test\n");
    WriteFile(hid / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
    fs::create_directories(sys_ / "class" / "hidraw" / name);
    // Removing the old link first lets a plug under a name already used point its class link at
    // the new HID folder.
    fs::remove(sys_ / "class" / "hidraw" / name / "device");
    fs::create_directory_symlink(hid, sys_ / "class" / "hidraw" / name / "device");
    // The kernel makes the device file after the class entry, anew at every
    // plug-in, and with its permissions: it comes whole, by a rename.
    fs::remove(dev_ / name);
    const fs::path made = dev_ / (".new-" + name);
    WriteFile(made, "");
    if (!access) fs::permissions(made, fs::perms::none);
    fs::rename(made, dev_ / name);
}

void FakeHidrawTree::RemoveDeviceFile(const std::string& name) { fs::remove(dev_ / name); }

void FakeHidrawTree::RemoveClassEntry(const std::string& name) { fs::remove_all(sys_ / "class" / "hidraw" / name); }

void FakeHidrawTree::SetAccess(const std::string& name, bool granted) {
    fs::permissions(dev_ / name, granted ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
}

void FakeHidrawTree::ReplaceDeviceFolder(FolderGone how) {
    if (how == FolderGone::Deleted)
        fs::remove_all(dev_);
    else
        fs::rename(dev_, dir_.Path() / ("dev.moved" + std::to_string(++foldersMoved_)));
    fs::create_directories(dev_);
}

int FakeHidrawTree::OpenNode(const fs::path& device) {
    // The tests may run as root, whom the kernel lets open anything: the
    // file's owner bits decide here.
    struct stat st {};
    // Any stat failure is reported as ENOENT, whatever the real cause was.
    if (::stat(device.c_str(), &st) != 0) {
        errno = ENOENT;
        return -1;
    }
    const std::string name = device.filename().string();
    std::lock_guard lock(mutex_);
    if ((st.st_mode & S_IRUSR) == 0) {
        ++refused_[name];
        errno = EACCES;
        return -1;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return -1;
    // Opening a node again closes the previous peer, so Peer always gives the end of the latest
    // open.
    if (peers_.count(name)) ::close(peers_[name]);
    peers_[name] = fds[1];
    return fds[0];
}

int FakeHidrawTree::RefusedOpens(const std::string& name) {
    std::lock_guard lock(mutex_);
    return refused_.count(name) ? refused_[name] : 0;
}

int FakeHidrawTree::Peer(const std::string& name) {
    std::lock_guard lock(mutex_);
    return peers_.count(name) ? peers_[name] : -1;
}

}  // namespace tavrik::hid::test
