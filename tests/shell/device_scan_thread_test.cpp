// The scan thread as it runs in the program: a first pass at its start that
// shows the window, then a pass whenever the HID layer's hot-plug notice
// says something changed, on the in-process sim bus and on the hidraw
// backend over a fake device folder. The safety bound that would find a
// change without its notice is taken away here, so each device seen proves
// its notice (or, for an interface that could not be opened, the retry pace).
//
// The pace after a pass that left something to try again is seen through
// the loop's waits, scripted on the test thread: a wait looks at the stop
// event and the notice as they are, and finding neither stands for its time
// having passed, so minutes of the scan's life take no time and no test
// reads a clock.

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <thread>

#include "link/base/product_ids.h"
#include "link/debug_log.h"
#include "platform/files/folders.h"
#include "platform/hid/hid_api.h"
#include "platform/os/event.h"
#include "platform/os/handle.h"
#include "shell/main/device_scan_thread.h"
#include "tests/hid/fake_hidraw_tree.h"
#include "tests/hid/hid_test_util.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tools/devsim/products.h"

namespace discoverytest {
namespace {

using Calls = std::vector<std::string>;
using tavrik::hid::test::Handle;

// A wait of the scan's loop: how long it asked for, and whether a notice
// ended it (else its time passed in full).
struct Wait {
    win::DWORD ms = 0;
    bool noticed = false;
};

// The loop adds a look at the stop event to the waits below the notice bound.
constexpr win::DWORD kStopLookMs = 1;

win::DWORD DelayOf(const Wait& wait) {
    return wait.ms < DeviceScanPace{}.noticeBoundMs ? wait.ms - kStopLookMs : wait.ms;
}

// Checks that the waits, with nothing changing, keep the quick pace for
// about the quick time, then double up to the retry bound and stay there.
void ExpectBacksOff(std::span<const Wait> waits) {
    const DeviceScanPace pace;
    size_t i = 0;
    win::DWORD quickMs = 0;
    for (; i < waits.size() && DelayOf(waits[i]) == pace.retryMs; ++i) quickMs += pace.retryMs;
    EXPECT_GE(quickMs, pace.quickRetryMs);
    EXPECT_LT(quickMs, pace.quickRetryMs + pace.retryMs);
    ASSERT_GT(i, 0u);
    for (; i < waits.size() && DelayOf(waits[i]) < pace.retryBoundMs; ++i)
        EXPECT_EQ(DelayOf(waits[i]), 2 * DelayOf(waits[i - 1])) << "wait " << i;
    ASSERT_LT(i, waits.size()) << "the waits never grew to the bound";
    EXPECT_GT(2 * DelayOf(waits[i - 1]), pace.retryBoundMs) << "the waits leapt to the bound";
    for (; i < waits.size(); ++i) EXPECT_EQ(DelayOf(waits[i]), pace.retryBoundMs) << "wait " << i;
    for (const Wait& wait : waits) EXPECT_FALSE(wait.noticed);
}

// How many passes the waits bring within the first `ms` of their time.
size_t PassesWithin(std::span<const Wait> waits, win::DWORD ms) {
    size_t passes = 0;
    for (win::DWORD passed = 0; passes < waits.size() && passed < ms; ++passes) passed += waits[passes].ms;
    return passes;
}

// Whether the tries have slowed to the retry bound: the last wait was that
// long.
bool AtRetryBound(const std::vector<Wait>& waits) {
    return !waits.empty() && DelayOf(waits.back()) == DeviceScanPace{}.retryBoundMs;
}

// Whether the scan waits for notices with nothing to try again: the last
// wait was as long as the notice bound.
bool AtBound(const std::vector<Wait>& waits) {
    return !waits.empty() && waits.back().ms == DeviceScanPace{}.noticeBoundMs;
}

// The first wait from `first` on as long as the notice bound: the scan had
// its notice again. waits.size() when none was.
size_t FirstAtBoundFrom(const std::vector<Wait>& waits, size_t first) {
    size_t i = first;
    while (i < waits.size() && waits[i].ms != DeviceScanPace{}.noticeBoundMs) ++i;
    return i;
}

// Checks that the waits between two tries to set up the notice, none of
// which a notice ended, filled the retry bound and no more.
void ExpectTriedAgainAtTheBound(std::span<const Wait> between) {
    ASSERT_FALSE(between.empty());
    win::DWORD ms = 0;
    for (const Wait& wait : between) {
        EXPECT_FALSE(wait.noticed);
        ms += wait.ms;
    }
    EXPECT_GE(ms, DeviceScanPace{}.retryBoundMs);
    EXPECT_LT(ms - between.back().ms, DeviceScanPace{}.retryBoundMs);
}

// The first wait after the last one a notice ended.
size_t AfterNotices(const std::vector<Wait>& waits, size_t end) {
    size_t first = 0;
    for (size_t i = 0; i < end; ++i)
        if (waits[i].noticed) first = i + 1;
    return first;
}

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
            RunDeviceScan(*window_, stop_, DeviceScanPace{.retryMs = 40, .noticeBoundMs = win::INFINITE});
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

