// CDeviceProtocol against emulated devices: the transaction, reply matching,
// the paging of every command on the cable and through the receiver, status
// and fault handling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "link/window_thread.h"
#include "tests/link/sim_channel.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace std::chrono_literals;
using tavrik::devsim::Emulator;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;
using tavrik::devsim::SimFixture;
using tavrik::test::CloseCommandChannel;
using tavrik::test::FastTimeouts;
using tavrik::test::OpenCommandChannel;
using tavrik::test::SimChannel;

// One packet of a paged command as the device recorded it, as its count and its offset; compared
// by value so that a whole expected sequence of packets can be checked with one EXPECT_EQ.
struct Chunk {
    uint32_t count;
    uint32_t offset;
    bool operator==(const Chunk& o) const { return count == o.count && offset == o.offset; }
};

// Lets gtest print a mismatched chunk as "{count at offset}" instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Chunk& c) { return os << "{" << c.count << " at " << c.offset << "}"; }

// Gathers the count and offset of each recorded request of one command, in the order the device
// took them; for example, a 49-byte parameter read at 64 through the receiver gives {24 at 64},
// {24 at 88}, {1 at 112}.
std::vector<Chunk> Chunks(const Emulator& device, uint8_t command) {
    std::vector<Chunk> out;
    for (const auto& r : device.Requests(command)) out.push_back({r.Count(), r.Offset()});
    return out;
}

// Bytes seed, seed+7, seed+14 and so on, wrapping at 256, so that neighbouring bytes differ and a
// chunk copied to the wrong place shows; Pattern(3, 3) is 3, 10, 17.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Holds one emulated bus and one channel. Each test plugs its device through Connect or builds its
// own channel on a SimChannel.
class ProtocolTest : public ::testing::Test {
protected:
    // The open is checked with EXPECT rather than ASSERT, so the device is still returned. The
    // fast time-outs are set after the open, so a test whose reply never comes ends quickly.
    Emulator& Connect(ProductKind kind) {
        Emulator& device = sim_.Plug(kind);
        EXPECT_TRUE(OpenCommandChannel(channel_, device));
        channel_.m_timeouts = FastTimeouts();
        return device;
    }

    // Every builder of a command, with the buffers it reads and writes.
    std::vector<std::pair<const char*, std::function<int32_t()>>> Builders(std::vector<uint8_t>& buffer,
                                                                           DeviceInfoBlock& info) {
        // Every lambda captures channel_, buffer and info by reference, so both arguments must
        // outlive the returned calls. The tests pass a 600-byte buffer, which covers the default
        // data size of 512 and each fixed length used here.
        return {
            {"BeginSession", [&] { return channel_.BeginSession(); }},
            {"EndSession", [&] { return channel_.EndSession(); }},
            {"SendLightOn", [&] { return channel_.SendLightOn(); }},
            {"BeginScreenUpload", [&] { return channel_.BeginScreenUpload(); }},
            {"ReadDeviceInfo", [&] { return channel_.ReadDeviceInfo(&info); }},
            {"ReadLayoutTable", [&] { return channel_.ReadLayoutTable(buffer.data()); }},
            {"ReadLedMap", [&] { return channel_.ReadLedMap(buffer.data()); }},
            {"WriteKeyMap", [&] { return channel_.WriteKeyMap(buffer.data(), 0); }},
            {"WriteMacros", [&] { return channel_.WriteMacros(buffer.data(), 100); }},
            {"WriteShootData", [&] { return channel_.WriteShootData(buffer.data(), 100); }},
            {"ReadCustomColors", [&] { return channel_.ReadCustomColors(buffer.data(), 30, 1, 512); }},
            {"WriteCustomColors", [&] { return channel_.WriteCustomColors(buffer.data(), 30, 0, 512); }},
            {"StreamColors", [&] { return channel_.StreamColors(buffer.data(), 30); }},
            {"ReadParamBlock", [&] { return channel_.ReadParamBlock(buffer.data(), 49, 64); }},
            {"WriteParamBlock", [&] { return channel_.WriteParamBlock(buffer.data(), 49, 64); }},
            {"WriteClock", [&] { return channel_.WriteClock(buffer.data(), 7, 64); }},
            {"ReadStatus", [&] { return channel_.ReadStatus(buffer.data(), 6, 0); }},
            {"UploadScreenData", [&] { return channel_.UploadScreenData(buffer.data(), 100, nullptr); }},
        };
    }

    // Declared before channel_, so the channel is destroyed first, while the devices it was opened
    // on still exist.
    SimFixture sim_;
    CDeviceProtocol channel_;
};

// A fresh channel is closed and idle, with a data size of 512 and a chunk of 24.
TEST_F(ProtocolTest, ConstructionAndModeSettings) {
    EXPECT_EQ(channel_.DataSize(), 512);
    EXPECT_EQ(channel_.ChunkSize(), 24);
    EXPECT_FALSE(channel_.IsOpen());
    EXPECT_FALSE(channel_.IsBusy());
    // A size above 512 is refused: the result is 0 and the old size stays. A size of 510 is taken
    // and the result is 1.
    EXPECT_EQ(channel_.SetDataSize(513), 0);
    EXPECT_EQ(channel_.DataSize(), 512);
    EXPECT_EQ(channel_.SetDataSize(510), 1);
    EXPECT_EQ(channel_.DataSize(), 510);
    EXPECT_EQ(channel_.SetDataSize(512), 1);
    const struct {
        int32_t mode;
        bool receiver;
        uint8_t chunk;
    } modes[] = {{0, false, 56}, {1, false, 56}, {2, true, 24}, {3, false, 56}, {-1, false, 56}};
    for (const auto& m : modes) {
        channel_.SetConnectMode(m.mode);
        EXPECT_EQ(channel_.IsReceiverMode(), m.receiver) << m.mode;
        EXPECT_EQ(channel_.ChunkSize(), m.chunk) << m.mode;
    }
}

