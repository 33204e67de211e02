// A connect takes the tables it read from the keyboard while a write of keys
// the user asked for holds the keyboard: the window's thread never waits for
// the write, and the write goes on with the tables it began with.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/device/scoped_key_write.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/support/own_steps.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace kbtest;

// A keyboard page whose write of the key map waits, as a keyboard late to
// answer holds it, until the test lets it go (or a hung run's bound ends).
class HeldKeyMapPage : public CCorvaneKeyboardDevice {
public:
    int WriteKeyAssignments(int profile, const std::vector<KeyListEntry>& keys) override {
        {
            std::unique_lock<std::mutex> lock(lock_);
            entered_ = true;
            wake_.notify_all();
            wake_.wait_for(lock, tavrik::test::WaitBound(std::chrono::seconds(20)), [&] { return released_; });
        }
        return CCorvaneKeyboardDevice::WriteKeyAssignments(profile, keys);
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(lock_);
        return wake_.wait_for(lock, tavrik::test::WaitBound(std::chrono::seconds(10)), [&] { return entered_; });
    }
    // Lets the write go; whether it was still held.
    bool Release() {
        std::lock_guard<std::mutex> lock(lock_);
        const bool held = !released_;
        released_ = true;
        wake_.notify_all();
        return held;
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool entered_ = false;
    bool released_ = false;
};

TEST(KeyWriteTables, AConnectTakesItsTablesWhileAKeySaveHoldsTheKeyboard) {
    ConnectedKeyboardOf<HeldKeyMapPage> kb{ProductKind::KeyboardCable};
    ASSERT_EQ(ReadTablesThroughWorker(kb.page), 1);
    kb.page.LoadProfile(1);
    // The user's save (the task its command posts), run at once on a thread
    // of its own standing for the page's worker, held between its macro
    // table and its key map.
    KeysWritten written;
    std::thread save([&] {
        UserRun()(kb.page.SavedKeysWrite(CCorvaneUSBDevice::AfterKeyWrite::kNothing,
                                         [&written](const KeysWritten& w) { written = w; }));
    });
    ASSERT_TRUE(kb.page.WaitEntered());
    kb.device.ClearRecord();

    // A connect meanwhile, its results applied on this thread, the window's.
    const ::testing::AssertionResult connected = tavrik::test::ConnectThroughWorker(kb.page);
    const bool heldThroughout = kb.page.Release();
    save.join();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(heldThroughout) << "the connect's taking of its tables waited for the key write";
    // The connect read the tables, and the write went on with those it began with.
    EXPECT_FALSE(kb.device.Requests(CMD_READ_LAYOUT).empty());
    EXPECT_EQ(written.device.keyMap.value_or(KeyWrite::kNoAnswer), KeyWrite::kWritten);
    EXPECT_FALSE(kb.device.Requests(CMD_WRITE_KEYMAP).empty());
}

}  // namespace
