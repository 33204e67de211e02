/*
 * Runs the hidraw backend over FakeHidrawTree, installed with SetBackend, so the win:: HID calls
 * the program uses (Open, ReadReport, WriteReport, HidD_*, HidP_*) go to it. Tests add nodes to
 * the fake sysfs tree and check the Windows-style paths the backend builds from them. They then
 * talk to the node through the peer socket: routing input by report ID, adding and dropping the
 * zero ID byte, and failing once the node is gone. Last, they follow the device folder watch
 * through node changes, refused or missing watches, and a folder that is replaced.
 */
#include "platform/hid/hidraw_backend.h"
#include "tests/hid/fake_hidraw_tree.h"
#include "platform/os/event.h"
#include "tests/hid/hid_test_util.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/products.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/socket.h>

namespace tavrik::hid {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Handle;
using test::Open;
using win::HidIoResult;

const Bytes kConsumerNoIds = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x01, 0x26, 0xFF, 0x03, 0x19, 0x01,
                              0x2A, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0x91, 0x00, 0xC0};

// The hidraw backend over a fake tree, installed as the backend.
class FakeHidraw : public ::testing::Test {
protected:
    // Installing the backend is what routes the win:: calls in each test to this fake tree.
    void SetUp() override {
        backend = tree.MakeBackend();
        SetBackend(backend);
    }
    void TearDown() override {
        // The backend is uninstalled before it is released, so no win:: call can reach it after
        // that.
        SetBackend(nullptr);
        backend.reset();
    }

    void AddNode(const std::string& name, const std::string& hidId, const std::string& seq, int interfaceNumber,
                 int interfaces, const Bytes& descriptor) {
        tree.AddNode(name, hidId, seq, interfaceNumber, interfaces, descriptor);
    }
    int Peer(const std::string& name) { return tree.Peer(name); }

    // One path for each collection of each node, in the order the backend lists them.
    std::vector<std::wstring> Paths() {
        std::vector<std::shared_ptr<Node>> nodes;
        EXPECT_TRUE(backend->ListNodes(&nodes));
        std::vector<std::wstring> out;
        for (const auto& n : nodes)
            for (std::size_t i = 0; i < n->CollectionCount(); ++i) out.push_back(n->Path(i));
        return out;
    }

    test::FakeHidrawTree tree;
    // This binds to the tree's member; tree is declared first, so it exists before this reference
    // is taken.
    const fs::path& sys = tree.Sys();
    std::shared_ptr<Backend> backend;
};

TEST_F(FakeHidraw, EnumeratesCollectionsFromSysfsAndSkipsVanishedNodes) {
    // Interface 1 of the keyboard cable has four collections, so with the two single-collection
    // nodes the list holds 6 paths.
    const Bytes composite = devsim::MakeDeviceDescription(devsim::ProductKind::KeyboardCable).interfaces[1].descriptor;
    AddNode("hidraw10", "0003:3151:4010", "000A", 1, 2, composite);
    AddNode("hidraw2", "0003:046D:C077", "0003", 0, 1, kConsumerNoIds);
    AddNode("hidraw3", "0005:046D:B33C", "0004", 0, 1, kConsumerNoIds);
    // A node whose device went away between listing and reading.
    fs::create_directories(sys / "class" / "hidraw" / "hidraw5");
    fs::create_directory_symlink(sys / "devices" / "gone", sys / "class" / "hidraw" / "hidraw5" / "device");

    // hidraw2 comes before hidraw10, so nodes are ordered by number rather than as text. hidraw5,
    // whose device link points at nothing, does not appear at all.
    auto paths = Paths();
    const std::wstring guid = L"#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    ASSERT_EQ(paths.size(), 6u);
    EXPECT_EQ(paths[0], L"\\\\?\\hid#vid_046d&pid_c077#hidraw2&0003" + guid);
    EXPECT_EQ(paths[1].find(L"vid_"), std::wstring::npos);  // Bluetooth
    // mi_01 appears for the two-interface device and not for the single-interface ones, and the
    // sequence "000A" shows up in lower case.
    EXPECT_EQ(paths[2], L"\\\\?\\hid#vid_3151&pid_4010&mi_01&col01#hidraw10&000a" + guid);
    EXPECT_EQ(paths[5], L"\\\\?\\hid#vid_3151&pid_4010&mi_01&col04#hidraw10&000a" + guid);

    Handle h(Open(paths[5], 0));
    ASSERT_TRUE(h.Valid());
    win::HIDD_ATTRIBUTES a;
    ASSERT_TRUE(win::HidD_GetAttributes(h, &a));
    EXPECT_EQ(a.VendorID, 0x3151);
    EXPECT_EQ(a.ProductID, 0x4010);
    // 0x0104 comes from the bcdDevice file AddNode writes.
    EXPECT_EQ(a.VersionNumber, 0x0104);
}