// Only 8 bytes of the request are handed over, yet the device must see a full 64-byte packet whose
// checksum is right.
TEST_F(ProtocolTest, ShortRequestGoesOutAsSixtyFourBytesAndItsEchoAnswers) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    // Byte 3 holds the command, as the reply's byte 3 echoes it back; the fields after it are left
    // to the emulator to read.
    uint8_t request[64] = {0x04, 0, 0, CMD_READ_PARAMS, 2, 0, 0, 0};
    StorePacketChecksum(request);  // over the padded form
    uint8_t reply[64] = {};
    uint32_t got = 0;
    device.Memory().params[0] = 3;
    device.Memory().params[1] = 9;
    // Transact returns 1, and got reports the whole 64-byte reply, whose data begins at byte 8:
    // params[0]=3 comes back at reply[8].
    EXPECT_EQ(channel_.Transact(request, 8, reply, sizeof reply, &got), 1);
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(reply[3], CMD_READ_PARAMS);
    EXPECT_EQ(reply[8], 3);
    EXPECT_EQ(reply[9], 9);
    // Exactly one packet was recorded and accepted. It is 64 bytes long, with every byte from 8 on
    // zero, so the short request was padded with zeros.
    const auto record = device.Record();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].verdict, tavrik::devsim::Verdict::Ok);
    ASSERT_EQ(record[0].bytes.size(), 64u);
    for (size_t i = 8; i < 64; ++i) EXPECT_EQ(record[0].bytes[i], 0) << i;
    EXPECT_FALSE(channel_.IsBusy());
}

// Every builder on a channel that is not open: result 0 and nothing on the wire.
TEST_F(ProtocolTest, ClosedChannelSendsNothing) {
    // The device is plugged in, but the channel is never opened on it.
    Emulator& device = sim_.Plug(ProductKind::KeyboardReceiver);
    std::vector<uint8_t> buffer(600, 0xEE);
    DeviceInfoBlock info;
    info.bytes[0] = 0x5A;
    const auto calls = Builders(buffer, info);
    // Each builder returns 0 both in wired mode 1 and in receiver mode 2.
    for (int mode : {1, 2}) {
        channel_.SetConnectMode(mode);
        for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name << " mode " << mode;
    }
    // Nothing reached the device, and neither the info block nor the buffer was written.
    EXPECT_TRUE(device.Record().empty());
    EXPECT_EQ(info.bytes[0], 0x5A);
    EXPECT_EQ(buffer[0], 0xEE);
    // On a closed channel the link query answers true in wired mode and false in receiver mode,
    // and sends nothing either way.
    channel_.SetConnectMode(1);
    EXPECT_TRUE(channel_.QueryLink());
    channel_.SetConnectMode(2);
    EXPECT_FALSE(channel_.QueryLink());
    EXPECT_TRUE(device.Record().empty());

    // Opened and closed again by the owner: still nothing is sent.
    ASSERT_TRUE(OpenCommandChannel(channel_, device));
    // Once the channel is open, one command goes out. After the close, the next returns 0 and the
    // record stays at that one packet.
    EXPECT_EQ(channel_.BeginSession(), 1);
    CloseCommandChannel(channel_);
    EXPECT_EQ(channel_.BeginSession(), 0);
    EXPECT_EQ(device.Record().size(), 1u);
}

#ifndef NDEBUG
// The thread that runs the windows sends nothing to a device, in a debug
// build: every builder asked there is refused before it waits for the
// channel, and counted so that the test that asked fails; any other thread
// sends as ever, and so does that thread once it no longer runs them.
TEST_F(ProtocolTest, NothingIsSentFromTheWindowsThread) {
    // Each kind is connected in turn on the fixture's channel, which is closed at the end of the
    // pass so that the next pass opens it afresh.
    for (ProductKind kind : {ProductKind::KeyboardCable, ProductKind::KeyboardReceiver}) {
        Emulator& device = Connect(kind);
        SCOPED_TRACE(device.Product().receiver ? "receiver" : "cable");
        std::vector<uint8_t> buffer(600, 0xEE);
        DeviceInfoBlock info;
        info.bytes[0] = 0x5A;
        const auto calls = Builders(buffer, info);
        {
            // While this Mark lives, the calling thread counts as the windows thread.
            const window_thread::Mark windowThread;
            for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name;
            // A receiver's link query sends too.
            EXPECT_FALSE(device.Product().receiver && channel_.QueryLink());
            EXPECT_TRUE(device.Record().empty());
            // One refusal per builder, plus one for the receiver's link query. Taking the count
            // clears it, which the zero after the scope relies on.
            EXPECT_EQ(window_thread::TakeRefused(), calls.size() + (device.Product().receiver ? 1 : 0));
            EXPECT_EQ(info.bytes[0], 0x5A);
            int32_t beside = 0;
            // A second thread, started while the Mark is still in force, is not refused: it gets
            // 1, and its single packet is the only one recorded.
            std::thread([&] { beside = channel_.BeginSession(); }).join();
            EXPECT_EQ(beside, 1) << "a thread beside the window's was refused";
            EXPECT_EQ(device.Record().size(), 1u);
        }
        // Once the Mark's scope has ended, the same thread sends again, and nothing new is
        // refused.
        EXPECT_EQ(channel_.SendLightOn(), 1);
        EXPECT_EQ(window_thread::TakeRefused(), 0u);
        CloseCommandChannel(channel_);
    }
}
#endif

