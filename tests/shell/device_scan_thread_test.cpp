// The scan thread as it runs in the program: a first pass at its start that
// shows the window, then a pass whenever the HID layer's hot-plug notice
// says something changed, on the in-process sim bus and on the hidraw
// backend over a fake device folder. The safety bound that would find a
// change without its notice is taken away here, so each device seen proves
// its notice (or, for an interface that could not be opened, the retry pace).

#include <atomic>
#include <string>
#include <thread>

#include "link/base/product_ids.h"
#include "platform/hid/hid_api.h"
#include "platform/os/event.h"
#include "platform/os/handle.h"
#include "shell/main/device_scan_thread.h"
#include "tests/hid/fake_hidraw_tree.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tools/devsim/products.h"

namespace discoverytest {
namespace {

using Calls = std::vector<std::string>;

class DeviceScanThreadTest : public DiscoveryTest {
protected:
    void TearDown() override {
        StopScan();
        DiscoveryTest::TearDown();
    }

    void StartScan() {
        stop_ = win::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(stop_, nullptr);
        thread_ = std::thread([this] {
            RunDeviceScan(*window_, stop_, DeviceScanPace{40, win::INFINITE});
            ended_ = true;
        });
    }

    // The scan sends its messages to this thread's window: pump while it ends.
    void StopScan() {
        if (!thread_.joinable()) return;
        win::SetEvent(stop_);
        EXPECT_TRUE(mainwndtest::PumpUntil([&] { return ended_.load(); }));
        thread_.join();
        win::CloseHandle(stop_);
    }

    // Pumps until the bound and lost calls since the last look are `calls`
    // (in any order when `anyOrder`); false when they were not.
    bool SeeCalls(const Calls& calls, bool anyOrder = true) {
        std::vector<std::string> seen;
        const bool done = mainwndtest::PumpUntil([&] {
            seen = window_->BoundAndLost();
            return seen.size() >= calls.size();
        });
        window_->calls.clear();
        if (anyOrder) {
            std::sort(seen.begin(), seen.end());
            Calls sorted = calls;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(seen, sorted);
            return done && seen == sorted;
        }
        EXPECT_EQ(seen, calls);
        return done && seen == calls;
    }

    bool FirstPassOver() {
        return mainwndtest::PumpUntil([&] { return window_->activations > 0; });
    }

