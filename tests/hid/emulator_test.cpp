/*
 * Drives the device emulator through the same HID calls the program uses and checks both sides of
 * each exchange: the reply bytes, and what the emulator kept (its memory and its record of
 * requests with their verdicts). A request is built with BuildCommandReport and sent with
 * Transact, and the reply is read back at fixed offsets: byte 3 echoes the command, byte 7 is the
 * status (0 for success, 0xFF for a refused request), and data starts at byte 8. Injected faults
 * change one answer each. Unplug and replug faults, and an emulator built over another's
 * SharedMemory, show what survives a lost path.
 */
#include "tests/hid/hid_test_util.h"
#include "tools/devsim/sim_fixture.h"
#include "tests/support/wait_bound.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tavrik::devsim {
namespace {

using hid::test::Bytes;
using hid::test::Handle;
using hid::test::Open;
using hid::test::Transact;
using win::HidIoResult;

// Bytes 1 and 2 of a reply hold its checksum, low byte first, so r[1] = 0x34 and r[2] = 0x12 must
// match a computed sum of 0x1234.
bool ReplyChecksumValid(const Bytes& r) { return CommandChecksum(r.data()) == (r[1] | (r[2] << 8)); }

// Each test gets a fresh SimFixture, so the emulators it plugs start with fresh memory and an
// empty record.
class Emulated : public ::testing::Test {
protected:
    // Opens a new handle on the command collection for every call, and the handle closes when the
    // call returns. EXPECT rather than ASSERT lets the caller still check the reply it gets back.
    Bytes Ask(Emulator& e, const Bytes& request, HidIoResult expected = HidIoResult::Ok, win::DWORD timeoutMs = 500) {
        Handle h(Open(e.InterfacePath(kCommandCollection)));
        EXPECT_TRUE(h.Valid());
        Bytes reply;
        EXPECT_EQ(Transact(h, request, &reply, timeoutMs), expected);
        return reply;
    }
    SimFixture sim;
};

TEST_F(Emulated, AnswersByEchoingTheCommandWithStatusAndData) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    Bytes reply = Ask(kb, BuildCommandReport(0x03, 37, 0));
    // Byte 0 of every reply is 0x04, whatever the command was.
    EXPECT_EQ(reply[0], 0x04);
    EXPECT_EQ(reply[3], 0x03);
    EXPECT_EQ(reply[7], 0x00);
    EXPECT_TRUE(ReplyChecksumValid(reply));
    EXPECT_EQ(reply[8 + 5], 170);  // key count of the keyboard
    ASSERT_EQ(kb.Record().size(), 1u);
    EXPECT_EQ(kb.Record()[0].verdict, Verdict::Ok);
}

TEST_F(Emulated, ChecksumLengthAndReportIdOfEveryRequestAreVerified) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    // Flipping the low bit of a checksum byte breaks only the checksum; count, offset and data
    // stay valid, so BadChecksum is the only verdict the request can get.
    Bytes bad = BuildCommandReport(0x06, 1, 0, Bytes{7}.data());
    bad[1] ^= 1;
    Bytes reply = Ask(kb, bad);
    EXPECT_EQ(reply[7], 0xFF);
    EXPECT_EQ(kb.Memory().params[0], 0);  // nothing written
    EXPECT_EQ(kb.Record().back().verdict, Verdict::BadChecksum);

    // Reports the program's handle would refuse, sent straight to the node.
    std::vector<std::shared_ptr<hid::Node>> nodes;
    // The keyboard cable lists two nodes. Commands are judged on nodes[1]; anything sent to
    // nodes[0] gets NotCommand.
    ASSERT_TRUE(sim.Bus().ListNodes(&nodes));
    ASSERT_EQ(nodes.size(), 2u);
    Bytes good = BuildCommandReport(0x01, 0, 0);
    // A correct report sent as 40 bytes instead of 64 gets BadLength. The next send keeps the
    // length at 64 and changes only the report ID, so it can fail only on the ID.
    nodes[1]->SendOutput(win::HidP_Output, good.data(), 40, 100, nullptr);
    Bytes wrongId = good;
    wrongId[0] = 0x05;
    nodes[1]->SendOutput(win::HidP_Output, wrongId.data(), 64, 100, nullptr);
    nodes[0]->SendOutput(win::HidP_Output, good.data(), 2, 100, nullptr);
    auto record = kb.Record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[1].verdict, Verdict::BadLength);
    EXPECT_EQ(record[2].verdict, Verdict::BadReportId);
    EXPECT_EQ(record[3].verdict, Verdict::NotCommand);
    // The 0x01 report never counted as a session start, because it came with the wrong length.
    EXPECT_EQ(kb.Memory().sessionsBegun, 0);
}