// The packets each command puts on the wire, by cable and through the receiver.
TEST_F(ProtocolTest, EveryCommandPagesByItsChunkSize) {
    // Each case gives the command whose requests are collected, the call that makes them, and the
    // chunks expected on the cable (56 per packet) and through the receiver (24 per packet).
    struct Case {
        const char* name;
        uint8_t command;
        std::function<int32_t(CDeviceProtocol&, std::vector<uint8_t>&)> call;
        std::vector<Chunk> wired;
        std::vector<Chunk> receiver;
    };
    // The splits follow from the chunk sizes. At data size 126, the layout read goes as 56+56+14
    // on the cable. Through the receiver it goes as five 24s and a 6. The LED map reads 510/3 =
    // 170 bytes: 56·3+2 on the cable, 24·7+2 through the receiver. The recoil data keeps 56 even
    // through the receiver. The clock and the status fit in one packet. The empty write sends
    // nothing, yet returns 1.
    const std::vector<Case> cases = {
        {"device info",
         CMD_READ_INFO,
         [](CDeviceProtocol& p, std::vector<uint8_t>&) {
             DeviceInfoBlock b;
             return p.ReadDeviceInfo(&b);
         },
         {{37, 0}},
         {{24, 0}, {13, 24}}},
        {"param read 49 at 64",
         CMD_READ_PARAMS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.ReadParamBlock(b.data(), 49, 64); },
         {{49, 64}},
         {{24, 64}, {24, 88}, {1, 112}}},
        {"param write 49 at 64",
         CMD_WRITE_PARAMS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.WriteParamBlock(b.data(), 49, 64); },
         {{49, 64}},
         {{24, 64}, {24, 88}, {1, 112}}},
        {"mouse block 66 at 128",
         CMD_WRITE_PARAMS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.WriteParamBlock(b.data(), 66, 128); },
         {{56, 128}, {10, 184}},
         {{24, 128}, {24, 152}, {18, 176}}},
        {"layout at data size 126",
         CMD_READ_LAYOUT,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) {
             // The data size is set inside the call, on that case's own channel, so it does not
             // carry over to later cases.
             p.SetDataSize(126);
             return p.ReadLayoutTable(b.data());
         },
         {{56, 0}, {56, 56}, {14, 112}},
         {{24, 0}, {24, 24}, {24, 48}, {24, 72}, {24, 96}, {6, 120}}},
        {"key map at data size 120",
         CMD_WRITE_KEYMAP,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) {
             p.SetDataSize(120);
             return p.WriteKeyMap(b.data(), 0);
         },
         {{56, 0}, {56, 56}, {8, 112}},
         {{24, 0}, {24, 24}, {24, 48}, {24, 72}, {24, 96}}},
        {"led map reads a third of 510",
         CMD_READ_LEDMAP,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) {
             p.SetDataSize(510);
             return p.ReadLedMap(b.data());
         },
         {{56, 0}, {56, 56}, {56, 112}, {2, 168}},
         {{24, 0}, {24, 24}, {24, 48}, {24, 72}, {24, 96}, {24, 120}, {24, 144}, {2, 168}}},
        {"colour read page 1",
         CMD_READ_COLORS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.ReadCustomColors(b.data(), 30, 1, 512); },
         {{30, 512}},
         {{24, 512}, {6, 536}}},
        {"colour write page 0",
         CMD_WRITE_COLORS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.WriteCustomColors(b.data(), 60, 0, 512); },
         {{56, 0}, {4, 56}},
         {{24, 0}, {24, 24}, {12, 48}}},
        {"colour stream",
         CMD_STREAM_COLORS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.StreamColors(b.data(), 60); },
         {{56, 0}, {4, 56}},
         {{24, 0}, {24, 24}, {12, 48}}},
        {"macros",
         CMD_WRITE_MACROS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) {
             // The keyboard checks its macro table: two macros of 9 events, 100 bytes.
             const uint8_t head[] = {0xAA, 0x55, 100, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 60, 0};
             // The keyboard checks the macro table it is given, so the first 20 bytes are set to
             // the header this case needs.
             std::copy(std::begin(head), std::end(head), b.begin());
             b[20] = b[60] = 9;
             b[21] = b[61] = 0;
             return p.WriteMacros(b.data(), 100);
         },
         {{56, 0}, {44, 56}},
         {{24, 0}, {24, 24}, {24, 48}, {24, 72}, {4, 96}}},
        {"recoil data always 56",
         CMD_WRITE_SHOOT,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.WriteShootData(b.data(), 100); },
         {{56, 0}, {44, 56}},
         {{56, 0}, {44, 56}}},
        {"clock 7 at 128",
         CMD_WRITE_CLOCK,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) {
             const uint8_t date[] = {0x07, 0x05, 0x09, 0x00, 0x02, 0x03, 0x25};  // the keyboard checks the date
             std::copy(std::begin(date), std::end(date), b.begin());
             return p.WriteClock(b.data(), 7, 128);
         },
         {{7, 128}},
         {{7, 128}}},
        {"status 6 at 0",
         CMD_READ_STATUS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.ReadStatus(b.data(), 6, 0); },
         {{6, 0}},
         {{6, 0}}},
        {"screen data",
         CMD_SCREEN_DATA,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.UploadScreenData(b.data(), 70, nullptr); },
         {{56, 0}, {14, 56}},
         {{24, 0}, {24, 24}, {22, 48}}},
        {"empty write",
         CMD_WRITE_MACROS,
         [](CDeviceProtocol& p, std::vector<uint8_t>& b) { return p.WriteMacros(b.data(), 0); },
         {},
         {}},
    };
    // Each kind gets its own bus, so the devices of the two passes are kept apart.
    for (ProductKind kind : {ProductKind::KeyboardCable, ProductKind::KeyboardReceiver}) {
        SimFixture sim;
        Emulator& device = sim.Plug(kind);
        const bool receiver = device.Product().receiver;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (receiver ? " receiver" : " wired"));
            // A fresh channel for every case, so that a data size set by one case never changes
            // the pages of the next.
            CDeviceProtocol channel;
            ASSERT_TRUE(OpenCommandChannel(channel, device));
            // The record is cleared after the open, so that only the command's own packets are
            // compared.
            device.ClearRecord();
            auto data = Pattern(600, 3);
            EXPECT_EQ(c.call(channel, data), 1);
            EXPECT_EQ(Chunks(device, c.command), receiver ? c.receiver : c.wired);
            // The total record equals the expected chunk count, so the command sent no packet
            // besides its pages.
            EXPECT_EQ(device.Record().size(), (receiver ? c.receiver : c.wired).size());
        }
    }
}

