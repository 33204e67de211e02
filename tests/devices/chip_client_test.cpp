// The audio chip's client against a chip served on a socket: a chip that
// never answers a request fails it within the client's answer wait, and
// the next request goes through on a new connection with its own answer,
// never the late one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/conflib/chip_server.h"
#include "platform/conflib/simulated_chip.h"
#include "tests/devices/held_chip_server.h"
#include "tests/support/wait_bound.h"

namespace {

using tavrik::conflib::ChipClient;
using tavrik::conflib::SimulatedChip;

TEST(ChipClient, ARequestTheChipLeavesUnansweredFailsAndTheNextGetsItsOwnAnswer) {
    SimulatedChip chip;
    const std::string path = "/tmp/tavrik-chip-client-test-" + std::to_string(getpid()) + ".sock";
    devicestest::HeldChipServer server(chip, path);
    ASSERT_TRUE(server.Start());
    // Held far longer than the client waits: only the client's wait ends it.
    server.Hold(tavrik::test::WaitBoundMs(60000));
    ChipClient client(path, 300);

    std::string answer = "untouched";
    EXPECT_FALSE(client.Request("write 1 0 MuteControl 1", &answer));
    EXPECT_EQ(answer, "untouched");
    EXPECT_EQ(server.AnsweredWrites(), 0);

    server.Release();
    std::string count;
    ASSERT_TRUE(client.Request("count 0", &count));
    EXPECT_EQ("ok " + count, tavrik::conflib::AnswerChipRequest(chip, "count 0"));
}

}  // namespace
