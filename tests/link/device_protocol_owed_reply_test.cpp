// A reply the channel gave up on (a thread giving way let go of it, or its
// wait ended) is still owed by the device for as long as its request would
// have waited: when it comes late it is dropped, never read as the answer to
// a request it does not answer (another offset, another write of the same
// place, the same read after the program or the device itself changed the
// block), nor does it shift a paged read by one packet; each of several owed
// at once is; and the same read repeated goes out at once beside it.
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
using tavrik::test::SimChannel;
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

// The status poll, as the pages read it.
const Read kStatusRead = {
    "status", CMD_READ_STATUS,
    [](CDeviceProtocol& c, std::vector<uint8_t>& out) {
        out.assign(DeviceStatusBlock::kSize, 0);
        return c.ReadStatus(out.data(), uint32_t(out.size()), 0);
    },
    [](const DeviceMemory& m, size_t n) { return std::vector<uint8_t>(m.status.begin(), m.status.begin() + long(n)); }};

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
    for (size_t i = 0; i < DeviceStatusBlock::kSize; ++i) device.Memory().status[i] = uint8_t(i * 13 + 17);
}

class OwedReplyTest : public ::testing::TestWithParam<ProductKind> {};

// A device of the test's kind, its memory seeded, with a fault, on an open
// channel.
struct Faulty : SimChannel {
    Faulty(ProductKind kind, const Fault& fault) : SimChannel(kind) {
        channel.SetDataSize(240);
        Seed(device);
        device.Inject(fault);
    }

    // The read on a thread giving way.
    std::future<int32_t> ReadGivingWay(const Read& r) {
        return std::async(std::launch::async, [this, &r] {
            const CDeviceProtocol::GiveWay way(channel);
            std::vector<uint8_t> ignored;
            return r.read(channel, ignored);
        });
    }
    // Whether a request of the command reached the device.
    bool Reached(uint8_t command) {
        return WaitUntil([&] { return !device.Requests(command).empty(); }, 10s);
    }
};

// A thread giving way reads the device; the test's thread wants the channel
// once the first request waits, and reads the same.
TEST_P(OwedReplyTest, ALateReplyGivenUpIsNotReadAsTheNextRequestsOfItsCommand) {
    for (const Read& r : kReads) {
        SCOPED_TRACE(r.name);
        Faulty faulty(GetParam(), Fault{FaultKind::Delay, 1000, r.command, 0, kLateMs});
        Emulator& device = faulty.device;
        CDeviceProtocol& channel = faulty.channel;

        std::future<int32_t> giving = faulty.ReadGivingWay(r);
        ASSERT_TRUE(faulty.Reached(r.command));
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
        Faulty faulty(GetParam(), Fault{FaultKind::NoReply, 1, r.command});
        Emulator& device = faulty.device;
        CDeviceProtocol& channel = faulty.channel;
        // The owed reply is waited for as long as its request would have
        // waited: short here, so that the test does not sit it out for long.
        channel.m_timeouts.wiredRead = channel.m_timeouts.receiverRead = kOwedWaitMs;

        std::future<int32_t> giving = faulty.ReadGivingWay(r);
        ASSERT_TRUE(faulty.Reached(r.command));
        std::vector<uint8_t> mine;
        EXPECT_EQ(r.read(channel, mine), PROTOCOL_OK);
        ASSERT_EQ(giving.wait_for(WaitBound(20s)), std::future_status::ready);
        EXPECT_EQ(giving.get(), PROTOCOL_NOT_SENT);
        EXPECT_EQ(mine, Held(device, r, mine.size()));
    }
}

// A request whose reply could be taken for the one its thread's last
// request still owes, and the command that takes the channel between them.
struct Mistakable {
    const char* name;
    uint8_t command;  // of the two requests
    std::function<int32_t(CDeviceProtocol&)> first;
    std::function<int32_t(CDeviceProtocol&)> between;
    std::function<int32_t(CDeviceProtocol&)> second;
};

int32_t WriteParams(CDeviceProtocol& c, uint8_t fill, uint32_t offset) {
    const std::vector<uint8_t> data(16, fill);
    return c.WriteParamBlock(data.data(), uint32_t(data.size()), offset);
}
int32_t ReadParams(CDeviceProtocol& c) {
    std::vector<uint8_t> ignored(16);
    return c.ReadParamBlock(ignored.data(), uint32_t(ignored.size()), 0);
}
int32_t ReadStatus(CDeviceProtocol& c) {
    uint8_t status[DeviceStatusBlock::kSize] = {};
    return c.ReadStatus(status, DeviceStatusBlock::kSize, 0);
}