// Each write is checked in the device's memory and each read in the caller's buffer, on the cable
// and through the receiver.
TEST_F(ProtocolTest, WritesLandInDeviceMemoryAndReadsInTheCallersBuffer) {
    for (ProductKind kind : {ProductKind::KeyboardCable, ProductKind::KeyboardReceiver}) {
        SimChannel link(kind);
        ASSERT_TRUE(link.opened);
        Emulator& device = link.device;
        CDeviceProtocol& channel = link.channel;
        SCOPED_TRACE(device.Product().name);

        const auto block = Pattern(49, 11);
        ASSERT_EQ(channel.WriteParamBlock(block.data(), 49, 128), 1);
        // The 49 bytes land at offset 128 of the device's parameter block. Reading them back at
        // the same offset returns them unchanged.
        EXPECT_TRUE(std::equal(block.begin(), block.end(), device.Memory().params.begin() + 128));
        std::vector<uint8_t> back(49, 0);
        ASSERT_EQ(channel.ReadParamBlock(back.data(), 49, 128), 1);
        EXPECT_EQ(back, block);

        auto info = Pattern(37, 40);
        std::copy(info.begin(), info.end(), device.Memory().info.begin());
        DeviceInfoBlock read;
        ASSERT_EQ(channel.ReadDeviceInfo(&read), 1);
        EXPECT_TRUE(std::equal(info.begin(), info.end(), read.bytes));

        // The 130 bytes of recoil data span more than one packet on both kinds, and arrive whole
        // at the start of the device's area.
        const auto shoot = Pattern(130, 2);
        ASSERT_EQ(channel.WriteShootData(shoot.data(), 130), 1);
        EXPECT_TRUE(std::equal(shoot.begin(), shoot.end(), device.Memory().shoot.begin()));

        const auto screen = Pattern(100, 5);
        ASSERT_EQ(channel.UploadScreenData(screen.data(), 100, nullptr), 1);
        ASSERT_GE(device.Memory().screen.size(), 100u);
        EXPECT_TRUE(std::equal(screen.begin(), screen.end(), device.Memory().screen.begin()));

        // The status read asks for 6 bytes into a 10-byte buffer filled with 0xAB. The check on
        // byte 6 shows that nothing beyond the asked length is written.
        std::copy_n(Pattern(6, 90).begin(), 6, device.Memory().status.begin());
        uint8_t status[10];
        std::memset(status, 0xAB, sizeof status);
        ASSERT_EQ(channel.ReadStatus(status, 6, 0), 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(status[i], device.Memory().status[i]);
        EXPECT_EQ(status[6], 0xAB);  // nothing past the length
    }
}

TEST_F(ProtocolTest, ReplyMatchingSkipsOneForeignReplyAndFailsOnTwo) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    uint8_t status[6] = {};

    // One reply to another command, then the right one: two reads, result 1.
    device.Inject({FaultKind::OtherCommand, 1, CMD_READ_STATUS, 0, 0, 0});
    device.Inject({FaultKind::Duplicate, 1, CMD_READ_STATUS, 0, 0, 0});
    // With the foreign reply duplicated, no matching reply ever comes, so the read fails.
    EXPECT_EQ(channel_.ReadStatus(status, 6, 0), 0);  // both copies foreign

    // The faults are cleared so that the next step starts from a device that behaves.
    device.ClearFaults();
    // A foreign reply, followed by the real answer to the next request ...
    device.Inject({FaultKind::OtherCommand, 1, CMD_BEGIN, 0, 0, 0});
    // The injected foreign reply is the one that lets the wait run out; the result is 0.
    EXPECT_EQ(channel_.BeginSession(), 0);  // second read times out: not answered
    // ... which does not take the stale reply of the earlier request.
    device.Memory().status[0] = 77;
    // A new value is put in place just before the read, so 77 can come only from this read's own
    // reply, not from one left over.
    EXPECT_EQ(channel_.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 77);

    // Wired: a reply of 0xAA is just another foreign reply.
    device.Inject({FaultKind::OtherCommand, 1, CMD_WRITE_PARAMS, 0, 0, CMD_LINK_QUERY});
    device.Inject({FaultKind::Duplicate, 1, CMD_WRITE_PARAMS, 0, 0, 0});
    const auto block = Pattern(10, 1);
    EXPECT_EQ(channel_.WriteParamBlock(block.data(), 10, 64), 0);
}

// The device first sends a copy of the reply marked as CMD_BEGIN, then the real reply, with 42 as
// its first data byte.
TEST_F(ProtocolTest, OneForeignReplyIsSkipped) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    // The device answers a request twice: first as another command, then right.
    device.SetCommandHook([](Emulator& e, const uint8_t* request, uint8_t* reply) {
        // Returning false leaves every other command to the emulator's own handling.
        if (request[3] != CMD_READ_STATUS) return false;
        std::vector<uint8_t> foreign(reply, reply + 64);
        foreign[3] = CMD_BEGIN;
        e.SendInput(tavrik::devsim::kCommandInterface, foreign);
        reply[8] = 42;
        return true;
    });
    uint8_t status[6] = {};
    // The single foreign reply is passed over, and the status comes from data byte 8 of the real
    // one.
    EXPECT_EQ(channel_.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 42);
}

