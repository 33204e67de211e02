// A reply the channel gave up on (a thread giving way let go of it, or its
// wait ended) is still owed by the device for as long as its request would
// have waited: when it comes late it is dropped, never read as the answer to
// the next request of the same command or of another offset, nor does it
// shift a paged read by one packet; and each of several owed at once is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "tests/link/sim_channel.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace std::chrono_literals;
using tavrik::devsim::DeviceMemory;
using tavrik::devsim::Emulator;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;
using tavrik::devsim::SimFixture;
using tavrik::test::OpenCommandChannel;
using tavrik::test::WaitBound;
using tavrik::test::WaitUntil;

// A late device: every reply of the command comes this long after its request.
constexpr uint32_t kLateMs = 400;
static_assert(kLateMs > CDeviceProtocol::kLateReplyMs);
// Later than a second, well within the wait of its request.
constexpr uint32_t kVeryLateMs = 1500;
static_assert(kVeryLateMs < ProtocolTimeouts{}.wiredRead && kVeryLateMs < ProtocolTimeouts{}.receiverRead);

// The reply waits of the tests whose owed reply never comes.
constexpr uint32_t kOwedWaitMs = 1000;

// One read of the device, with what the device holds for it.
struct Read {
    const char* name;
    uint8_t command;
    // Reads into the buffer, sized as the device's memory is compared.
    std::function<int32_t(CDeviceProtocol&, std::vector<uint8_t>&)> read;
    // What the device holds there.
    std::function<std::vector<uint8_t>(const DeviceMemory&, size_t)> held;
};

const Read kReads[] = {
    {"information block", CMD_READ_INFO,
     [](CDeviceProtocol& c, std::vector<uint8_t>& out) {
         DeviceInfoBlock block;
         const int32_t r = c.ReadDeviceInfo(&block);
         out.assign(block.bytes, block.bytes + DeviceInfoBlock::kSize);
         return r;
     },
     [](const DeviceMemory& m, size_t n) { return std::vector<uint8_t>(m.info.begin(), m.info.begin() + n); }},
    {"parameter block", CMD_READ_PARAMS,
     [](CDeviceProtocol& c, std::vector<uint8_t>& out) {
         out.assign(150, 0);
         return c.ReadParamBlock(out.data(), uint32_t(out.size()), 64);
     },
     [](const DeviceMemory& m, size_t n) {
         return std::vector<uint8_t>(m.params.begin() + 64, m.params.begin() + 64 + long(n));
     }},
    {"layout table", CMD_READ_LAYOUT,
     [](CDeviceProtocol& c, std::vector<uint8_t>& out) {
         out.assign(c.DataSize(), 0);
         return c.ReadLayoutTable(out.data());
     },
     [](const DeviceMemory& m, size_t n) {
         return std::vector<uint8_t>(m.layout.begin(), m.layout.begin() + long(n));
     }},
};

std::vector<uint8_t> Held(Emulator& device, const Read& r, size_t n) {
    const auto lock = device.Lock();
    return r.held(device.Memory(), n);
}

// Every byte of the space told apart from its neighbours, so that a packet
// read in another's place shows.
void Seed(Emulator& device) {
    const auto lock = device.Lock();
    for (size_t i = 0; i < device.Memory().params.size(); ++i) device.Memory().params[i] = uint8_t(i * 7 + 3);
    for (size_t i = 0; i < 300; ++i) device.Memory().layout[i] = uint8_t(i * 11 + 5);
}

class OwedReplyTest : public ::testing::TestWithParam<ProductKind> {};

// A thread giving way reads the device; the test's thread wants the channel
// once the first request waits, and reads the same.
TEST_P(OwedReplyTest, ALateReplyGivenUpIsNotReadAsTheNextRequestsOfItsCommand) {
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        SimFixture sim;
        Emulator& device = sim.Plug(GetParam());
        CDeviceProtocol channel;
        ASSERT_TRUE(OpenCommandChannel(channel, device));
        channel.SetDataSize(240);
        Seed(device);
        device.Inject(Fault{FaultKind::Delay, 1000, r.command, 0, kLateMs});

        std::future<int32_t> giving = std::async(std::launch::async, [&] {
            const CDeviceProtocol::GiveWay way(channel);
            std::vector<uint8_t> ignored;
            return r.read(channel, ignored);
        });
        ASSERT_TRUE(WaitUntil([&] { return !device.Requests(r.command).empty(); }, 10s));
        std::vector<uint8_t> mine;
        const int32_t read = r.read(channel, mine);
        ASSERT_EQ(giving.wait_for(WaitBound(20s)), std::future_status::ready);
        EXPECT_EQ(giving.get(), PROTOCOL_NOT_SENT) << "the thread giving way kept the channel";
        EXPECT_EQ(read, PROTOCOL_OK);
        EXPECT_EQ(mine, Held(device, r, mine.size())) << "a late reply was read in the place of another";
    }
}