const Mistakable kMistakable[] = {
    // An acknowledgement carries no data: one write's looks like another's.
    {"another write of the same place", CMD_WRITE_PARAMS, [](CDeviceProtocol& c) { return WriteParams(c, 0x11, 0); },
     ReadStatus, [](CDeviceProtocol& c) { return WriteParams(c, 0x22, 0); }},
    // The owed reply holds the block as it was before the write.
    {"the same read after a write", CMD_READ_PARAMS, ReadParams,
     [](CDeviceProtocol& c) { return WriteParams(c, 0x33, 128); }, ReadParams},
};

// A thread giving way whose request would first wait for a reply its last
// request still owes sends nothing and has nothing of its own to wait for:
// another thread that wants the channel has it at once, and the debt stays.
TEST_P(OwedReplyTest, AWaitForAnOwedReplyGivesTheChannelWay) {
    for (const Mistakable& m : kMistakable) {
        SCOPED_TRACE(m.name);
        Faulty faulty(GetParam(), Fault{FaultKind::NoReply, 1, m.command});
        Emulator& device = faulty.device;
        CDeviceProtocol& channel = faulty.channel;
        // The owed reply is waited for as long as its request would have
        // waited: short here, so that the test does not sit it out for long.
        channel.m_timeouts.wiredRead = channel.m_timeouts.receiverRead = kOwedWaitMs;

        std::promise<int32_t> first;
        std::promise<void> claimed;
        std::future<int32_t> second = std::async(std::launch::async, [&] {
            {
                const CDeviceProtocol::GiveWay way(channel);
                first.set_value(m.first(channel));
            }
            claimed.get_future().wait();
            const CDeviceProtocol::GiveWay way(channel);
            return m.second(channel);
        });
        ASSERT_TRUE(faulty.Reached(m.command));
        // The command between takes the channel from the unanswered request.
        EXPECT_EQ(m.between(channel), PROTOCOL_OK);
        std::future<int32_t> firstDone = first.get_future();
        ASSERT_EQ(firstDone.wait_for(WaitBound(20s)), std::future_status::ready);
        EXPECT_EQ(firstDone.get(), PROTOCOL_NOT_SENT);
        {
            // Wanted before the thread's next request of the same command.
            const CDeviceProtocol::Claim claim(channel);
            claimed.set_value();
            ASSERT_EQ(second.wait_for(WaitBound(20s)), std::future_status::ready);
            EXPECT_EQ(second.get(), PROTOCOL_NOT_SENT) << "the thread waited for the owed reply and sent";
            EXPECT_EQ(device.Requests(m.command).size(), 1u);
        }
        // Whoever sends the same next still waits for the owed reply first,
        // then is answered.
        EXPECT_EQ(m.second(channel), PROTOCOL_OK);
        EXPECT_EQ(device.Requests(m.command).size(), 2u);
    }
}