// On a receiver whose device is unlinked, the link query fails and commands end with -101.
TEST_F(ProtocolTest, ReceiverReportsAnUnlinkedDevice) {
    Emulator& device = Connect(ProductKind::KeyboardReceiver);
    EXPECT_TRUE(channel_.QueryLink());
    device.SetLinked(false);
    EXPECT_FALSE(channel_.QueryLink());
    const auto block = Pattern(49, 1);
    device.ClearRecord();
    // The paged write stops after its first packet, as the single recorded packet shows.
    EXPECT_EQ(channel_.WriteParamBlock(block.data(), 49, 64), -101);
    EXPECT_EQ(device.Record().size(), 1u);  // stops at the first packet
    // The receiver's answer ends the transaction at once: no second read
    // waits out its time-out.
    channel_.m_timeouts.receiverRead = tavrik::test::WaitBoundMs(3000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel_.BeginSession(), -101);
    EXPECT_LT(std::chrono::steady_clock::now() - start, tavrik::test::WaitBound(1500ms));
    // The fast time-outs are restored and the device linked again, and then the same write
    // succeeds.
    channel_.m_timeouts = FastTimeouts();
    device.SetLinked(true);
    EXPECT_EQ(channel_.WriteParamBlock(block.data(), 49, 64), 1);

    // Wired: the link query is not sent at all.
    Emulator& wired = sim_.Plug(ProductKind::KeyboardCable);
    CDeviceProtocol cable;
    ASSERT_TRUE(OpenCommandChannel(cable, wired));
    EXPECT_TRUE(cable.QueryLink());
    EXPECT_TRUE(wired.Requests(CMD_LINK_QUERY).empty());
}

// The link query through the receiver: linked only on a good reply whose
// first data byte is 0xFF; one request with no data and a zero header.
TEST_F(ProtocolTest, QueryLinkNeedsAGoodReplyCarryingTheLinkedMark) {
    // Each case sets whether the device is linked and, optionally, one fault on the link query,
    // then gives the expected answer.
    const struct {
        const char* name;
        bool linked;
        bool injectFault;
        Fault fault;
        bool expected;
    } cases[] = {
        {"linked", true, false, {}, true},
        {"not linked", false, false, {}, false},
        {"status 0xFF", true, true, {FaultKind::Status, 1, CMD_LINK_QUERY, 0, 0, 0xFF}, false},
        {"status 0xFE", true, true, {FaultKind::Status, 1, CMD_LINK_QUERY, 0, 0, 0xFE}, false},
        {"other status", true, true, {FaultKind::Status, 1, CMD_LINK_QUERY, 0, 0, 0x01}, true},
        {"no reply", true, true, {FaultKind::NoReply, 1, CMD_LINK_QUERY, 0, 0, 0}, false},
        {"foreign replies", true, true, {FaultKind::OtherCommand, 1, CMD_LINK_QUERY, 0, 0, CMD_BEGIN}, false},
    };
    Emulator& device = Connect(ProductKind::KeyboardReceiver);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearFaults();
        device.ClearRecord();
        device.SetLinked(c.linked);
        if (c.injectFault) device.Inject(c.fault);
        EXPECT_EQ(channel_.QueryLink(), c.expected);
        const auto sent = device.Requests(CMD_LINK_QUERY);
        // In every case exactly one query was sent, carrying the command report id at byte 0 and
        // zeros in bytes 4 to 7.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].bytes[0], kCommandReportId);
        for (int i = 4; i < 8; ++i) EXPECT_EQ(sent[0].bytes[i], 0) << i;
    }
    device.SetLinked(true);
    // In restricted mode the link query is neither sent nor linked, even though the device is
    // linked.
    channel_.m_restricted = 1;  // not a screen-upload command: not sent
    device.ClearRecord();
    EXPECT_FALSE(channel_.QueryLink());
    EXPECT_TRUE(device.Record().empty());
}

// The status fault sits on packet index 1, the second packet. Status 0xFF gives -102 and 0xFE
// gives -103.
TEST_F(ProtocolTest, ErrorStatusStopsTheTransferAtThatPacket) {
    Emulator& device = Connect(ProductKind::KeyboardReceiver);
    const auto block = Pattern(49, 1);
    const struct {
        uint8_t status;
        int32_t result;
    } cases[] = {{0xFF, -102}, {0xFE, -103}};
    for (const auto& c : cases) {
        device.ClearRecord();
        device.Inject({FaultKind::Status, 1, CMD_WRITE_PARAMS, 1, 0, c.status});
        EXPECT_EQ(channel_.WriteParamBlock(block.data(), 49, 64), c.result);
        // The write stops at the failing packet: 24 bytes at 64 and 24 at 88 went out, and the
        // third packet never did.
        EXPECT_EQ(Chunks(device, CMD_WRITE_PARAMS), (std::vector<Chunk>{{24, 64}, {24, 88}}));

        // Reads that fail leave the caller's block untouched.
        DeviceInfoBlock info;
        info.bytes[0] = 0x77;
        device.Inject({FaultKind::Status, 1, CMD_READ_INFO, 1, 0, c.status});
        EXPECT_EQ(channel_.ReadDeviceInfo(&info), c.result);
        // The info read fails on its second packet, yet byte 0, which the first packet would
        // carry, is still the caller's 0x77. So the block is not filled until the whole read
        // succeeds.
        EXPECT_EQ(info.bytes[0], 0x77);
        uint8_t status[6] = {9, 9, 9, 9, 9, 9};
        device.Inject({FaultKind::Status, 1, CMD_READ_STATUS, 0, 0, c.status});
        EXPECT_EQ(channel_.ReadStatus(status, 6, 0), c.result);
        EXPECT_EQ(status[0], 9);
        device.Inject({FaultKind::Status, 1, CMD_END, 0, 0, c.status});
        EXPECT_EQ(channel_.EndSession(), c.result);

        // The other reads fill the caller's buffer packet by packet: the
        // chunk read before the failing packet stays there, nothing after it.
        for (size_t i = 0; i < 49; ++i) device.Memory().params[64 + i] = static_cast<uint8_t>(0x40 + i);
        std::vector<uint8_t> params(49, 0xEE);
        device.Inject({FaultKind::Status, 1, CMD_READ_PARAMS, 1, 0, c.status});
        EXPECT_EQ(channel_.ReadParamBlock(params.data(), 49, 64), c.result);
        // The first 24-byte chunk, which was answered, stays in the buffer. The last 25 bytes keep
        // 0xEE.
        for (size_t i = 0; i < 24; ++i) EXPECT_EQ(params[i], 0x40 + i) << i;
        for (size_t i = 24; i < 49; ++i) EXPECT_EQ(params[i], 0xEE) << i;
    }
}