// The reply given up never comes: the next request of its command and offset
// waits for it no longer than its request would have, then goes out and is
// answered.
TEST_P(OwedReplyTest, AReplyThatNeverComesHoldsTheNextRequestOnlyWithinItsBound) {
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        SimFixture sim;
        Emulator& device = sim.Plug(GetParam());
        CDeviceProtocol channel;
        ASSERT_TRUE(OpenCommandChannel(channel, device));
        channel.SetDataSize(240);
        Seed(device);
        device.Inject(Fault{FaultKind::NoReply, 1, r.command});
        // The owed reply is waited for as long as its request would have
        // waited: short here, so that the test does not sit it out for long.
        channel.m_timeouts.wiredRead = channel.m_timeouts.receiverRead = kOwedWaitMs;

        std::future<int32_t> giving = std::async(std::launch::async, [&] {
            const CDeviceProtocol::GiveWay way(channel);
            std::vector<uint8_t> ignored;
            return r.read(channel, ignored);
        });
        ASSERT_TRUE(WaitUntil([&] { return !device.Requests(r.command).empty(); }, 10s));
        std::vector<uint8_t> mine;
        EXPECT_EQ(r.read(channel, mine), PROTOCOL_OK);
        ASSERT_EQ(giving.wait_for(WaitBound(20s)), std::future_status::ready);
        EXPECT_EQ(giving.get(), PROTOCOL_NOT_SENT);
        EXPECT_EQ(mine, Held(device, r, mine.size()));
    }
}

// A thread giving way whose request would first wait for a reply its last
// request still owes sends nothing and has nothing of its own to wait for:
// another thread that wants the channel has it at once, and the debt stays.
TEST_P(OwedReplyTest, AWaitForAnOwedReplyGivesTheChannelWay) {
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        SimFixture sim;
        Emulator& device = sim.Plug(GetParam());
        CDeviceProtocol channel;
        ASSERT_TRUE(OpenCommandChannel(channel, device));
        channel.SetDataSize(240);
        Seed(device);
        device.Inject(Fault{FaultKind::NoReply, 1, r.command});
        // The owed reply is waited for as long as its request would have
        // waited: short here, so that the test does not sit it out for long.
        channel.m_timeouts.wiredRead = channel.m_timeouts.receiverRead = kOwedWaitMs;

        std::promise<int32_t> first;
        std::promise<void> claimed;
        std::future<int32_t> second = std::async(std::launch::async, [&] {
            std::vector<uint8_t> ignored;
            {
                const CDeviceProtocol::GiveWay way(channel);
                first.set_value(r.read(channel, ignored));
            }
            claimed.get_future().wait();
            const CDeviceProtocol::GiveWay way(channel);
            return r.read(channel, ignored);
        });
        ASSERT_TRUE(WaitUntil([&] { return !device.Requests(r.command).empty(); }, 10s));
        // The status read takes the channel from the unanswered request.
        uint8_t status[DeviceStatusBlock::kSize] = {};
        EXPECT_EQ(channel.ReadStatus(status, DeviceStatusBlock::kSize, 0), PROTOCOL_OK);
        std::future<int32_t> firstDone = first.get_future();
        ASSERT_EQ(firstDone.wait_for(WaitBound(20s)), std::future_status::ready);
        EXPECT_EQ(firstDone.get(), PROTOCOL_NOT_SENT);
        {
            // Wanted before the thread's next request of the same command.
            const CDeviceProtocol::Claim claim(channel);
            claimed.set_value();
            ASSERT_EQ(second.wait_for(WaitBound(20s)), std::future_status::ready);
            EXPECT_EQ(second.get(), PROTOCOL_NOT_SENT) << "the thread waited for the owed reply and sent";
            EXPECT_EQ(device.Requests(r.command).size(), 1u);
        }
        // Whoever reads the command next still drops the owed reply first.
        std::vector<uint8_t> mine;
        EXPECT_EQ(r.read(channel, mine), PROTOCOL_OK);
        EXPECT_EQ(mine, Held(device, r, mine.size()));
    }
}