// A read repeated while its twin's reply is owed goes out at once: either
// reply answers it. The debt never comes here, and waiting for it would
// hold the read for as long as a read may wait.
TEST_P(OwedReplyTest, ARepeatedReadGoesOutBesideTheReplyItsTwinOwes) {
    std::vector<Read> reads(std::begin(kReads), std::end(kReads));
    reads.push_back(kStatusRead);
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        Faulty faulty(GetParam(), Fault{FaultKind::NoReply, 1, r.command});
        Emulator& device = faulty.device;
        CDeviceProtocol& channel = faulty.channel;
        channel.m_timeouts = tavrik::test::EndlessReads();

        std::future<int32_t> giving = faulty.ReadGivingWay(r);
        ASSERT_TRUE(faulty.Reached(r.command));
        {
            const CDeviceProtocol::Claim claim(channel);
            ASSERT_EQ(giving.wait_for(WaitBound(20s)), std::future_status::ready);
            EXPECT_EQ(giving.get(), PROTOCOL_NOT_SENT);
        }
        for (int again = 0; again < 2; ++again) {
            std::vector<uint8_t> mine;
            std::future<int32_t> read = std::async(std::launch::async, [&] { return r.read(channel, mine); });
            ASSERT_EQ(read.wait_for(WaitBound(20s)), std::future_status::ready) << "the read waited for the owed reply";
            EXPECT_EQ(read.get(), PROTOCOL_OK);
            EXPECT_EQ(mine, Held(device, r, mine.size()));
        }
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
struct LateParams : SimChannel {
    LateParams(ProductKind kind, int given, uint32_t veryLateMs = kVeryLateMs, uint32_t lateMs = kLateMs)
        : SimChannel(kind) {
        Seed(device);
        device.Inject(Fault{FaultKind::Delay, given, CMD_READ_PARAMS, 0, veryLateMs});
        device.Inject(Fault{FaultKind::Delay, 1000, CMD_READ_PARAMS, given, lateMs});
    }

    // A parameter read of the program's own at `offset`, on a thread giving
    // way, given up once the device has its first request: its reply stays
    // owed.
    void GiveUpOwnRead(uint32_t offset, size_t length = 48) {
        tavrik::test::GiveUpOwnParamRead(channel, device, offset, length);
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
    EXPECT_EQ(again.got, again.held);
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

// The own read is given up and its reply comes long after; the user reads
// the same at once and is answered, then writes the block and reads it
// again: the late reply, which holds the block from before the write, is
// not the answer to that read.
TEST_P(OwedReplyTest, AStrayReplyOfARepeatedReadIsNotTakenAfterTheBlockChanged) {
    // The given-up reply comes while the read after the write waits for its
    // own, had that read not waited for it.
    constexpr uint32_t kGivenUpMs = 2500;
    constexpr uint32_t kEachMs = 1000;
    static_assert(kGivenUpMs < ProtocolTimeouts{}.wiredRead && kGivenUpMs < ProtocolTimeouts{}.receiverRead);
    constexpr uint32_t kLength = kReceiverChunkSize;  // one packet on the cable and through the receiver
    LateParams late(GetParam(), 1, kGivenUpMs, kEachMs);
    ASSERT_NO_FATAL_FAILURE(late.GiveUpOwnRead(0, kLength));

    const ParamRead before = late.Read(0, kLength);
    EXPECT_EQ(before.result, PROTOCOL_OK);
    EXPECT_EQ(before.got, before.held);

    std::vector<uint8_t> changed(kLength);
    for (size_t i = 0; i < changed.size(); ++i) changed[i] = uint8_t(0xC0 ^ before.held[i]);
    ASSERT_EQ(late.channel.WriteParamBlock(changed.data(), kLength, 0), PROTOCOL_OK);
    const ParamRead after = late.Read(0, kLength);
    EXPECT_EQ(after.result, PROTOCOL_OK);
    ASSERT_EQ(after.held, changed);
    EXPECT_EQ(after.got, after.held) << "the late reply of the given-up read was taken after the write";
}

// The own read is given up and its reply, holding the block as it was, comes
// more than a second later; meanwhile the device changes the block itself
// (its own buttons), and its event says so: the program reads the block
// again at once. The late reply is not the answer to that read, though no
// write of the program's came between the two.
TEST_P(OwedReplyTest, AReplyFromBeforeTheDevicesOwnChangeDoesNotAnswerTheReread) {
    // The re-read's own reply would come after the given-up one.
    constexpr uint32_t kRereadMs = kVeryLateMs + 500;
    static_assert(kRereadMs < ProtocolTimeouts{}.wiredRead && kRereadMs < ProtocolTimeouts{}.receiverRead);
    constexpr uint32_t kLength = kReceiverChunkSize;  // one packet on the cable and through the receiver
    LateParams late(GetParam(), 1, kVeryLateMs, kRereadMs);
    ASSERT_NO_FATAL_FAILURE(late.GiveUpOwnRead(0, kLength));

    {
        const auto lock = late.device.Lock();
        for (uint32_t i = 0; i < kLength; ++i) late.device.Memory().params[i] ^= 0x5A;
    }
    // As the page's listener does with the device's event.
    late.channel.NoteDeviceChange();
    const ParamRead again = late.Read(0, kLength);
    EXPECT_EQ(again.result, PROTOCOL_OK);
    EXPECT_EQ(again.got, again.held) << "the reply from before the device's own change answered the re-read";
}

INSTANTIATE_TEST_SUITE_P(CableAndReceiver, OwedReplyTest,
                         ::testing::Values(ProductKind::KeyboardCable, ProductKind::KeyboardReceiver),
                         [](const ::testing::TestParamInfo<ProductKind>& info) {
                             return info.param == ProductKind::KeyboardCable ? "cable" : "receiver";
                         });

}  // namespace