    // The scan's loop on this thread with the program's pace and its waits
    // scripted (see the top): `before` runs before each wait with the waits
    // so far, and the loop stops at wait `count`. The first wait is the look
    // before the first pass. Each wait is followed by a pass.
    std::vector<Wait> RunScripted(size_t count, const std::function<void(const std::vector<Wait>&)>& before = {}) {
        std::vector<Wait> waits;
        const Handle stop(win::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        RunDeviceScan(*window_, stop, DeviceScanPace{}, [&](win::DWORD n, const win::HANDLE* objects, win::DWORD ms) {
            if (waits.size() == count)
                win::SetEvent(stop);
            else if (before)
                before(waits);
            const win::DWORD result = win::WaitForMultipleObjects(n, objects, FALSE, 0);
            if (result != win::WAIT_OBJECT_0) waits.push_back({ms, result == win::WAIT_OBJECT_0 + 1});
            return result;
        });
        return waits;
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

// With its devices bound and its notices coming, the scan waits for them and
// passes anyway only once a minute, in case one was lost: an idle program is
// not woken every few seconds for it.
TEST_F(DeviceScanThreadTest, WithNothingToTryTheScanPassesAtMostOnceAMinute) {
    sim_.Plug(ProductKind::MouseCable);
    Open();
    const std::vector<Wait> waits = RunScripted(6);
    EXPECT_EQ(window_->BoundAndLost(), (Calls{"bound 5", "bound 4"}));
    const size_t quiet = AfterNotices(waits, waits.size());
    ASSERT_LT(quiet, 3u) << "only the plug's notice comes, at the start";
    for (size_t i = std::max<size_t>(quiet, 1); i < waits.size(); ++i) {
        EXPECT_FALSE(waits[i].noticed);
        EXPECT_GE(waits[i].ms, 60000u) << "wait " << i;
    }
}

// Another program holds an interface for good: the scan tries it every 40 ms
// for about a second, as it would a node getting its permissions, and then
// ever more rarely, up to the bound.
TEST_F(DeviceScanThreadTest, AnInterfaceThatNeverOpensIsTriedEverMoreRarely) {
    Emulator& mouse = sim_.Plug(ProductKind::MouseCable);
    Open();
    const Handle holder(tavrik::hid::test::Open(mouse.InterfacePath(4), win::GENERIC_READ | win::GENERIC_WRITE, 0));
    ASSERT_TRUE(holder.Valid());
    const std::vector<Wait> waits = RunScripted(60);
    EXPECT_EQ(window_->BoundAndLost(), Calls{"bound 5"});
    const size_t quiet = AfterNotices(waits, waits.size());
    ASSERT_LT(quiet, 3u) << "only the plug's notice comes, at the start";
    ExpectBacksOff(std::span(waits).subspan(quiet));
    // At a steady 40 ms pace a minute takes 1,463 passes.
    EXPECT_LE(PassesWithin(std::span(waits).subspan(quiet), 60000), 50u);
}

// Nothing tells of another program letting go of an interface: the scan's
// next try finds it, within the bound however long it was held.
TEST_F(DeviceScanThreadTest, AnInterfaceHeldByAnotherProgramIsBoundOnceItIsLetGo) {
    const struct {
        const char* name;
        win::DWORD share;
    } holds[] = {
        {"held unshared: the scan cannot look at it", 0},
        {"held sharing reads only: the page cannot open it", win::FILE_SHARE_READ},
    };
    const struct {
        const char* name;
        std::function<bool(const std::vector<Wait>&)> now;
    } letGos[] = {
        {"let go in the first second", [](const std::vector<Wait>& waits) { return waits.size() == 3; }},
        {"let go after the tries slowed to the bound",
         [](const std::vector<Wait>& waits) { return AtRetryBound(waits); }},
    };
    for (const auto& hold : holds) {
        for (const auto& letGo : letGos) {
            SCOPED_TRACE(std::string(hold.name) + ", " + letGo.name);
            tavrik::devsim::SimFixture bus;
            Emulator& mouse = bus.Plug(ProductKind::MouseCable);
            Open();
            Handle holder(
                tavrik::hid::test::Open(mouse.InterfacePath(4), win::GENERIC_READ | win::GENERIC_WRITE, hold.share));
            ASSERT_TRUE(holder.Valid());
            size_t letGoAt = 0;
            const std::vector<Wait> waits = RunScripted(50, [&](const std::vector<Wait>& sofar) {
                if (!holder.Valid() || !letGo.now(sofar)) return;
                EXPECT_FALSE(PageOf(kMouseEntry)->CommandChannel().IsOpen());
                holder.Reset();
                letGoAt = sofar.size();
            });
            ASSERT_GT(letGoAt, 0u) << "never let go";
            // Bound by the pass after the wait that followed the let-go:
            // nothing is left to try, and the scan waits for notices.
            EXPECT_TRUE(PageOf(kMouseEntry)->CommandChannel().IsOpen());
            EXPECT_LE(DelayOf(waits[letGoAt]), DeviceScanPace{}.retryBoundMs);
            for (size_t i = letGoAt + 1; i < waits.size(); ++i)
                EXPECT_EQ(waits[i].ms, DeviceScanPace{}.noticeBoundMs) << "wait " << i;
            CloseWindow();
        }
    }
}

// Once the tries have slowed, a notice or an interface newly left to try
// again (here found by the bound's pass, its notice lost) brings back the
// quick pace, which slows down again as before.
TEST_F(DeviceScanThreadTest, ANoticeOrAnotherInterfaceToTryBringsTheQuickPaceBack) {
    const struct {
        const char* name;
        bool noticed;
        std::function<void(tavrik::devsim::SimFixture&, std::deque<Handle>&)> change;
    } cases[] = {
        {"the pad plugged: a notice", true,
         [](tavrik::devsim::SimFixture& bus, std::deque<Handle>&) { bus.Plug(ProductKind::MousePad); }},
        {"the keyboard plugged and held, its notice lost", false,
         [](tavrik::devsim::SimFixture& bus, std::deque<Handle>& held) {
             Emulator& keyboard = bus.Plug(ProductKind::KeyboardCable);
             held.emplace_back(
                 tavrik::hid::test::Open(keyboard.InterfacePath(4), win::GENERIC_READ | win::GENERIC_WRITE, 0));
             ASSERT_TRUE(held.back().Valid());
             ASSERT_EQ(win::WaitForSingleObject(win::GetHidChangeNotice(), 0), win::WAIT_OBJECT_0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::devsim::SimFixture bus;
        Emulator& mouse = bus.Plug(ProductKind::MouseCable);
        Open();
        std::deque<Handle> held;
        held.emplace_back(tavrik::hid::test::Open(mouse.InterfacePath(4), win::GENERIC_READ | win::GENERIC_WRITE, 0));
        ASSERT_TRUE(held.back().Valid());
        size_t changedAt = 0;
        const std::vector<Wait> waits = RunScripted(100, [&](const std::vector<Wait>& sofar) {
            if (changedAt > 0 || !AtRetryBound(sofar)) return;
            c.change(bus, held);
            changedAt = sofar.size();
        });
        ASSERT_GT(changedAt, 0u) << "the tries never slowed to the bound";
        const size_t quiet = AfterNotices(waits, changedAt);
        ExpectBacksOff(std::span(waits).subspan(quiet, changedAt - quiet));
        EXPECT_EQ(waits[changedAt].noticed, c.noticed);
        ExpectBacksOff(std::span(waits).subspan(changedAt + 1));
        CloseWindow();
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
    EXPECT_NE(window_->boundPaths[0].find(L"hidraw3&0001"), std::wstring::npos);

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
    EXPECT_NE(window_->boundPaths[0].find(L"hidraw3&0002"), std::wstring::npos);
}

// The device folder deleted or moved away, and a new one made in its place:
// the watch ends with a last notice, the scan lists at its quick pace, sets
// the watch up again at its bound and is quiet again, and a plug into the
// new folder is seen by its notice.
TEST_F(HidrawScanThreadTest, ADeviceFolderMadeAnewIsWatchedAgainAtTheBound) {
    for (const auto& gone : tavrik::hid::test::FakeHidrawTree::kFoldersGone) {
        SCOPED_TRACE(gone.name);
        Open();
        size_t goneAt = 0;
        size_t pluggedAt = 0;
        const std::vector<Wait> waits = RunScripted(140, [&](const std::vector<Wait>& sofar) {
            if (goneAt == 0 && AtBound(sofar)) {
                tree_.ReplaceDeviceFolder(gone.how);
                goneAt = sofar.size();
            } else if (goneAt > 0 && pluggedAt == 0 && sofar.size() > goneAt + 1 && AtBound(sofar)) {
                PlugKeyboard("hidraw3", "0001");
                pluggedAt = sofar.size();
            }
        });
        ASSERT_GT(goneAt, 0u);
        EXPECT_TRUE(waits[goneAt].noticed) << "the watch's last notice";
        const size_t back = FirstAtBoundFrom(waits, goneAt + 1);
        ASSERT_LT(back, waits.size()) << "the scan never waited for a notice again";
        ExpectTriedAgainAtTheBound(std::span(waits).subspan(goneAt + 1, back - (goneAt + 1)));
        ASSERT_EQ(pluggedAt, back + 1);
        EXPECT_TRUE(waits[pluggedAt].noticed) << "the plug was found without its notice";
        EXPECT_EQ(window_->BoundAndLost(), (Calls{"bound 1", "bound 0"}));
        for (size_t i = pluggedAt + 1; i < waits.size(); ++i)
            EXPECT_EQ(waits[i].ms, DeviceScanPace{}.noticeBoundMs) << "wait " << i;
        CloseWindow();
        tree_.RemoveDeviceFile("hidraw3");
        tree_.RemoveClassEntry("hidraw3");
    }
}

struct LogFolder {
    const char* name;
    bool made;  // the program never makes it: an ordinary install has none
};

std::ostream& operator<<(std::ostream& out, const LogFolder& f) { return out << f.name; }

// The scan's lines about its watch among `text`'s lines, in order.
std::vector<std::string> ScanLines(std::istream& text) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        if (line.find("device scan: ") != std::string::npos) lines.push_back(line);
    return lines;
}

// The standard error from its making on, until Take; a test that stops early
// lets it go as it ends.
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    ~StderrCapture() {
        if (!taken_) testing::internal::GetCapturedStderr();
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    std::string Take() {
        taken_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

void ExpectRefusedThenBack(const std::vector<std::string>& lines) {
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("cannot be set up"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("set up again"), std::string::npos) << lines[1];
}

class HidrawScanWatchRefused : public HidrawScanThreadTest, public ::testing::WithParamInterface<LogFolder> {};

// The watch cannot be set up (the user's inotify instances used up): the
// standard error says so once, and so does the program's log where its
// folder is; the scan lists at its quick pace and tries the watch again at
// every bound; once it can be had, the scan is quiet again, says so once,
// and a plug is seen by its notice.
TEST_P(HidrawScanWatchRefused, AWatchThatCannotStartIsSaidOnceAndTriedAgainAtTheBound) {
    tree_.RefuseWatches(true);
    backend_ = tree_.MakeBackend();
    tavrik::hid::SetBackend(backend_);
    const std::filesystem::path log = win::ToFsPath(DebugLogPath());
    if (GetParam().made) std::filesystem::create_directories(log.parent_path());
    StderrCapture stderrCapture;
    Open();
    // Refused at the backend's start, then by the scan: at its start and at
    // two bounds.
    constexpr int kRefused = 4;
    std::vector<size_t> triedAt;
    size_t allowedAt = 0;
    size_t pluggedAt = 0;
    const std::vector<Wait> waits = RunScripted(400, [&](const std::vector<Wait>& sofar) {
        if (tree_.RefusedWatches() > 1 + static_cast<int>(triedAt.size())) triedAt.push_back(sofar.size());
        if (allowedAt == 0 && tree_.RefusedWatches() == kRefused) {
            tree_.RefuseWatches(false);
            allowedAt = sofar.size();
        } else if (allowedAt > 0 && pluggedAt == 0 && AtBound(sofar)) {
            PlugKeyboard("hidraw3", "0001");
            pluggedAt = sofar.size();
        }
    });
    ASSERT_EQ(triedAt.size(), static_cast<size_t>(kRefused - 1));
    EXPECT_EQ(tree_.RefusedWatches(), kRefused);
    EXPECT_EQ(triedAt[0], 0u) << "tried at the scan's start";
    for (size_t i = 1; i < triedAt.size(); ++i)
        ExpectTriedAgainAtTheBound(std::span(waits).subspan(triedAt[i - 1], triedAt[i] - triedAt[i - 1]));
    const size_t back = FirstAtBoundFrom(waits, allowedAt);
    ASSERT_LT(back, waits.size()) << "the scan never waited for a notice";
    ExpectTriedAgainAtTheBound(std::span(waits).subspan(allowedAt, back - allowedAt));
    ASSERT_EQ(pluggedAt, back + 1);
    EXPECT_TRUE(waits[pluggedAt].noticed) << "the plug was found without its notice";
    EXPECT_EQ(window_->BoundAndLost(), (Calls{"bound 1", "bound 0"}));

    std::istringstream stderrText(stderrCapture.Take());
    ExpectRefusedThenBack(ScanLines(stderrText));
    if (GetParam().made) {
        std::ifstream in(log, std::ios::binary);
        ExpectRefusedThenBack(ScanLines(in));
    } else {
        EXPECT_FALSE(std::filesystem::exists(log.parent_path()));
    }
}

INSTANTIATE_TEST_SUITE_P(LogFolders, HidrawScanWatchRefused,
                         ::testing::Values(LogFolder{"with_the_log_folder", true},
                                           LogFolder{"without_the_log_folder", false}),
                         [](const ::testing::TestParamInfo<LogFolder>& info) { return info.param.name; });

// A node no rule gives the user access to: tried every 40 ms for about a
// second, then ever more rarely; a change of its permissions that still
// leaves it shut is a notice and brings back the quick pace.
TEST_F(HidrawScanThreadTest, ANodeWithoutAccessIsTriedEverMoreRarelyUntilItsPermissionsChange) {
    PlugKeyboard("hidraw3", "0001", false);
    Open();
    size_t changedAt = 0;
    const std::vector<Wait> waits = RunScripted(100, [&](const std::vector<Wait>& sofar) {
        if (changedAt > 0 || !AtRetryBound(sofar)) return;
        tree_.SetAccess("hidraw3", false);
        changedAt = sofar.size();
    });
    ASSERT_GT(changedAt, 0u) << "the tries never slowed to the bound";
    EXPECT_TRUE(window_->BoundAndLost().empty());
    // Every pass tried it.
    EXPECT_GE(tree_.RefusedOpens("hidraw3"), static_cast<int>(waits.size()));
    const size_t quiet = AfterNotices(waits, changedAt);
    ExpectBacksOff(std::span(waits).subspan(quiet, changedAt - quiet));
    EXPECT_TRUE(waits[changedAt].noticed);
    ExpectBacksOff(std::span(waits).subspan(changedAt + 1));
}

}  // namespace
}  // namespace discoverytest
