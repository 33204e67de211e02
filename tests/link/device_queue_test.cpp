// The page's own transactions against emulated devices: they run one at a
// time in the order posted on a thread of their own, their results are
// applied on the thread that applies them, a stop cancels the wait of one
// under way and drops what waits, and a command of another thread takes the
// channel from one whose device is late. A task the worker repeats by itself
// runs with nothing posted until it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "link/device/device_queue.h"
#include "link/device_blocks.h"
#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "tests/link/sim_channel.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace std::chrono_literals;
using tavrik::devsim::Emulator;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;
using tavrik::test::EndlessReads;
using tavrik::test::OpenCommandChannel;
using tavrik::test::SimChannel;
using tavrik::test::WaitBound;
using tavrik::test::WaitUntil;

// A device that never answers a status read.
Fault SilentStatus() {
    Fault fault;
    fault.kind = FaultKind::NoReply;
    fault.count = 1000000;
    fault.command = CMD_READ_STATUS;
    return fault;
}

struct OwnWork : ::testing::TestWithParam<ProductKind>, SimChannel {
    OwnWork() : SimChannel(GetParam(), EndlessReads()) {}

    // Posts a task whose result is ready once `ready` counts it.
    void Post(DeviceTask task, TaskFor owner = TaskFor::kProgram) {
        work.Post(
            std::move(task), [this] { ready.fetch_add(1); }, owner);
    }
    bool ReadyCount(int n) {
        return WaitUntil([&] { return ready.load() >= n; }, 10s, 1ms);
    }
    // A status read, its result kept for the test.
    DeviceTask StatusRead(std::atomic<int>& result) {
        return [this, &result]() -> DeviceApply {
            DeviceStatusBlock status;
            result.store(channel.ReadStatus(status.bytes, DeviceStatusBlock::kSize, 0));
            return [] {};
        };
    }
    bool StatusRequested(size_t n) {
        return WaitUntil([&] { return device.Requests(CMD_READ_STATUS).size() >= n; }, 10s, 1ms);
    }

    std::atomic<int> ready{0};
    DeviceQueue work{channel};
};