// m_restricted set to 1 lets only the screen-upload commands through.
TEST_F(ProtocolTest, RestrictedModePassesOnlyScreenUploadCommands) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    channel_.m_restricted = 1;
    const auto data = Pattern(100, 1);
    EXPECT_EQ(channel_.BeginSession(), 0);
    EXPECT_EQ(channel_.EndSession(), 0);
    EXPECT_EQ(channel_.WriteParamBlock(data.data(), 49, 0), 0);
    EXPECT_EQ(channel_.StreamColors(data.data(), 30), 0);
    EXPECT_EQ(channel_.SendLightOn(), 0);
    // None of the refused commands reached the device; each returned 0.
    EXPECT_TRUE(device.Record().empty());

    EXPECT_EQ(channel_.BeginScreenUpload(), 1);
    EXPECT_EQ(channel_.UploadScreenData(data.data(), 100, nullptr), 1);
    uint8_t reply[64];
    // A raw CMD_SCREEN_RESERVED packet sent through Transact is let through too.
    uint8_t request[64] = {0x04, 0, 0, CMD_SCREEN_RESERVED};
    StorePacketChecksum(request);
    channel_.Transact(request, 64, reply, 64, nullptr);
    EXPECT_EQ(device.Requests(CMD_SCREEN_BEGIN).size(), 1u);
    EXPECT_EQ(device.Requests(CMD_SCREEN_DATA).size(), 2u);
    // Four packets were recorded: one screen begin, the two 56+44 packets of the 100 bytes of
    // screen data, and the reserved packet.
    EXPECT_EQ(device.Record().size(), 4u);  // 0x22 reached the device too

    channel_.m_restricted = 0;
    // Clearing the flag lets ordinary commands through again.
    EXPECT_EQ(channel_.BeginSession(), 1);
}

TEST_F(ProtocolTest, KeyMapPageAndOffsetsThatDoNotFitAreRefused) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    const auto data = Pattern(512, 1);
    // A key-map page of 1 is refused with -201.
    EXPECT_EQ(channel_.WriteKeyMap(data.data(), 1), -201);
    // The second packet would be addressed at 0x10028.
    EXPECT_EQ(channel_.WriteParamBlock(data.data(), 100, 0xFFF0), 0);
    // Page 200 of 512 bytes starts at 102400, past the 16-bit offsets, and is refused without
    // sending.
    EXPECT_EQ(channel_.ReadCustomColors(std::vector<uint8_t>(510).data(), 510, 200, 512), 0);
    // Page 0x80000000 of 4 bytes is 2^33, which would wrap to 0 in 32 bits. It is still refused,
    // so the check does not go by the wrapped value.
    EXPECT_EQ(channel_.WriteCustomColors(data.data(), 30, 0x80000000u, 4), 0);
    EXPECT_TRUE(device.Record().empty());
    // The last packet exactly at the top of the 16-bit space is fine.
    EXPECT_EQ(channel_.WriteClock(data.data(), 1, 0xFFFF), 1);
}

TEST_F(ProtocolTest, NoReplyAndUnplugGiveFailureWithinTheTimeOuts) {
    // A device that takes any bytes as its macro area (the mouse and the
    // keyboard check their tables).
    Emulator& device = Connect(ProductKind::MousePad);
    device.Inject({FaultKind::NoReply, 1, CMD_BEGIN, 0, 0, 0});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel_.BeginSession(), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The request is read for twice before it fails, so the wait is at least two read time-outs of
    // 150 ms, less 20 ms of slack.
    EXPECT_GE(waited, 2 * 150ms - 20ms);  // two reads
    EXPECT_LT(waited, tavrik::test::WaitBound(5s));

    // Unplugged in the middle of a paged write: the packet after it fails.
    const auto blob = Pattern(200, 4);
    device.ClearRecord();
    // The device is unplugged at the second packet of the macro write, index 1.
    device.Inject({FaultKind::Unplug, 1, CMD_WRITE_MACROS, 1, 0, 0});
    start = std::chrono::steady_clock::now();
    const int32_t result = channel_.WriteMacros(blob.data(), 200);
    EXPECT_TRUE(result == 0 || result == -1) << result;
    EXPECT_LT(std::chrono::steady_clock::now() - start, tavrik::test::WaitBound(5s));
    // Only the first two 56-byte packets were recorded before the unplug.
    EXPECT_EQ(Chunks(device, CMD_WRITE_MACROS), (std::vector<Chunk>{{56, 0}, {56, 56}}));
    // The channel stays marked open; the next command fails at once.
    EXPECT_TRUE(channel_.IsOpen());
    // The channel still counts as open, so the next command does not time out: it fails at once
    // with -1, and the channel is left idle.
    EXPECT_EQ(channel_.BeginSession(), -1);
    EXPECT_FALSE(channel_.IsBusy());
}