TEST_F(FakeHidraw, RoutesInputReportsByIdAndWritesThroughTheNode) {
    const Bytes composite = devsim::MakeDeviceDescription(devsim::ProductKind::KeyboardCable).interfaces[1].descriptor;
    AddNode("hidraw0", "0003:3151:4010", "0001", 1, 2, composite);
    auto paths = Paths();
    ASSERT_EQ(paths.size(), 4u);
    // Of the four collections, paths[2] receives input reports and paths[3] carries commands.
    Handle events(Open(paths[2]));
    Handle command(Open(paths[3]));
    ASSERT_TRUE(events.Valid());
    ASSERT_TRUE(command.Valid());
    const int peer = Peer("hidraw0");
    ASSERT_GE(peer, 0);

    Bytes request = devsim::BuildCommandReport(0x03, 37, 0);
    win::DWORD n = 0;
    ASSERT_EQ(win::WriteReport(command, request.data(), 64, &n, 500, nullptr), HidIoResult::Ok);
    Bytes got(128);
    ASSERT_EQ(::recv(peer, got.data(), got.size(), 0), 64);
    got.resize(64);
    EXPECT_EQ(got, request);

    const Bytes event = {0x03, 0x02, 0x11};
    // The node sends an input report with ID 0x03 and then a 64-byte reply beginning 0x04. Each
    // must reach its own handle, not just the first reader.
    ASSERT_EQ(::send(peer, event.data(), event.size(), 0), 3);
    Bytes reply(64, 0x04);
    ASSERT_EQ(::send(peer, reply.data(), reply.size(), 0), 64);
    Bytes buffer(64);
    ASSERT_EQ(win::ReadReport(events, buffer.data(), 3, &n, 1000, nullptr), HidIoResult::Ok);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(buffer[1] | (buffer[2] << 8), 0x1102);
    ASSERT_EQ(win::ReadReport(command, buffer.data(), 64, &n, 1000, nullptr), HidIoResult::Ok);
    EXPECT_EQ(buffer, reply);
    // Both packets have been taken, so a zero-wait read finds nothing and times out.
    EXPECT_EQ(win::ReadReport(command, buffer.data(), 64, &n, 0, nullptr), HidIoResult::TimedOut);

    // The node's end closing is an unplug: a waiting read fails at once.
    ::shutdown(peer, SHUT_RDWR);
    EXPECT_EQ(win::ReadReport(events, buffer.data(), 3, &n, 5000, nullptr), HidIoResult::Failed);
    EXPECT_EQ(win::WriteReport(command, request.data(), 64, &n, 500, nullptr), HidIoResult::Failed);
}