TEST_P(OwnWork, TasksRunInTheirOrderOnAThreadOfTheirOwnAndApplyWhereAsked) {
    const std::thread::id ui = std::this_thread::get_id();
    std::mutex lock;
    std::vector<int> ran;
    std::vector<int> applied;
    std::vector<bool> ranOnUi;
    std::vector<bool> appliedOnUi;
    for (int i = 0; i < 3; ++i)
        Post([&, i]() -> DeviceApply {
            {
                std::lock_guard<std::mutex> guard(lock);
                ran.push_back(i);
                ranOnUi.push_back(std::this_thread::get_id() == ui);
            }
            // Each one talks to the device.
            EXPECT_EQ(channel.BeginSession(), PROTOCOL_OK);
            return [&, i] {
                applied.push_back(i);
                appliedOnUi.push_back(std::this_thread::get_id() == ui);
            };
        });
    EXPECT_TRUE(work.Busy());
    ASSERT_TRUE(ReadyCount(3));
    // Nothing is applied until asked, and all is still owed.
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(work.Busy());
    EXPECT_TRUE(work.WorkerIdle());
    work.ApplyResults();
    EXPECT_FALSE(work.Busy());
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOnUi, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(appliedOnUi, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(device.Requests(CMD_BEGIN).size(), 3u);
}

// A task with nothing to apply (an idle device's unchanged status) is over
// with its transactions: the UI thread is not woken for it and owes nothing.
TEST_P(OwnWork, ATaskWithNothingToApplyIsOverWithItsTransactions) {
    Post([&]() -> DeviceApply {
        EXPECT_EQ(channel.BeginSession(), PROTOCOL_OK);
        return {};
    });
    ASSERT_TRUE(WaitUntil([&] { return work.WorkerIdle(); }, 10s, 1ms));
    EXPECT_EQ(device.Requests(CMD_BEGIN).size(), 1u);
    EXPECT_EQ(ready.load(), 0) << "the UI thread was woken for nothing";
    EXPECT_FALSE(work.Busy());
    // One with an apply is owed until it is applied.
    int applied = 0;
    Post([&]() -> DeviceApply { return [&] { ++applied; }; });
    ASSERT_TRUE(ReadyCount(1));
    EXPECT_TRUE(work.Busy());
    work.ApplyResults();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(work.Busy());
}

// A task the worker repeats by itself (a status poll): each run reaches the
// device with nothing posted, a run with nothing to apply wakes nobody, one
// with an apply is handed on as a posted task's is, and the task ends when a
// run asks for no more.
TEST_P(OwnWork, ARepeatedTaskRunsByItselfUntilARunAsksForNoMore) {
    std::atomic<int> runs{0};
    int applied = 0;
    ASSERT_TRUE(work.Repeat(
        [&]() -> RepeatedRun {
            EXPECT_EQ(channel.BeginSession(), PROTOCOL_OK);
            const int run = ++runs;
            if (run == 2) return {[&] { ++applied; }, 1u};
            if (run == 3) return {};
            return {{}, 1u};
        },
        [this] { ready.fetch_add(1); }, 0));
    ASSERT_TRUE(WaitUntil([&] { return !work.Repeating(); }, 10s, 1ms));
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(device.Requests(CMD_BEGIN).size(), 3u);
    EXPECT_EQ(ready.load(), 1) << "only the run with an apply wakes the UI thread";
    EXPECT_TRUE(work.Busy());
    work.ApplyResults();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(work.Busy());
}

// Ended, the repeated task runs no more, and the worker goes on with what is
// posted; a stop ends it too.
TEST_P(OwnWork, ARepeatedTaskEndsAtEndRepeatAndAtAStop) {
    std::atomic<int> runs{0};
    // A run under way at the stop loses the channel: its transaction ends
    // unsent, as every task of the program's own does then.
    std::atomic<bool> stopping{false};
    const auto repeat = [&] {
        return work.Repeat(
            [&]() -> RepeatedRun {
                const int32_t began = channel.BeginSession();
                if (!stopping.load()) {
                    EXPECT_EQ(began, PROTOCOL_OK);
                }
                ++runs;
                return {{}, 1u};
            },
            [this] { ready.fetch_add(1); }, 0);
    };
    ASSERT_TRUE(repeat());
    ASSERT_TRUE(WaitUntil([&] { return runs.load() >= 3; }, 10s, 1ms));
    work.EndRepeat();
    EXPECT_FALSE(work.Repeating());
    ASSERT_TRUE(WaitUntil([&] { return work.WorkerIdle(); }, 10s, 1ms));
    const int ended = runs.load();
    // Two posted tasks, each of a transaction as long as a repeated run's.
    for (int i = 1; i <= 2; ++i) {
        Post([&]() -> DeviceApply {
            EXPECT_EQ(channel.BeginSession(), PROTOCOL_OK);
            return [] {};
        });
        ASSERT_TRUE(ReadyCount(i));
    }
    EXPECT_EQ(runs.load(), ended) << "the repeated task ran after it was ended";
    work.ApplyResults();

    ASSERT_TRUE(repeat());
    ASSERT_TRUE(WaitUntil([&] { return runs.load() > ended; }, 10s, 1ms));
    stopping = true;
    work.Stop();
    EXPECT_FALSE(work.Repeating());
    EXPECT_FALSE(work.Busy());
}

// What an apply posts comes after it, and the work is owed until then.
TEST_P(OwnWork, AnApplyMayPostTheNextStep) {
    std::vector<int> steps;
    Post([&]() -> DeviceApply {
        return [&] {
            steps.push_back(1);
            Post([&]() -> DeviceApply { return [&] { steps.push_back(2); }; });
        };
    });
    ASSERT_TRUE(ReadyCount(1));
    work.ApplyResults();
    ASSERT_FALSE(steps.empty());
    // The next step, when it was not over in time to be applied in the same
    // call, is owed until it is.
    EXPECT_EQ(work.Busy(), steps.size() == 1);
    ASSERT_TRUE(ReadyCount(2));
    work.ApplyResults();
    EXPECT_FALSE(work.Busy());
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
}

TEST_P(OwnWork, AStopCancelsTheWaitForASilentDeviceAndDropsTheRest) {
    device.Inject(SilentStatus());
    std::atomic<int> result{-7};
    bool applied = false;
    work.Post(
        [&]() -> DeviceApply {
            DeviceStatusBlock status;
            result.store(channel.ReadStatus(status.bytes, DeviceStatusBlock::kSize, 0));
            return [&] { applied = true; };
        },
        {});
    bool queuedRan = false;
    Post([&]() -> DeviceApply {
        queuedRan = true;
        return {};
    });
    ASSERT_TRUE(StatusRequested(1));
    EXPECT_FALSE(work.WorkerIdle());
    // The read waits endlessly unless the stop cancels it.
    work.Stop();
    EXPECT_EQ(result.load(), PROTOCOL_NOT_SENT) << "the stop returned before the task";
    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(work.Busy());
    work.ApplyResults();
    EXPECT_FALSE(applied);
}

TEST_P(OwnWork, ResultsWaitingAtAStopAreDroppedAndTheWorkStartsAgain) {
    int applied = 0;
    Post([&]() -> DeviceApply { return [&] { ++applied; }; });
    ASSERT_TRUE(ReadyCount(1));
    work.Stop();
    EXPECT_FALSE(work.Busy());
    work.ApplyResults();
    EXPECT_EQ(applied, 0);

    Post([&]() -> DeviceApply { return [&] { ++applied; }; });
    ASSERT_TRUE(ReadyCount(2));
    work.ApplyResults();
    EXPECT_EQ(applied, 1);
}

// The device leaves the task's read unanswered: a command of another thread
// (the user's, on the UI thread) takes the channel once the reply is late,
// and the task ends unanswered.
TEST_P(OwnWork, ACommandTakesTheChannelFromATaskWhoseDeviceIsLate) {
    device.Inject(SilentStatus());
    std::atomic<int> result{-7};
    Post(StatusRead(result));
    ASSERT_TRUE(StatusRequested(1));
    EXPECT_EQ(channel.BeginSession(), PROTOCOL_OK);
    ASSERT_TRUE(ReadyCount(1));
    EXPECT_NE(result.load(), PROTOCOL_OK);
    work.ApplyResults();
    EXPECT_FALSE(work.Busy());
}

// Another thread's transaction holds the channel through a read the device
// never answers (the keys written at an arrival, giving way, or a command of
// the user's); the task under way waits behind it for the channel. The stop
// returns while that read still waits, and the task sends nothing.
TEST_P(OwnWork, AStopNeverWaitsForAnotherThreadsUnansweredRead) {
    const struct {
        const char* name;
        bool givingWay;
    } holders[] = {{"a write giving way", true}, {"a command of the user's", false}};
    for (const auto& h : holders) {
        SCOPED_TRACE(h.name);
        // A device of its own per case, on the fixture's bus.
        Emulator& silent = sim.Plug(GetParam());
        CDeviceProtocol link;
        ASSERT_TRUE(OpenCommandChannel(link, silent));
        link.m_timeouts = EndlessReads();
        DeviceQueue own(link);
        silent.Inject({FaultKind::NoReply, 1, CMD_WRITE_PARAMS, 0, 0, 0});
        const std::vector<uint8_t> block(48, 0x5A);
        std::future<int32_t> holder = std::async(std::launch::async, [&] {
            std::optional<CDeviceProtocol::GiveWay> way;
            if (h.givingWay) way.emplace(link);
            return link.WriteParamBlock(block.data(), uint32_t(block.size()), 0);
        });
        ASSERT_TRUE(WaitUntil([&] { return !silent.Requests(CMD_WRITE_PARAMS).empty(); }, 10s, 1ms));
        std::atomic<bool> started{false};
        std::atomic<int> result{-7};
        own.Post(
            [&]() -> DeviceApply {
                started.store(true);
                DeviceStatusBlock status;
                result.store(link.ReadStatus(status.bytes, DeviceStatusBlock::kSize, 0));
                return {};
            },
            {});
        ASSERT_TRUE(WaitUntil([&] { return started.load(); }, 10s, 1ms));

        std::future<void> stop = std::async(std::launch::async, [&] { own.Stop(); });
        const bool stopped = stop.wait_for(WaitBound(5s)) == std::future_status::ready;
        const bool heldStill = holder.wait_for(0s) != std::future_status::ready;
        // Ends the endless read, which nothing else would end.
        link.m_wired.Close();
        link.m_receiver.Close();
        holder.wait();
        stop.wait();
        EXPECT_TRUE(stopped) << "the stop waited for another thread's unanswered read";
        EXPECT_TRUE(heldStill);
        EXPECT_EQ(result.load(), PROTOCOL_NOT_SENT);
        EXPECT_TRUE(silent.Requests(CMD_READ_STATUS).empty()) << "the stopped task still sent its read";
    }
}

// A user's command queued behind a read of the program's own that its device
// leaves unanswered: the read gives the channel up once it is late (nobody
// else claims the channel: the queue does, for the command in it), and the
// command runs next, on the worker, its result applied where asked.
TEST_P(OwnWork, AUserTaskQueuedBehindALateReadRunsNextAndIsAnswered) {
    device.Inject(SilentStatus());
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<int> status{-7};
    std::atomic<int> begun{-7};
    std::atomic<bool> ranOnUi{true};
    bool applied = false;
    Post(StatusRead(status));
    ASSERT_TRUE(StatusRequested(1));
    Post(
        [&]() -> DeviceApply {
            ranOnUi.store(std::this_thread::get_id() == ui);
            begun.store(channel.BeginSession());
            return [&] { applied = true; };
        },
        TaskFor::kUser);
    EXPECT_TRUE(work.UserBusy());
    // The reads wait endlessly: only giving way ends the first task.
    ASSERT_TRUE(ReadyCount(2));
    EXPECT_NE(status.load(), PROTOCOL_OK);
    EXPECT_EQ(begun.load(), PROTOCOL_OK);
    EXPECT_FALSE(ranOnUi.load());
    EXPECT_FALSE(applied);
    EXPECT_TRUE(work.UserBusy());
    work.ApplyResults();
    EXPECT_TRUE(applied);
    EXPECT_FALSE(work.UserBusy());
    EXPECT_FALSE(work.Busy());
    EXPECT_EQ(device.Requests(CMD_BEGIN).size(), 1u);
}

// The user's tasks and the program's own go to the device in the order they
// were posted, one after the other.
TEST_P(OwnWork, UserAndOwnTasksKeepTheirOrder) {
    std::mutex lock;
    std::vector<int> ran;
    for (int i = 0; i < 6; ++i)
        Post(
            [&, i]() -> DeviceApply {
                EXPECT_EQ(channel.BeginSession(), PROTOCOL_OK);
                std::lock_guard<std::mutex> guard(lock);
                ran.push_back(i);
                // Something to apply: an own task with nothing wakes nobody.
                return [] {};
            },
            i % 2 == 0 ? TaskFor::kUser : TaskFor::kProgram);
    ASSERT_TRUE(ReadyCount(6));
    work.ApplyResults();
    EXPECT_FALSE(work.UserBusy());
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// A device that answers late but surely is never cut off from the user: the
// command keeps its waits while another thread wants the channel too.
TEST_P(OwnWork, AUserTaskKeepsItsWaitsWhenAnotherThreadWantsTheChannel) {
    Fault late;
    late.kind = FaultKind::Delay;
    late.count = 1;
    late.command = CMD_BEGIN;
    late.delayMs = 4 * CDeviceProtocol::kLateReplyMs;
    device.Inject(late);
    std::atomic<int> begun{-7};
    Post(
        [&]() -> DeviceApply {
            begun.store(channel.BeginSession());
            return {};
        },
        TaskFor::kUser);
    ASSERT_TRUE(WaitUntil([&] { return !device.Requests(CMD_BEGIN).empty(); }, 10s, 1ms));
    {
        const CDeviceProtocol::Claim claim(channel);
        EXPECT_EQ(channel.EndSession(), PROTOCOL_OK);
    }
    ASSERT_TRUE(ReadyCount(1));
    EXPECT_EQ(begun.load(), PROTOCOL_OK);
    work.ApplyResults();
}

// Closing the page while a user's write is under way: a device that answers
// takes the write whole; one that stopped answering is cut (as a pulled
// cable would cut it) and nothing queued behind goes out.
TEST_P(OwnWork, AStopLetsAnAnsweredUserWriteEndWholeAndCutsASilentOne) {
    const struct {
        const char* name;
        FaultKind fault;
        uint32_t delayMs;
        bool whole;
    } cases[] = {
        {"late", FaultKind::Delay, 30, true},
        {"silent", FaultKind::NoReply, 0, false},
    };
    // The grace is a bound like the test's others: the late write is to end
    // within it however slowly this build runs.
    work.SetUserStopGraceMs(uint32_t(tavrik::test::WaitBoundMs(int(DeviceQueue::kUserStopGraceMs))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearRecord();
        Fault fault;
        fault.kind = c.fault;
        fault.count = 1000000;
        fault.command = CMD_WRITE_PARAMS;
        fault.delayMs = c.delayMs;
        device.Inject(fault);
        std::vector<uint8_t> block(200, 0x5A);
        std::atomic<int> written{-7};
        std::atomic<bool> queuedRan{false};
        work.Post(
            [&]() -> DeviceApply {
                written.store(channel.WriteParamBlock(block.data(), uint32_t(block.size()), 0));
                return {};
            },
            {}, TaskFor::kUser);
        work.Post(
            [&]() -> DeviceApply {
                queuedRan.store(true);
                return {};
            },
            {}, TaskFor::kUser);
        ASSERT_TRUE(WaitUntil([&] { return !device.Requests(CMD_WRITE_PARAMS).empty(); }, 10s, 1ms));
        work.Stop();
        EXPECT_EQ(written.load() == PROTOCOL_OK, c.whole) << written.load();
        EXPECT_FALSE(queuedRan.load());
        EXPECT_FALSE(work.UserBusy());
        device.ClearFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Connections, OwnWork,
                         ::testing::Values(ProductKind::KeyboardCable, ProductKind::MouseReceiver),
                         [](const ::testing::TestParamInfo<ProductKind>& info) {
                             return info.param == ProductKind::KeyboardCable ? "Cable" : "Receiver";
                         });

}  // namespace