// Replies left over from an earlier request, whether a duplicate or one that arrives after its
// wait ended, are never taken as the answer to a later request.
TEST_F(ProtocolTest, LateRepliesOfAnEarlierRequestAreDiscarded) {
    Emulator& device = Connect(ProductKind::KeyboardReceiver);
    uint8_t status[6] = {};
    // Every request answered twice: the second copy is still queued when the
    // next request goes out.
    device.Memory().status[0] = 10;
    // The duplicate copy of the first reply is still queued when the second read goes out. The
    // second read must skip it, and it gets 20, not 10.
    device.Inject({FaultKind::Duplicate, 1, CMD_READ_STATUS, 0, 0, 0});
    ASSERT_EQ(channel_.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 10);
    device.Memory().status[0] = 20;
    ASSERT_EQ(channel_.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 20);

    // A reply that comes after the request has given up.
    device.Memory().status[0] = 30;
    // A delay of 600 ms outlasts the fast read waits, so this read returns 0. The test then waits
    // until the late reply, carrying 30, has reached the channel.
    device.Inject({FaultKind::Delay, 1, CMD_READ_STATUS, 0, 600, 0});
    EXPECT_EQ(channel_.ReadStatus(status, 6, 0), 0);
    ASSERT_TRUE(device.WaitForDelayedReplies(tavrik::test::WaitBound(5s)));  // the late reply arrives
    device.Memory().status[0] = 40;
    // The next read gets 40, the value set just before it, so the stale 30 was dropped.
    ASSERT_EQ(channel_.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 40);
}

// The long wait applies only on the cable: a reply 600 ms late is read there with the flag set,
// and is missed otherwise, or through the receiver.
TEST_F(ProtocolTest, LongWaitLengthensOnlyWiredReplyWaits) {
    for (ProductKind kind : {ProductKind::KeyboardCable, ProductKind::KeyboardReceiver}) {
        SimChannel link(kind, FastTimeouts());
        ASSERT_TRUE(link.opened);
        Emulator& device = link.device;
        CDeviceProtocol& channel = link.channel;
        const bool receiver = device.Product().receiver;
        for (int flag : {0, 1}) {
            channel.SetLongWait(flag == 1);
            device.Inject({FaultKind::Delay, 1, CMD_READ_STATUS, 0, 600, 0});
            uint8_t status[6];
            // For example: on the cable with the flag set the expected result is 1, and in the
            // other three combinations it is 0.
            const int32_t expected = (flag == 1 && !receiver) ? 1 : 0;
            EXPECT_EQ(channel.ReadStatus(status, 6, 0), expected) << device.Product().name << " flag " << flag;
            // A reply later than the wait is owed no longer: the next read
            // would take it for its own.
            ASSERT_TRUE(device.WaitForDelayedReplies(tavrik::test::WaitBound(5s))) << "the late reply never came";
        }
        // The colour stream never waits long.
        channel.SetLongWait(true);
        // Even with the long wait set, the colour stream misses a reply 600 ms late and returns 0.
        device.Inject({FaultKind::Delay, 1, CMD_STREAM_COLORS, 0, 600, 0});
        const auto colors = Pattern(3, 0);
        EXPECT_EQ(channel.StreamColors(colors.data(), 3), 0);
    }
}

// Which time-out each kind of exchange waits with. The reply comes 250 ms
// late; in the first run only the time-out that should apply is long, in the
// second every time-out but that one is, so the reply is read exactly when
// that one is used.
TEST(ProtocolTimeouts, EachExchangeWaitsWithItsOwnTimeOut) {
    using Field = uint32_t ProtocolTimeouts::*;
    // The read time-outs, all of which the test sets. The write time-outs are held long
    // throughout, so they never decide a result.
    const Field kReadFields[] = {&ProtocolTimeouts::wiredRead, &ProtocolTimeouts::wiredLongRead,
                                 &ProtocolTimeouts::receiverRead, &ProtocolTimeouts::streamWired,
                                 &ProtocolTimeouts::streamReceiver};
    const struct {
        const char* name;
        ProductKind kind;
        bool stream;
        int longWait;
        Field applies;
    } cases[] = {
        {"wired request", ProductKind::KeyboardCable, false, 0, &ProtocolTimeouts::wiredRead},
        {"wired request, long wait", ProductKind::KeyboardCable, false, 1, &ProtocolTimeouts::wiredLongRead},
        {"receiver request", ProductKind::KeyboardReceiver, false, 0, &ProtocolTimeouts::receiverRead},
        {"receiver request, long wait", ProductKind::KeyboardReceiver, false, 1, &ProtocolTimeouts::receiverRead},
        {"wired stream, long wait", ProductKind::KeyboardCable, true, 1, &ProtocolTimeouts::streamWired},
        {"receiver stream", ProductKind::KeyboardReceiver, true, 0, &ProtocolTimeouts::streamReceiver},
    };
    // Two reads of 50 ms end at about 100 ms, well before the reply due at 250 ms. One wait of
    // 3000 ms takes it.
    constexpr uint32_t kShort = 50;  // two reads end well before the reply
    constexpr uint32_t kLong = 3000;
    for (const auto& c : cases) {
        for (bool appliesLong : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (appliesLong ? ", its time-out long" : ", its time-out short"));
            ProtocolTimeouts t;
            t.wiredWrite = t.receiverWrite = kLong;
            for (Field f : kReadFields) t.*f = appliesLong ? kShort : kLong;
            // With its own time-out long, the exchange returns 1. With only its own short, it
            // returns 0, even though every other time-out is long.
            t.*c.applies = appliesLong ? kLong : kShort;
            SimChannel link(c.kind, t);
            ASSERT_TRUE(link.opened);
            Emulator& device = link.device;
            CDeviceProtocol& channel = link.channel;
            channel.SetLongWait(c.longWait == 1);
            const uint8_t command = c.stream ? CMD_STREAM_COLORS : CMD_READ_STATUS;
            device.Inject({FaultKind::Delay, 1, command, 0, 250, 0});
            uint8_t buffer[6] = {1, 2, 3, 4, 5, 6};
            const int32_t result = c.stream ? channel.StreamColors(buffer, 3) : channel.ReadStatus(buffer, 6, 0);
            EXPECT_EQ(result, appliesLong ? 1 : 0);
            // Exactly one request is sent either way, so a missed reply is never retried.
            EXPECT_EQ(device.Requests(command).size(), 1u);
        }
    }
}

