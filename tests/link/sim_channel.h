#pragma once
// Test support: the channel set-up the owners of a command channel perform,
// on emulated devices of the in-process HID bus.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "link/device_protocol.h"
#include "link/device_packet.h"
#include "platform/os/critical_section.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/emulator.h"
#include "tools/devsim/sim_fixture.h"

namespace tavrik::test {

// Opens the command channel as the main window does: under the I/O lock,
// close then open the handle of the connection, set the open flag and mode.
inline bool OpenCommandChannel(CDeviceProtocol& channel, const devsim::Emulator& device) {
    const bool receiver = device.Product().receiver;
    const CDeviceProtocol::OwnerLock io(channel);
    CHidDevice& handle = receiver ? channel.m_receiver : channel.m_wired;
    handle.Close();
    if (!handle.Open(device.InterfacePath().c_str(), 1, 1, 1, 0)) return false;
    channel.SetOpen(true);
    channel.SetConnectMode(receiver ? CDeviceProtocol::kConnectReceiver : CDeviceProtocol::kConnectWired);
    return true;
}

// Time-outs short enough for tests that wait for replies that never come.
inline ProtocolTimeouts FastTimeouts() {
    ProtocolTimeouts t;
    t.wiredWrite = 200;
    t.wiredRead = 150;
    t.wiredLongRead = 1200;
    t.receiverWrite = 200;
    t.receiverRead = 150;
    t.streamWired = 150;
    t.streamReceiver = 100;
    return t;
}

// Reply waits no test can sit out: a transaction that waits for one to pass
// hangs the test until its bound ends it.
inline ProtocolTimeouts EndlessReads() {
    ProtocolTimeouts t;
    t.wiredRead = t.receiverRead = 120000;
    return t;
}

inline void CloseCommandChannel(CDeviceProtocol& channel) {
    const CDeviceProtocol::OwnerLock io(channel);
    channel.SetOpen(false);
    channel.m_wired.Close();
    channel.m_receiver.Close();
}

// A parameter read of the program's own at `offset`, on a thread giving way,
// given up as the user claims the channel once the device has its first
// request: unless the device fails to answer within the channel's wait, its
// reply stays owed.
inline void GiveUpOwnParamRead(CDeviceProtocol& channel, const devsim::Emulator& device, uint32_t offset,
                               size_t length) {
    using namespace std::chrono_literals;
    const size_t before = device.Requests(CMD_READ_PARAMS).size();
    std::future<int32_t> own = std::async(std::launch::async, [&] {
        const CDeviceProtocol::GiveWay way(channel);
        std::vector<uint8_t> ignored(length);
        return channel.ReadParamBlock(ignored.data(), uint32_t(ignored.size()), offset);
    });
    ASSERT_TRUE(WaitUntil([&] { return device.Requests(CMD_READ_PARAMS).size() > before; }, 10s, 1ms));
    const CDeviceProtocol::Claim claim(channel);
    ASSERT_EQ(own.wait_for(WaitBound(20s)), std::future_status::ready) << "the own read kept the channel";
    EXPECT_EQ(own.get(), PROTOCOL_NOT_SENT);
}

// An emulated device of `kind` on a bus of its own, and a command channel
// opened to it (a failed open fails the test; `opened` tells a test that
// cannot go on without it), waiting for its replies as `timeouts` says (as
// a fresh channel does when not given).
struct SimChannel {
    explicit SimChannel(devsim::ProductKind kind, std::optional<ProtocolTimeouts> timeouts = std::nullopt)
        : device(sim.Plug(kind)), opened(OpenCommandChannel(channel, device)) {
        EXPECT_TRUE(opened) << "the command channel did not open";
        if (timeouts) channel.m_timeouts = *timeouts;
    }

    devsim::SimFixture sim;
    devsim::Emulator& device;
    CDeviceProtocol channel;
    const bool opened;
};

}  // namespace tavrik::test