TEST_F(FakeHidraw, NodesWithoutReportIdsGetAndLoseTheZeroByte) {
    AddNode("hidraw1", "0003:1234:5678", "0002", 0, 1, kConsumerNoIds);
    auto paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    Handle h(Open(paths[0]));
    ASSERT_TRUE(h.Valid());
    const int peer = Peer("hidraw1");
    const Bytes data = {0x34, 0x02};
    // The device sends 2 bytes. The reader gets 3, with a 0x00 in front standing for the report ID
    // that this node does not have.
    ASSERT_EQ(::send(peer, data.data(), data.size(), 0), 2);
    Bytes buffer(3);
    win::DWORD n = 0;
    ASSERT_EQ(win::ReadReport(h, buffer.data(), 3, &n, 1000, nullptr), HidIoResult::Ok);
    EXPECT_EQ(buffer, (Bytes{0x00, 0x34, 0x02}));
    win::PHIDP_PREPARSED_DATA p = nullptr;
    ASSERT_TRUE(win::HidD_GetPreparsedData(h, &p));
    win::USAGE usages[2];
    std::uint32_t count = 2;
    EXPECT_EQ(win::HidP_GetUsages(win::HidP_Input, 0x0C, 0, usages, &count, p, buffer.data(), 3),
              win::HIDP_STATUS_SUCCESS);
    ASSERT_EQ(count, 1u);
    // The usage 0x0234 is read from bytes 0x34, 0x02 in low-byte-first order.
    EXPECT_EQ(usages[0], 0x0234);
    win::HidD_FreePreparsedData(p);

    const Bytes out = {0x00, 0x05, 0x00};
    ASSERT_EQ(win::WriteReport(h, out.data(), 3, &n, 500, nullptr), HidIoResult::Ok);
    Bytes got(16);
    // Going the other way, the leading 0x00 is dropped, so a 3-byte write reaches the node as 2
    // bytes.
    ASSERT_EQ(::recv(peer, got.data(), got.size(), 0), 2);
    EXPECT_EQ(got[0], 0x05);
}

TEST_F(FakeHidraw, ReplugUnderTheSameNodeNameIsANewInterface) {
    AddNode("hidraw1", "0003:1234:5678", "0002", 0, 1, kConsumerNoIds);
    auto before = Paths();
    Handle h(Open(before[0], win::GENERIC_READ));
    ASSERT_TRUE(h.Valid());
    // Same node name with a new sequence (0007): the path changes, the old handle fails, and the
    // old path no longer opens.
    AddNode("hidraw1", "0003:1234:5678", "0007", 0, 1, kConsumerNoIds);
    auto after = Paths();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0], before[0]);
    Bytes buffer(3);
    win::DWORD n = 0;
    EXPECT_EQ(win::ReadReport(h, buffer.data(), 3, &n, 0, nullptr), HidIoResult::Failed);
    EXPECT_EQ(Open(before[0], 0), win::INVALID_HANDLE_VALUE);
}

TEST_F(FakeHidraw, DeviceFileWithoutPermissionRefusesReadingButNotThePresenceCheck) {
    AddNode("hidraw4", "0003:1234:5678", "0002", 0, 1, kConsumerNoIds);
    // Only the owner bits decide here, so removing them refuses the open even when the tests run
    // as root.
    tree.SetAccess("hidraw4", false);
    auto paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    Handle reader(Open(paths[0], win::GENERIC_READ));
    EXPECT_FALSE(reader.Valid());
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    // Access 0 asks only whether the device is there, which needs no permission on the device
    // file.
    Handle presence(Open(paths[0], 0));
    EXPECT_TRUE(presence.Valid());
}

// Whether the notice was signalled: looked at without waiting where it must
// not be (the folder's watch queues its events before the change returns),
// waited for where it must.
bool Signalled(win::HANDLE notice, bool expected) {
    // The wait is bounded by WaitBoundMs(5000) where a signal is expected, and is 0 where none may
    // come.
    const win::DWORD wait = expected ? static_cast<win::DWORD>(tavrik::test::WaitBoundMs(5000)) : 0;
    return win::WaitForSingleObject(notice, wait) == win::WAIT_OBJECT_0;
}