TEST_F(Emulated, PagedWritesAndReadsByOffsetAndCount) {
    auto& kb = sim.Plug(ProductKind::KeyboardReceiver);
    Bytes block(49);
    std::iota(block.begin(), block.end(), 1);
    Handle h(Open(kb.InterfacePath()));
    Bytes reply;
    // 49 bytes at 64 through the receiver: 24 at 64, 24 at 88, 1 at 112.
    for (std::size_t pos = 0; pos < block.size(); pos += 24) {
        // n is the smaller of 24 and what is left. For pos 0, 24 and 48 this gives 24, 24 and 1.
        const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(24, block.size() - pos));
        ASSERT_EQ(Transact(h, BuildCommandReport(0x06, n, 64 + pos, block.data() + pos), &reply), HidIoResult::Ok);
        EXPECT_EQ(reply[7], 0);
    }
    EXPECT_TRUE(std::equal(block.begin(), block.end(), kb.Memory().params.begin() + 64));
    auto writes = kb.Requests(0x06);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2].Offset(), 112u);
    EXPECT_EQ(writes[2].Count(), 1);

    // Read back in one 56-byte-sized packet (the emulator takes what the cable sends).
    ASSERT_EQ(Transact(h, BuildCommandReport(0x05, 49, 64), &reply), HidIoResult::Ok);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), reply.begin() + 8));

    // The information block in two receiver packets.
    kb.Memory().info[30] = 0x5A;
    // The 13 bytes start at offset 24, so info[30] comes back at data index 30 − 24 = 6.
    ASSERT_EQ(Transact(h, BuildCommandReport(0x03, 13, 24), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[8 + 6], 0x5A);
}

