// A device whose one collection carries its event reports beside its command
// replies (the headset): each open handle of the collection gets every input
// report, and the command channel takes only replies, so that events the
// device sends while a request waits cost the request nothing, and the
// device's listener still hears every one of them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "tests/link/sim_channel.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace std::chrono_literals;
using tavrik::devsim::Emulator;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;

constexpr uint16_t kSettingsChanged = 0x0401;
constexpr uint8_t kEventReportId = 0x03;
// The reply comes this late, so that the events are surely sent before it.
constexpr uint32_t kReplyDelayMs = 800;

TEST(SharedCollection, EventsThatComeBeforeAReplyNeitherEndTheRequestNorAreLostToTheListener) {
    for (int events : {1, 3}) {
        SCOPED_TRACE(std::to_string(events) + " events before the reply");
        tavrik::test::SimChannel link(ProductKind::Headset);
        ASSERT_TRUE(link.opened);
        Emulator& device = link.device;
        CDeviceProtocol& channel = link.channel;
        // The reply's own delay is waited for on every build.
        channel.m_timeouts.wiredRead = uint32_t(tavrik::test::WaitBoundMs(kReplyDelayMs + 2000));
        // The listener's handle on the same collection.
        CHidDevice listener;
        ASSERT_TRUE(listener.Open(device.InterfacePath().c_str(), 1, 1, 1, 0));

        device.Memory().status[0] = uint8_t(40 + events);
        device.Inject({FaultKind::Delay, 1, CMD_READ_STATUS, 0, kReplyDelayMs, 0});
        auto read = std::async(std::launch::async, [&] {
            uint8_t status[6] = {};
            const int32_t result = channel.ReadStatus(status, sizeof status, 0);
            return std::make_pair(result, status[0]);
        });
        // The request is out: the device presses its button before it answers.
        ASSERT_TRUE(tavrik::test::WaitUntil([&] { return !device.Requests(CMD_READ_STATUS).empty(); }, 5s));
        for (int i = 0; i < events; ++i) ASSERT_TRUE(device.SendEvent(kSettingsChanged));

        ASSERT_EQ(read.wait_for(tavrik::test::WaitBound(std::chrono::milliseconds(kReplyDelayMs) + 5s)),
                  std::future_status::ready);
        const auto [result, status] = read.get();
        EXPECT_EQ(result, 1) << "the request ended without its reply";
        EXPECT_EQ(status, 40 + events);

        // Every event reached the listener's handle, and the reply too: it
        // is the listener's to pass over. The device sends the reply last,
        // and to each handle in turn: the listener's copy may still be on its
        // way when the channel's has been read, so it is waited for; what
        // comes after it is already there.
        int heard = 0, replies = 0;
        win::DWORD got = 0;
        const win::DWORD replyWaitMs = win::DWORD(tavrik::test::WaitBoundMs(2000));
        while (listener.ReadInputReport(&got, replies == 0 ? replyWaitMs : 0)) {
            if (listener.m_inputReport[0] == kEventReportId) ++heard;
            if (listener.m_inputReport[0] == kCommandReportId) ++replies;
        }
        EXPECT_EQ(heard, events);
        EXPECT_EQ(replies, 1);
        tavrik::test::CloseCommandChannel(channel);
    }
}

}  // namespace
