// A connect takes the tables it read from the keyboard while a write of keys
// the user asked for holds the keyboard: the window's thread never waits for
// the write, and the write goes on with the tables it began with.
#include <gtest/gtest.h>

#include <thread>

#include "link/device/scoped_key_write.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/support/held_key_map.h"
#include "tests/support/own_steps.h"

namespace {

using namespace kbtest;

using HeldKeyMapPage = tavrik::test::HeldKeyMap<CCorvaneKeyboardDevice>;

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
