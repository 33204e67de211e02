// End to end: the real Tavrik at its first start (a settings folder of its
// own making) against an emulated keyboard and mouse that were set up
// elsewhere, each with a key that plays another function than its default.
// The program never gave keys to a device, so neither device is given any as
// it connects: both keep the key maps they came with.

#include <cstdint>
#include <string>
#include <vector>

#include "link/device_packet.h"
#include "tests/e2e/emulator_record.h"
#include "tests/e2e/tavrik_session.h"

namespace tavrik::test {
namespace {

using KeysOnArrivalTest = TavrikSession;

size_t KeyWriteReports(const std::vector<std::vector<uint8_t>>& reports) {
    size_t count = 0;
    for (const std::vector<uint8_t>& report : reports)
        if (report[3] == CMD_WRITE_KEYMAP || report[3] == CMD_WRITE_MACROS) ++count;
    return count;
}

TEST_F(KeysOnArrivalTest, AFirstStartLeavesTheKeysOfDevicesSetUpElsewhere) {
    const std::vector<std::string> products = {"keyboard", "mouse"};
    StartEmulator(products);
    std::vector<std::string> before;
    for (const std::string& product : products) {
        // The first key of the key map plays E (a keyboard key).
        const std::string poke = "poke " + product + " keymap 0 200008";
        ASSERT_EQ(EmulatorCommand(poke), std::vector<std::string>{"ok"}) << poke;
        before.push_back(EmulatorKeyMap(product).Read());
        ASSERT_NE(before.back().find(":200008"), std::string::npos) << before.back();
    }

    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    for (size_t i = 0; i < products.size(); ++i) {
        const std::string& product = products[i];
        SCOPED_TRACE(product);
        ASSERT_TRUE(WaitForDeviceRead(product)) << Log("tavrik.log");
        const auto reports = CommandReports(EmulatorCommand("record " + product), product);
        ASSERT_FALSE(reports.empty()) << "the connect sent nothing";
        EXPECT_EQ(KeyWriteReports(reports), 0u);
        EXPECT_EQ(EmulatorKeyMap(product).Read(), before[i]);
    }
}

}  // namespace
}  // namespace tavrik::test