    win::HANDLE stop_ = nullptr;
    std::thread thread_;
    std::atomic<bool> ended_{false};
};

TEST_F(DeviceScanThreadTest, TheFirstPassShowsTheWindowAndBindsInTheListingsOrder) {
    struct Case {
        const char* name;
        std::vector<ProductKind> plugged;
        Calls bound;  // in order
    };
    // Each interface's consumer collection (col03) is listed before its
    // control collection (col04); the devices in the order they came.
    const Case cases[] = {
        {"no device", {}, {}},
        {"keyboard, mouse and pad",
         {ProductKind::KeyboardCable, ProductKind::MouseCable, ProductKind::MousePad},
         {"bound 1", "bound 0", "bound 5", "bound 4", "bound 9", "bound 8"}},
        {"pad before mouse on its receiver",
         {ProductKind::MousePad, ProductKind::MouseReceiver},
         {"bound 9", "bound 8", "bound 7", "bound 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::devsim::SimFixture bus;
        for (ProductKind kind : c.plugged) bus.Plug(kind);
        Open();
        StartScan();
        ASSERT_TRUE(FirstPassOver());
        EXPECT_EQ(window_->activations, 1);
        EXPECT_EQ(window_->BoundAndLost(), c.bound);
        StopScan();
        CloseWindow();
        ended_ = false;
    }
}

TEST_F(DeviceScanThreadTest, ADevicePluggedOrUnpluggedWhileTheScanWaitsIsBoundOrDropped) {
    Emulator& keyboard = sim_.Plug(ProductKind::KeyboardCable);
    Open();
    StartScan();
    ASSERT_TRUE(SeeCalls({"bound 0", "bound 1"}));
    ASSERT_TRUE(FirstPassOver());

    Emulator& mouse = sim_.Plug(ProductKind::MouseCable);
    ASSERT_TRUE(SeeCalls({"bound 4", "bound 5"}));
    EXPECT_EQ(ShownEntries(), (std::vector<int>{kMouseEntry, kKeyboardEntry}));

    keyboard.Unplug();
    ASSERT_TRUE(SeeCalls({"lost 0", "lost 1"}, false));
    EXPECT_EQ(ShownEntries(), std::vector<int>{kMouseEntry});

    // With every slot bound the pass opens the bound paths to see them.
    for (ProductKind kind :
         {ProductKind::KeyboardCable, ProductKind::KeyboardReceiver, ProductKind::MouseReceiver, ProductKind::MousePad})
        sim_.Plug(kind);
    ASSERT_TRUE(SeeCalls({"bound 0", "bound 1", "bound 2", "bound 3", "bound 6", "bound 7", "bound 8", "bound 9"}));
    ASSERT_TRUE(window_->AllSlotsConnected());
    mouse.Unplug();
    ASSERT_TRUE(SeeCalls({"lost 4", "lost 5"}, false));
}

// Nothing tells of another program letting go of an interface: the scan
// tries again at its pace until it can open it.
TEST_F(DeviceScanThreadTest, AnInterfaceHeldByAnotherProgramIsBoundOnceItIsLetGo) {
    const struct {
        const char* name;
        win::DWORD share;
    } cases[] = {
        {"held unshared: the scan cannot look at it", 0},
        {"held sharing reads only: the page cannot open it", win::FILE_SHARE_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::devsim::SimFixture bus;
        Emulator& mouse = bus.Plug(ProductKind::MouseCable);
        Open();
        win::HANDLE holder = win::CreateFileW(mouse.InterfacePath(4).c_str(), win::GENERIC_READ | win::GENERIC_WRITE,
                                              c.share, nullptr, win::OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, win::INVALID_HANDLE_VALUE);
        StartScan();
        ASSERT_TRUE(FirstPassOver());
        EXPECT_FALSE(PageOf(kMouseEntry)->CommandChannel().IsOpen());
        win::CloseHandle(holder);
        // Each try that the page could not open is a "bound 4" too: the
        // page's open channel tells.
        EXPECT_TRUE(mainwndtest::PumpUntil([&] { return PageOf(kMouseEntry)->CommandChannel().IsOpen(); }));
        StopScan();
        CloseWindow();
        ended_ = false;
    }
}

// The hidraw backend over a device folder of its own.
class HidrawScanThreadTest : public DeviceScanThreadTest {
protected:
    void SetUp() override {
        DeviceScanThreadTest::SetUp();
        backend_ = tree_.MakeBackend();
        tavrik::hid::SetBackend(backend_);
    }
    void TearDown() override {
        DeviceScanThreadTest::TearDown();
        tavrik::hid::SetBackend(nullptr);
        backend_.reset();
    }

    // The keyboard's HID interface (1 of 2) under the node name.
    void PlugKeyboard(const std::string& name, const std::string& seq, bool access = true) {
        tree_.AddNode(name, "0003:3151:4010", seq, 1, 2,
                      tavrik::devsim::MakeDeviceDescription(ProductKind::KeyboardCable).interfaces[1].descriptor,
                      access);
    }

    tavrik::hid::test::FakeHidrawTree tree_;
    std::shared_ptr<tavrik::hid::Backend> backend_;
};

TEST_F(HidrawScanThreadTest, NodesComingGoingAndGivenAccessAreSeenByTheirNotices) {
    Open();
    ASSERT_NE(win::GetHidChangeNotice(), nullptr);
    StartScan();
    ASSERT_TRUE(FirstPassOver());
    EXPECT_TRUE(window_->BoundAndLost().empty());

    PlugKeyboard("hidraw3", "0001");
    ASSERT_TRUE(SeeCalls({"bound 0", "bound 1"}));
    EXPECT_NE(window_->Slots()[0].devicePath.find(L"hidraw3&0001"), std::wstring::npos);

    // The kernel removes the device file first; the class entry follows.
    tree_.RemoveDeviceFile("hidraw3");
    ASSERT_TRUE(SeeCalls({"lost 0", "lost 1"}, false));
    tree_.RemoveClassEntry("hidraw3");

    // Its device file comes without access for the user, as the kernel makes
    // it; the rules give access a moment later.
    PlugKeyboard("hidraw3", "0002", false);
    ASSERT_TRUE(mainwndtest::PumpUntil([&] { return tree_.RefusedOpens("hidraw3") > 0; }));
    tree_.SetAccess("hidraw3", true);
    ASSERT_TRUE(SeeCalls({"bound 0", "bound 1"}));
    EXPECT_NE(window_->Slots()[0].devicePath.find(L"hidraw3&0002"), std::wstring::npos);
}

}  // namespace
}  // namespace discoverytest
