#pragma once
// A device page's own steps (the connect, the re-sync after a device event,
// the status poll) run the way the device entry runs them: each task's
// transactions on the page's worker, beside the test's thread, and each
// result applied on the test's thread, which stands for the UI thread.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "link/device/corvane_usb_device.h"
#include "link/window_thread.h"
#include "tests/support/wait_bound.h"

namespace tavrik::test {

// Runs what `step` starts with the run it is given, then applies the page's
// results as its worker hands them over, until none of the page's own work is
// left to apply (a step whose apply posts the next step is followed to its
// end). The worker's word that a result waits wakes this at once; work the
// page posts through its entry meanwhile (the main window's clock sync, say)
// tells the entry instead, and is looked for every few milliseconds. `bound`
// (scaled) only ends a hung run: a step on a late device counts the device's
// delay in it (DeviceWait). The test's thread is the window's meanwhile: a
// step or an apply that sends to the device from it is refused and fails the
// test (link/window_thread.h).
inline ::testing::AssertionResult RunThroughWorker(CCorvaneUSBDevice& page,
                                                   const std::function<void(const OwnRun&)>& step,
                                                   std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const window_thread::Mark windowThread;
    struct Ready {
        std::mutex lock;
        std::condition_variable wake;
        bool waiting = false;
    };
    // Shared with the run: a task still queued when a hung run gives up may
    // say so after this returned.
    const auto ready = std::make_shared<Ready>();
    step(page.OwnWork([ready] {
        {
            std::lock_guard<std::mutex> lock(ready->lock);
            ready->waiting = true;
        }
        ready->wake.notify_one();
    }));
    const auto end = Deadline(bound);
    constexpr auto kLook = std::chrono::milliseconds(10);
    while (page.DeviceQueueBusy()) {
        if (std::chrono::steady_clock::now() >= end)
            return ::testing::AssertionFailure()
                   << "the page's own work left results to apply after " << WaitBound(bound).count() << " ms";
        {
            std::unique_lock<std::mutex> lock(ready->lock);
            ready->wake.wait_for(lock, kLook, [&] { return ready->waiting; });
            ready->waiting = false;
        }
        page.ApplyDeviceResults();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ConnectThroughWorker(CCorvaneUSBDevice& page,
                                                       std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    return RunThroughWorker(
        page, [&page](const OwnRun& run) { page.ConnectVia(run, {}); }, bound);
}

inline ::testing::AssertionResult ResyncThroughWorker(CCorvaneUSBDevice& page,
                                                      std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    return RunThroughWorker(
        page, [&page](const OwnRun& run) { page.ReadActiveProfileVia(run); }, bound);
}

inline ::testing::AssertionResult PollThroughWorker(CCorvaneUSBDevice& page,
                                                    std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    return RunThroughWorker(
        page, [&page](const OwnRun& run) { page.PollStatusVia(run); }, bound);
}

// What `step`, run as RunThroughWorker runs it, hands its `then` on the
// test's thread. The commands of the user a step gives (RunUserCommand) go
// to the page's worker too, the test's thread standing for the window's.
// Nothing, and a failure, when the run hung or the step handed nothing.
template <class Result>
std::optional<Result> ResultThroughWorker(
    CCorvaneUSBDevice& page, const std::function<void(const OwnRun&, std::function<void(const Result&)>)>& step,
    std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    // Shared with the step: a hung run's result may come after this returned.
    const auto result = std::make_shared<std::optional<Result>>();
    const ::testing::AssertionResult ran = RunThroughWorker(
        page, [&](const OwnRun& run) { step(run, [result](const Result& r) { *result = r; }); }, bound);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(result->has_value()) << "the step handed nothing back";
    return *result;
}

// A step's number when none came (the failure is recorded).
inline constexpr int kNoResult = std::numeric_limits<int>::min();

// The family's block write as a command of the user (RunUserCommand), its
// result.
inline int WriteBlockThroughWorker(CCorvaneUSBDevice& page, int profile, int firstByte, int flag, int screenWidth,
                                   int screenHeight) {
    return ResultThroughWorker<int>(page,
                                    [&](const OwnRun&, std::function<void(const int&)> then) {
                                        page.RunUserCommand(page.ProfileBlockWrite(
                                            profile, firstByte, flag, screenWidth, screenHeight, std::move(then)));
                                    })
        .value_or(kNoResult);
}

// The page's block as a change the user made writes it (WriteCurrentProfileBlock), its result.
inline int WriteCurrentBlockThroughWorker(CCorvaneUSBDevice& page) {
    return ResultThroughWorker<int>(page,
                                    [&](const OwnRun&, std::function<void(const int&)> then) {
                                        page.WriteCurrentProfileBlock(std::move(then));
                                    })
        .value_or(kNoResult);
}

// The saved keys written as the user's save writes them (WriteSavedKeysThen),
// what the write came to.
inline KeysWritten WriteSavedKeysThroughWorker(
    CCorvaneUSBDevice& page, CCorvaneUSBDevice::AfterKeyWrite after = CCorvaneUSBDevice::AfterKeyWrite::kNothing) {
    return ResultThroughWorker<KeysWritten>(page,
                                            [&](const OwnRun&, std::function<void(const KeysWritten&)> then) {
                                                page.WriteSavedKeysThen(after, std::move(then));
                                            })
        .value_or(KeysWritten{});
}

}  // namespace tavrik::test
