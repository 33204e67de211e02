// A connect takes the information and key table it read from the mouse while
// a write of keys the user asked for holds the mouse: the window's thread
// never waits for the write, and the write goes on with the tables it began
// with.
#include <gtest/gtest.h>

#include <thread>

#include "link/device/scoped_key_write.h"
#include "tests/devices/mouse_test_support.h"
#include "tests/support/held_key_map.h"
#include "tests/support/own_steps.h"

namespace {

using namespace mousetest;

using HeldKeyMapMouse = tavrik::test::HeldKeyMap<CCorvaneMouseDevice>;

class MouseKeyWriteTables : public ::testing::TestWithParam<ProductKind> {};

INSTANTIATE_TEST_SUITE_P(Mouse, MouseKeyWriteTables,
                         ::testing::Values(ProductKind::MouseCable, ProductKind::MouseReceiver),
                         [](const auto& info) { return KindName(info.param); });

TEST_P(MouseKeyWriteTables, AConnectTakesItsInformationWhileAKeySaveHoldsTheMouse) {
    BoundMouseOf<HeldKeyMapMouse> bound{GetParam()};
    HeldKeyMapMouse& page = *bound.page;
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    page.StopLightThread();
    page.LoadProfile(1);
    // The user's save (the task its command posts), run at once on a thread
    // of its own standing for the page's worker, held between its macro
    // table and its key map.
    KeysWritten written;
    std::thread save([&] {
        UserRun()(page.SavedKeysWrite(CCorvaneUSBDevice::AfterKeyWrite::kNothing,
                                      [&written](const KeysWritten& w) { written = w; }));
    });
    ASSERT_TRUE(page.WaitEntered());
    bound.device.ClearRecord();

    // A connect meanwhile, its results applied on this thread, the window's.
    const ::testing::AssertionResult connected = tavrik::test::ConnectThroughWorker(page);
    page.StopLightThread();
    const bool heldThroughout = page.Release();
    save.join();
    ASSERT_TRUE(connected);
    EXPECT_TRUE(heldThroughout) << "the connect's taking of its information waited for the key write";
    // The connect read the information and the table, and the write went on
    // with those it began with.
    EXPECT_FALSE(bound.device.Requests(CMD_READ_INFO).empty());
    EXPECT_FALSE(bound.device.Requests(CMD_READ_LAYOUT).empty());
    EXPECT_EQ(written.device.keyMap.value_or(KeyWrite::kNoAnswer), KeyWrite::kWritten);
    EXPECT_FALSE(bound.device.Requests(CMD_WRITE_KEYMAP).empty());
}

}  // namespace