TEST_F(Emulated, OversizedOrOutOfRangePacketsGetErrorStatus) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    Handle h(Open(kb.InterfacePath()));
    Bytes reply;
    Bytes tooLong = BuildCommandReport(0x06, 56, 0);
    // Byte 4 is the count. It is raised to 57, one above the 56 that BuildCommandReport accepted,
    // and the checksum is computed again so that only the length can fail.
    tooLong[4] = 57;
    const std::uint16_t sum = CommandChecksum(tooLong.data());
    tooLong[1] = sum & 0xFF;
    tooLong[2] = sum >> 8;
    ASSERT_EQ(Transact(h, tooLong, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0xFF);
    EXPECT_EQ(kb.Record().back().verdict, Verdict::TooLong);
    // The count is valid, but offset 65500 with 56 bytes reaches past what the emulator accepts
    // for this space.
    ASSERT_EQ(Transact(h, BuildCommandReport(0x06, 56, 65500), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0xFF);
    EXPECT_EQ(kb.Record().back().verdict, Verdict::OutOfRange);
    // 0x77 is not one of the commands the emulator knows, so it gets UnknownCommand.
    ASSERT_EQ(Transact(h, BuildCommandReport(0x77, 0, 0), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0xFF);
    EXPECT_EQ(kb.Record().back().verdict, Verdict::UnknownCommand);
}

TEST_F(Emulated, ReceiverTakesLongPacketsUnlessRefusingThemIsSwitchedOn) {
    auto& mouse = sim.Plug(ProductKind::MouseReceiver);
    Bytes data(56, 0xAB);
    Handle h(Open(mouse.InterfacePath()));
    Bytes reply;
    // By default the receiver takes a full 56-byte packet, more than the 24 it splits writes into.
    ASSERT_EQ(Transact(h, BuildCommandReport(0x06, 56, 0, data.data()), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0);
    EXPECT_EQ(mouse.Memory().params[55], 0xAB);
    mouse.SetRejectLongReceiverPackets(true);
    ASSERT_EQ(Transact(h, BuildCommandReport(0x06, 56, 56, data.data()), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0xFF);
    EXPECT_EQ(mouse.Record().back().verdict, Verdict::RejectedLong);
    // Once long packets are refused, a 24-byte packet still gets status 0.
    ASSERT_EQ(Transact(h, BuildCommandReport(0x06, 24, 56, data.data()), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0);
}

TEST_F(Emulated, ReceiverLinkQueryAndNotLinkedAnswer) {
    auto& kb = sim.Plug(ProductKind::KeyboardReceiver);
    Handle h(Open(kb.InterfacePath()));
    Bytes reply;
    // While linked, the 0xAA query answers 0xFF in data byte 0. Once unlinked it answers 0x01, and
    // it also answers any other command in 0xAA's place, echoing 0xAA instead of that command.
    ASSERT_EQ(Transact(h, BuildCommandReport(0xAA, 0, 0), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[3], 0xAA);
    EXPECT_EQ(reply[8], 0xFF);
    kb.SetLinked(false);
    ASSERT_EQ(Transact(h, BuildCommandReport(0xAA, 0, 0), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[3], 0xAA);
    EXPECT_EQ(reply[8], 0x01);
    ASSERT_EQ(Transact(h, BuildCommandReport(0x06, 1, 0, Bytes{3}.data()), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[3], 0xAA);
    EXPECT_EQ(kb.Memory().params[0], 0);
    EXPECT_EQ(kb.Record().back().verdict, Verdict::NotLinked);
}

TEST_F(Emulated, ScreenDataUses24BitOffsets) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    Bytes data(56, 0x11);
    // Offset 98280 is above 65535, so the test passes only if the offset field carries a third
    // byte. The last byte written lands at 98280 + 55.
    Bytes reply = Ask(kb, BuildCommandReport(0x21, 56, 98280, data.data()));
    EXPECT_EQ(reply[7], 0);
    ASSERT_GE(kb.Memory().screen.size(), 98280u + 56);
    EXPECT_EQ(kb.Memory().screen[98280 + 55], 0x11);
    EXPECT_EQ(kb.Requests(0x21)[0].Offset(), 98280u);
}

TEST_F(Emulated, ReplyFaults) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    Handle h(Open(kb.InterfacePath()));
    Bytes reply;
    const Bytes begin = BuildCommandReport(0x01, 0, 0);

    // Fault fields as these tests use them, in order: the kind, 1 for a single answer, the command
    // the fault is bound to (0 here, so it hits 0x01), how many matching requests pass before it,
    // a delay in ms, and the status to answer with.
    kb.Inject({FaultKind::NoReply, 1, 0, 0, 0, 0});
    EXPECT_EQ(Transact(h, begin, &reply, 30), HidIoResult::TimedOut);

    // The forced status still comes with a valid checksum, so only the status byte differs from a
    // normal reply.
    kb.Inject({FaultKind::Status, 1, 0, 0, 0, 0xFE});
    ASSERT_EQ(Transact(h, begin, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0xFE);
    EXPECT_TRUE(ReplyChecksumValid(reply));

    kb.Inject({FaultKind::OtherCommand, 1, 0, 0, 0, 0});
    ASSERT_EQ(Transact(h, begin, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[3], 0x02);

    kb.Inject({FaultKind::BadChecksum, 1, 0, 0, 0, 0});
    ASSERT_EQ(Transact(h, begin, &reply), HidIoResult::Ok);
    EXPECT_FALSE(ReplyChecksumValid(reply));

    // A Duplicate fault sends the same reply twice. The extra ReadReport below takes the second
    // copy, which still echoes 0x01.
    kb.Inject({FaultKind::Duplicate, 1, 0, 0, 0, 0});
    ASSERT_EQ(Transact(h, begin, &reply), HidIoResult::Ok);
    win::DWORD n = 0;
    EXPECT_EQ(win::ReadReport(h, reply.data(), 64, &n, 100, nullptr), HidIoResult::Ok);
    EXPECT_EQ(reply[3], 0x01);

    // A late reply: it misses a short wait and arrives afterwards.
    kb.Inject({FaultKind::Delay, 1, 0, 0, 60, 0});
    // The 60 ms delay is longer than the 10 ms wait. The later ReadReport, which waits up to 2000
    // ms, collects the reply that was held back.
    EXPECT_EQ(Transact(h, begin, &reply, 10), HidIoResult::TimedOut);
    EXPECT_EQ(win::ReadReport(h, reply.data(), 64, &n, 2000, nullptr), HidIoResult::Ok);
    EXPECT_EQ(reply[3], 0x01);

    // A fault bound to one command, after letting one through.
    kb.Inject({FaultKind::Status, 1, 0x06, 1, 0, 0xFF});
    const Bytes write = BuildCommandReport(0x06, 1, 5, Bytes{9}.data());
    // 0x01 does not match a fault bound to 0x06, so it goes through. The first write is the one
    // request let through, the second gets 0xFF, and the third is normal again because the fault
    // was a single answer.
    ASSERT_EQ(Transact(h, begin, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0);
    ASSERT_EQ(Transact(h, write, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0);
    ASSERT_EQ(Transact(h, write, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0xFF);
    ASSERT_EQ(Transact(h, write, &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[7], 0);
}

// A device that answers a write with a failure status has not stored it; a
// status that is no failure leaves the write in place.
TEST(EmulatorRefusal, AWriteAnsweredWithAFailureStatusLeavesTheMemoryAsItWas) {
    // Each case plugs its own SimFixture, so memory starts fresh and no fault carries over from
    // the case before.
    struct Case {
        const char* name;
        ProductKind kind;
        std::uint8_t command;
        std::uint8_t status;
        bool stored;
    };
    const Case cases[] = {
        {"keyboard key map, 0xFF", ProductKind::KeyboardCable, 0x09, 0xFF, false},
        {"keyboard parameters, 0xFE", ProductKind::KeyboardCable, 0x06, 0xFE, false},
        {"mouse key map, 0xFF", ProductKind::MouseCable, 0x09, 0xFF, false},
        {"mouse key map, 0xFE", ProductKind::MouseCable, 0x09, 0xFE, false},
        {"mouse parameters, status 0x01", ProductKind::MouseCable, 0x06, 0x01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimFixture bus;
        auto& device = bus.Plug(c.kind);
        // Command 0x09 writes the key map, and the other command in the table writes the
        // parameters; the check reads whichever space the write targets.
        std::vector<std::uint8_t>& space = c.command == 0x09 ? device.Memory().keyMap : device.Memory().params;
        const Bytes data{0x5A, 0xA5, 0x3C};
        const std::uint32_t offset = 8;
        const Bytes before(space.begin() + offset, space.begin() + offset + data.size());
        // The data must differ from what is already there, or a stored write and a refused one
        // would look the same.
        ASSERT_NE(before, data);
        // The fault is bound to the case's command with none let through, so the first write gets
        // the status from the table.
        device.Inject({FaultKind::Status, 1, c.command, 0, 0, c.status});
        Handle h(Open(device.InterfacePath(kCommandCollection)));
        ASSERT_TRUE(h.Valid());
        Bytes reply;
        ASSERT_EQ(Transact(h, BuildCommandReport(c.command, std::uint8_t(data.size()), offset, data.data()), &reply),
                  HidIoResult::Ok);
        EXPECT_EQ(reply[7], c.status);
        const Bytes after(space.begin() + offset, space.begin() + offset + data.size());
        EXPECT_EQ(after, c.stored ? data : before);
        EXPECT_EQ(device.Requests(c.command).size(), 1u) << "the request is recorded as sent";
        // The fault was one answer: the same write is taken next time.
        ASSERT_EQ(Transact(h, BuildCommandReport(c.command, std::uint8_t(data.size()), offset, data.data()), &reply),
                  HidIoResult::Ok);
        EXPECT_EQ(reply[7], 0);
        EXPECT_EQ(Bytes(space.begin() + offset, space.begin() + offset + data.size()), data);
    }
}

// The unplug fault lets one 0x06 through and fires on the second, whose transaction fails. The old
// handle then fails every call, and the old path cannot even be opened for a presence check
// (access 0).
TEST_F(Emulated, UnplugMidTransferAndReplug) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    const std::wstring oldPath = kb.InterfacePath();
    Handle h(Open(oldPath));
    Bytes reply;
    kb.Inject({FaultKind::Unplug, 1, 0x06, 1, 0, 0});
    ASSERT_EQ(Transact(h, BuildCommandReport(0x06, 1, 0, Bytes{1}.data()), &reply), HidIoResult::Ok);
    EXPECT_EQ(Transact(h, BuildCommandReport(0x06, 1, 1, Bytes{2}.data()), &reply), HidIoResult::Failed);
    EXPECT_FALSE(kb.Plugged());
    EXPECT_EQ(Transact(h, BuildCommandReport(0x01, 0, 0), &reply), HidIoResult::Failed);
    EXPECT_EQ(Open(oldPath, 0), win::INVALID_HANDLE_VALUE);

    ASSERT_TRUE(kb.Replug());
    Handle again(Open(kb.InterfacePath()));
    ASSERT_TRUE(again.Valid());
    ASSERT_EQ(Transact(again, BuildCommandReport(0x05, 2, 0), &reply), HidIoResult::Ok);
    // reply[9] == 2 shows that the write on which the unplug happened was stored, even though its
    // transaction reported Failed.
    EXPECT_EQ(reply[8], 1);  // memory survives the replug
    EXPECT_EQ(reply[9], 2);
}

TEST_F(Emulated, ReplugMidTransferLeavesTheOldPathDead) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    const std::wstring oldPath = kb.InterfacePath();
    Handle h(Open(oldPath));
    Bytes reply;
    // With none let through, the very first write triggers the replug. The transaction fails, and
    // the device comes back under a new path.
    kb.Inject({FaultKind::Replug, 1, 0x06, 0, 0, 0});
    EXPECT_EQ(Transact(h, BuildCommandReport(0x06, 1, 0, Bytes{1}.data()), &reply), HidIoResult::Failed);
    EXPECT_TRUE(kb.Plugged());
    EXPECT_NE(kb.InterfacePath(), oldPath);
    EXPECT_EQ(Open(oldPath, 0), win::INVALID_HANDLE_VALUE);
    Handle again(Open(kb.InterfacePath()));
    ASSERT_EQ(Transact(again, BuildCommandReport(0x05, 1, 0), &reply), HidIoResult::Ok);
    EXPECT_EQ(reply[8], 1);  // the packet that arrived before the replug was taken
}

TEST_F(Emulated, CableAndReceiverShareOneDevice) {
    auto& cable = sim.Plug(ProductKind::MouseCable);
    // The receiver is built over the cable's SharedMemory, so a write through one is read back
    // through the other.
    auto& receiver = sim.Plug(ProductKind::MouseReceiver, cable.SharedMemory());
    Ask(cable, BuildCommandReport(0x06, 2, 128, Bytes{0x12, 0x34}.data()));
    Bytes reply = Ask(receiver, BuildCommandReport(0x05, 2, 128));
    EXPECT_EQ(reply[8], 0x12);
    EXPECT_EQ(reply[9], 0x34);
}

TEST_F(Emulated, CommandHookAnswersDeviceSpecificCommands) {
    auto& pad = sim.Plug(ProductKind::MousePad);
    // The hook returns true only for 0x40, after filling the reply's first data byte. Returning
    // false hands every other command to the built-in handling, which is why 0x1C below still gets
    // status 0 and raises lightOnCount.
    pad.SetCommandHook([](Emulator&, const std::uint8_t* request, std::uint8_t* reply) {
        if (request[3] != 0x40) return false;
        reply[8] = 0x99;
        return true;
    });
    EXPECT_EQ(Ask(pad, BuildCommandReport(0x40, 0, 0))[8], 0x99);
    EXPECT_EQ(Ask(pad, BuildCommandReport(0x1C, 0, 0))[7], 0);
    EXPECT_EQ(pad.Memory().lightOnCount, 1);
}

TEST_F(Emulated, RecordIsTimeStampedInArrivalOrder) {
    auto& kb = sim.Plug(ProductKind::KeyboardCable);
    Handle h(Open(kb.InterfacePath()));
    win::DWORD n = 0;
    for (int i = 0; i < 5; ++i) {
        // WriteReport sends without reading replies, so the five requests queue up back to back,
        // at offsets 0, 3, 6, 9 and 12.
        auto r = BuildCommandReport(0x12, 3, static_cast<std::uint32_t>(i * 3), Bytes{1, 2, 3}.data());
        ASSERT_EQ(win::WriteReport(h, r.data(), 64, &n, 100, nullptr), HidIoResult::Ok);
    }
    // Arrival is asynchronous, so the test waits until five entries are recorded before reading
    // the record.
    ASSERT_TRUE(kb.WaitForRecord(5, tavrik::test::WaitBound(std::chrono::milliseconds(1000))));
    auto record = kb.Record();
    for (std::size_t i = 1; i < record.size(); ++i) {
        EXPECT_LE(record[i - 1].time, record[i].time);
        EXPECT_EQ(record[i].Offset(), i * 3);
    }
    EXPECT_EQ(kb.Memory().livePackets, 5u);
    // No sixth request was sent, so this wait runs out after 10 ms and returns false.
    EXPECT_FALSE(kb.WaitForRecord(6, std::chrono::milliseconds(10)));
    kb.SetRecordLimit(2);
    // After the limit of 2, the record holds offsets 9 and 12.
    record = kb.Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[1].Offset(), 12u);  // the newest are kept
}

}  // namespace
}  // namespace tavrik::devsim