// The writer's reply is held back 500 ms, so the channel stays busy while the stream is called.
TEST_F(ProtocolTest, StreamSkipsItsPacketsWhileAnotherTransactionRuns) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    channel_.m_timeouts.wiredRead = 2000;
    device.Inject({FaultKind::Delay, 1, CMD_WRITE_PARAMS, 0, 500, 0});
    const auto block = Pattern(49, 1);
    std::thread writer([&] { EXPECT_EQ(channel_.WriteParamBlock(block.data(), 49, 64), 1); });
    while (device.Requests(CMD_WRITE_PARAMS).empty()) std::this_thread::yield();
    ASSERT_TRUE(channel_.IsBusy());
    const auto colors = Pattern(510, 9);
    // The stream reports success but sends none of its packets while another transaction holds the
    // channel.
    EXPECT_EQ(channel_.StreamColors(colors.data(), 510), 1);
    writer.join();
    EXPECT_TRUE(device.Requests(CMD_STREAM_COLORS).empty());
    EXPECT_FALSE(channel_.IsBusy());
    EXPECT_EQ(channel_.StreamColors(colors.data(), 510), 1);
    // Once the channel is idle, the 510 bytes go out in full on the cable as 10 packets: nine of
    // 56 make 504, and one more carries the last 6.
    EXPECT_EQ(device.Requests(CMD_STREAM_COLORS).size(), 10u);
}

TEST_F(ProtocolTest, OverlappingTransactionsKeepTheBusyMarkAndTheirOwnReplies) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    channel_.m_timeouts.wiredRead = 2000;
    // Two overlapping transactions: the first to finish leaves the channel busy.
    device.Inject({FaultKind::Delay, 2, CMD_BEGIN, 0, 200, 0});
    std::thread first([&] { EXPECT_EQ(channel_.BeginSession(), 1); });
    while (device.Requests(CMD_BEGIN).empty()) std::this_thread::yield();
    std::atomic<bool> secondDone{false};
    std::thread second([&] {
        uint8_t request[64] = {0x04, 0, 0, CMD_BEGIN};
        StorePacketChecksum(request);
        uint8_t reply[64];
        EXPECT_EQ(channel_.Transact(request, 64, reply, 64, nullptr), 1);
        secondDone = true;
    });
    first.join();
    // Checked only if the second transaction is still running when the first ends: the first must
    // not clear the busy mark it shares.
    if (!secondDone) {
        EXPECT_TRUE(channel_.IsBusy());
    }
    second.join();
    EXPECT_FALSE(channel_.IsBusy());

    // Threads reading different things at once each get their own data.
    for (size_t i = 0; i < 49; ++i) device.Memory().params[64 + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) device.Memory().status[i] = static_cast<uint8_t>(200 + i);
    // Two threads run 40 reads each at the same time. Any failure, or any data from the other
    // thread's reply, adds to wrong.
    std::atomic<int> wrong{0};
    std::thread params([&] {
        for (int k = 0; k < 40; ++k) {
            std::vector<uint8_t> b(49);
            if (channel_.ReadParamBlock(b.data(), 49, 64) != 1 || b[48] != 48 || b[0] != 0) ++wrong;
        }
    });
    std::thread status([&] {
        for (int k = 0; k < 40; ++k) {
            uint8_t s[6] = {};
            if (channel_.ReadStatus(s, 6, 0) != 1 || s[0] != 200 || s[5] != 205) ++wrong;
        }
    });
    params.join();
    status.join();
    EXPECT_EQ(wrong, 0);
}

// The status read asks for at most one 56-byte cable chunk, even when 100 bytes are wanted. It
// copies only what the reply carries.
TEST_F(ProtocolTest, ReadStatusNeverCopiesMoreThanAReplyCarries) {
    Emulator& device = Connect(ProductKind::KeyboardCable);
    for (int i = 0; i < 64; ++i) device.Memory().status[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> buffer(100, 0xCD);
    ASSERT_EQ(channel_.ReadStatus(buffer.data(), 100, 0), 1);
    EXPECT_EQ(device.Requests(CMD_READ_STATUS).back().Count(), 56);
    for (int i = 0; i < 56; ++i) EXPECT_EQ(buffer[i], i + 1);
    // Bytes 56 to 99 keep 0xCD.
    for (int i = 56; i < 100; ++i) EXPECT_EQ(buffer[i], 0xCD);
    // A null buffer is refused with 0.
    EXPECT_EQ(channel_.ReadStatus(nullptr, 6, 0), 0);
}

}  // namespace