TEST_F(FakeHidraw, TheDeviceFolderTellsOfNodesComingGoingAndGettingAccess) {
    const win::HANDLE notice = backend->ChangeNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(win::GetHidChangeNotice(), notice);
    // ttyS9 is in the device folder but is not a hidraw node, so changes to it must not signal.
    const fs::path other = tree.Dev() / "ttyS9";
    const struct {
        const char* name;
        std::function<void()> change;
        bool signalled;
        std::size_t listed;  // interfaces listed after it
    } steps[] = {
        {"another kind of device file made", [&] { std::ofstream(other) << ""; }, false, 0},
        {"a node plugged", [&] { AddNode("hidraw3", "0003:1234:5678", "0002", 0, 1, kConsumerNoIds); }, true, 1},
        {"its access taken", [&] { tree.SetAccess("hidraw3", false); }, true, 1},
        {"the other file's permissions changed", [&] { fs::permissions(other, fs::perms::none); }, false, 1},
        {"its access given", [&] { tree.SetAccess("hidraw3", true); }, true, 1},
        // The kernel removes the device file before the class entry: the
        // node is gone from then on.
        {"its device file removed", [&] { tree.RemoveDeviceFile("hidraw3"); }, true, 0},
        {"its class entry removed", [&] { tree.RemoveClassEntry("hidraw3"); }, false, 0},
        {"the other file removed", [&] { fs::remove(other); }, false, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Drains any signal left by an earlier step, so each check sees only its own step's
        // change.
        while (win::WaitForSingleObject(notice, 0) == win::WAIT_OBJECT_0) {
        }
        step.change();
        EXPECT_EQ(Signalled(notice, step.signalled), step.signalled);
        EXPECT_EQ(Paths().size(), step.listed);
    }
}

// A watch that cannot start leaves the backend without a notice until it is
// asked to start it again and it can: a device folder made at last, or a
// user's inotify instances free again.
TEST_F(FakeHidraw, AWatchThatCouldNotStartStartsWhenAskedOnceItCan) {
    tavrik::test::TempDir other;
    const fs::path missing = other.Path() / "dev";
    const struct {
        const char* name;
        std::function<std::shared_ptr<Backend>()> make;
        std::function<void()> allow;
    } cases[] = {
        {"no device folder", [&] { return MakeHidrawBackend(other.Path() / "sys", missing); },
         [&] { fs::create_directories(missing); }},
        {"the watches refused",
         [&] {
             tree.RefuseWatches(true);
             return tree.MakeBackend();
         },
         [&] { tree.RefuseWatches(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Backend> unwatched = c.make();
        EXPECT_EQ(unwatched->ChangeNotice(), nullptr);
        EXPECT_FALSE(unwatched->RestartChangeNotice());
        EXPECT_EQ(unwatched->ChangeNotice(), nullptr);
        c.allow();
        EXPECT_TRUE(unwatched->RestartChangeNotice());
        const win::HANDLE notice = unwatched->ChangeNotice();
        ASSERT_NE(notice, nullptr);
        // A watch that runs is kept as it is.
        EXPECT_TRUE(unwatched->RestartChangeNotice());
        EXPECT_EQ(unwatched->ChangeNotice(), notice);
    }
    // Each refusal counts: one when the backend was made and one at the restart that was refused,
    // giving 2.
    EXPECT_EQ(tree.RefusedWatches(), 2);
}

// The device folder deleted, or moved away (its watch would follow it), ends
// the notice after a last signal; asked to start again, the backend watches
// the folder made in its place.
TEST_F(FakeHidraw, ADeviceFolderThatWentAwayEndsTheNoticeUntilTheNewOneIsWatched) {
    // Both kinds run on one backend. The second kind starts from the watch that the first kind's
    // restart set up.
    for (const auto& gone : test::FakeHidrawTree::kFoldersGone) {
        SCOPED_TRACE(gone.name);
        const win::HANDLE notice = backend->ChangeNotice();
        ASSERT_NE(notice, nullptr);
        tree.ReplaceDeviceFolder(gone.how);
        EXPECT_TRUE(Signalled(notice, true));
        EXPECT_EQ(backend->ChangeNotice(), nullptr);
        EXPECT_EQ(win::GetHidChangeNotice(), nullptr);

        // The global restart reaches the installed backend, which then watches the empty folder
        // made in place of the old one.
        EXPECT_TRUE(win::RestartHidChangeNotice());
        const win::HANDLE again = backend->ChangeNotice();
        ASSERT_NE(again, nullptr);
        AddNode("hidraw3", "0003:1234:5678", "0002", 0, 1, kConsumerNoIds);
        EXPECT_TRUE(Signalled(again, true));
        EXPECT_EQ(Paths().size(), 1u);
        tree.RemoveDeviceFile("hidraw3");
        tree.RemoveClassEntry("hidraw3");
        EXPECT_TRUE(Signalled(again, true));
    }
}

}  // namespace
}  // namespace tavrik::hid
