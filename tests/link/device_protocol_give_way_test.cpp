// A thread giving way on a channel (the keys written as a device arrives)
// against emulated devices: it lets go of the channel once its reply is late
// and another thread wants it, sends nothing more until its GiveWay ends, and
// is never cut off while its device answers, nor shortened while nobody
// wants the channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <atomic>
#include <thread>
#include <vector>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "tests/link/sim_channel.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace std::chrono_literals;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;
using tavrik::test::EndlessReads;
using tavrik::test::SimChannel;
using tavrik::test::WaitBound;
using tavrik::test::WaitUntil;

// The parameter block a paged write gives the device.
std::vector<uint8_t> Block() {
    std::vector<uint8_t> block(160);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 5 + 1);
    return block;
}

// What the thread giving way saw of its transactions.
struct Giving {
    int32_t write = -1;
    int32_t after = -1;       // its next transaction, still giving way
    int32_t afterScope = -1;  // the same thread's once the GiveWay ended
    std::optional<uint32_t> givenUpAt;
};

// One device on one channel, its replies waited for endlessly.
struct Connected : SimChannel {
    explicit Connected(ProductKind kind) : SimChannel(kind, EndlessReads()) {}

    // A paged write under a GiveWay, then one more command; then one after
    // the GiveWay.
    std::future<Giving> WriteGivingWay(const std::vector<uint8_t>& block) {
        return std::async(std::launch::async, [this, &block] {
            Giving seen;
            {
                const CDeviceProtocol::GiveWay way(channel);
                seen.write = channel.WriteParamBlock(block.data(), uint32_t(block.size()), 0);
                seen.after = channel.BeginSession();
                seen.givenUpAt = way.AnswersWhenGivenUp();
            }
            seen.afterScope = channel.EndSession();
            return seen;
        });
    }
};

bool Ends(std::future<Giving>& giving) { return giving.wait_for(WaitBound(20s)) == std::future_status::ready; }

using GiveWayTest = ::testing::TestWithParam<ProductKind>;

// The device takes the write's first packet and never answers it; the test's
// thread wants the channel while the reply is late, or before it is.
TEST_P(GiveWayTest, ALateReplyIsGivenUpToTheThreadThatWantsTheChannel) {
    const struct {
        const char* name;
        bool claimFirst;  // wanted before the request goes out, or once it waits
    } cases[] = {{"claimed while it waits", false}, {"claimed before it waits", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connected link(GetParam());
        link.device.Inject({FaultKind::NoReply, 1, CMD_WRITE_PARAMS, 0, 0, 0});
        const std::vector<uint8_t> block = Block();
        std::optional<CDeviceProtocol::Claim> early;
        if (c.claimFirst) early.emplace(link.channel);
        std::future<Giving> giving = link.WriteGivingWay(block);
        ASSERT_TRUE(WaitUntil([&] { return !link.device.Requests(CMD_WRITE_PARAMS).empty(); }, 10s));
        int32_t mine = -1;
        if (c.claimFirst) {
            ASSERT_TRUE(Ends(giving)) << "the late reply was waited for whole";
            early.reset();
            mine = link.channel.SendLightOn();
        } else {
            mine = link.channel.SendLightOn();
            ASSERT_TRUE(Ends(giving)) << "the late reply was waited for whole";
        }
        const Giving seen = giving.get();
        EXPECT_EQ(mine, PROTOCOL_OK);
        EXPECT_EQ(seen.write, PROTOCOL_NOT_SENT);
        EXPECT_EQ(seen.after, PROTOCOL_NOT_SENT);
        // Only the write's first packet went out, and nothing else of the
        // thread while it gave way; once its GiveWay ended it is heard again.
        EXPECT_EQ(link.device.Requests(CMD_WRITE_PARAMS).size(), 1u);
        EXPECT_EQ(link.device.Requests(CMD_BEGIN).size(), 0u);
        EXPECT_EQ(link.device.Requests(CMD_LIGHT_ON).size(), 1u);
        EXPECT_EQ(seen.afterScope, PROTOCOL_OK);
        EXPECT_FALSE(link.channel.IsBusy());
        // Counted before the command it gave way to was answered.
        EXPECT_EQ(seen.givenUpAt, std::optional<uint32_t>(0u));
        EXPECT_EQ(link.channel.Answers(), 2u);
    }
}

// A device that answers: the write goes out whole while another thread
// sends commands all along.
TEST_P(GiveWayTest, ADeviceThatAnswersIsNeverCutOff) {
    Connected link(GetParam());
    const std::vector<uint8_t> block = Block();
    std::atomic<bool> writing{true};
    std::atomic<int> answered{0};
    std::thread other([&] {
        while (writing.load())
            if (link.channel.SendLightOn() == PROTOCOL_OK) answered.fetch_add(1);
    });
    // The other thread is under way before the write begins.
    const bool sending = WaitUntil([&] { return answered.load() > 0; }, 10s);
    std::optional<std::future<Giving>> giving;
    if (sending) giving = link.WriteGivingWay(block);
    const bool ended = sending && Ends(*giving);
    writing.store(false);
    other.join();
    ASSERT_TRUE(sending) << "the other thread's commands were not answered";
    ASSERT_TRUE(ended);
    const Giving seen = giving->get();
    EXPECT_EQ(seen.write, PROTOCOL_OK);
    EXPECT_EQ(seen.after, PROTOCOL_OK);
    EXPECT_EQ(seen.givenUpAt, std::nullopt);
    std::vector<uint8_t> held;
    {
        const auto lock = link.device.Lock();
        held.assign(link.device.Memory().params.begin(), link.device.Memory().params.begin() + block.size());
    }
    EXPECT_EQ(held, block);
}

// Nobody wants the channel: a late reply keeps its whole wait (both reads).
TEST_P(GiveWayTest, NobodyWantingTheChannelLeavesTheWaitsWhole) {
    Connected link(GetParam());
    const uint32_t readMs = CDeviceProtocol::kLateReplyMs * 3;
    link.channel.m_timeouts.wiredRead = link.channel.m_timeouts.receiverRead = readMs;
    link.device.Inject({FaultKind::NoReply, 1, CMD_BEGIN, 0, 0, 0});
    int32_t begun = -1;
    int32_t ended = -1;
    const auto start = std::chrono::steady_clock::now();
    std::thread([&] {
        const CDeviceProtocol::GiveWay way(link.channel);
        begun = link.channel.BeginSession();
        // The thread kept the channel: its next command goes out.
        ended = link.channel.EndSession();
    }).join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * std::chrono::milliseconds(readMs) - 20ms);
    EXPECT_EQ(begun, PROTOCOL_NOT_SENT);
    EXPECT_EQ(ended, PROTOCOL_OK);
}

INSTANTIATE_TEST_SUITE_P(CableAndReceiver, GiveWayTest,
                         ::testing::Values(ProductKind::KeyboardCable, ProductKind::KeyboardReceiver),
                         [](const ::testing::TestParamInfo<ProductKind>& info) {
                             return info.param == ProductKind::KeyboardCable ? "cable" : "receiver";
                         });

}  // namespace