// A read of the parameter block, with what the device holds there.
struct ParamRead {
    int32_t result = -7;
    std::vector<uint8_t> got;
    std::vector<uint8_t> held;
};

// A device whose first `given` requests of the parameter block are answered
// more than a second late, every later one kLateMs late, so that the user's
// read is still under way when the late replies come.
struct LateParams {
    LateParams(ProductKind kind, int given) : device(sim.Plug(kind)) {
        EXPECT_TRUE(OpenCommandChannel(channel, device));
        Seed(device);
        device.Inject(Fault{FaultKind::Delay, given, CMD_READ_PARAMS, 0, kVeryLateMs});
        device.Inject(Fault{FaultKind::Delay, 1000, CMD_READ_PARAMS, given, kLateMs});
    }

    // A parameter read of the program's own at `offset`, on a thread giving
    // way, given up once the device has its first request: its reply stays
    // owed.
    void GiveUpOwnRead(uint32_t offset) {
        const size_t before = device.Requests(CMD_READ_PARAMS).size();
        std::future<int32_t> own = std::async(std::launch::async, [&] {
            const CDeviceProtocol::GiveWay way(channel);
            std::vector<uint8_t> ignored(48);
            return channel.ReadParamBlock(ignored.data(), uint32_t(ignored.size()), offset);
        });
        ASSERT_TRUE(WaitUntil([&] { return device.Requests(CMD_READ_PARAMS).size() > before; }, 10s, 1ms));
        const CDeviceProtocol::Claim claim(channel);
        ASSERT_EQ(own.wait_for(WaitBound(20s)), std::future_status::ready) << "the own read kept the channel";
        EXPECT_EQ(own.get(), PROTOCOL_NOT_SENT);
    }

    // The user's read.
    ParamRead Read(uint32_t offset, uint32_t length) {
        ParamRead r;
        r.got.assign(length, 0);
        r.result = channel.ReadParamBlock(r.got.data(), length, offset);
        const auto lock = device.Lock();
        const auto& params = device.Memory().params;
        r.held.assign(params.begin() + offset, params.begin() + offset + length);
        return r;
    }

    SimFixture sim;
    Emulator& device;
    CDeviceProtocol channel;
};

// The own read at offset 64 is given up; its reply comes more than a second
// later, while the user reads the block from offset 0: dropped there, and
// waited for by the next read of offset 64 itself.
TEST_P(OwedReplyTest, AReplyLaterThanASecondIsNotReadAtAnotherOffset) {
    LateParams late(GetParam(), 1);
    ASSERT_NO_FATAL_FAILURE(late.GiveUpOwnRead(64));

    const ParamRead mine = late.Read(0, 112);
    EXPECT_EQ(mine.result, PROTOCOL_OK);
    EXPECT_EQ(mine.got, mine.held) << "the late reply of offset 64 was read in the place of another";
    const ParamRead again = late.Read(64, 48);
    EXPECT_EQ(again.result, PROTOCOL_OK);
    EXPECT_EQ(again.got, again.held) << "the owed reply was read as the answer to its offset's next request";
}

// Two own reads, on two threads giving way, are given up one after the
// other: both replies are owed at once, and the user's read takes neither.
TEST_P(OwedReplyTest, TwoRepliesOwedAtOnceAreBothDropped) {
    LateParams late(GetParam(), 2);
    ASSERT_NO_FATAL_FAILURE(late.GiveUpOwnRead(64));
    ASSERT_NO_FATAL_FAILURE(late.GiveUpOwnRead(128));

    const ParamRead mine = late.Read(0, 224);
    EXPECT_EQ(mine.result, PROTOCOL_OK);
    EXPECT_EQ(mine.got, mine.held) << "a late reply was read in the place of another";
}

INSTANTIATE_TEST_SUITE_P(CableAndReceiver, OwedReplyTest,
                         ::testing::Values(ProductKind::KeyboardCable, ProductKind::KeyboardReceiver),
                         [](const ::testing::TestParamInfo<ProductKind>& info) {
                             return info.param == ProductKind::KeyboardCable ? "cable" : "receiver";
                         });

}  // namespace
