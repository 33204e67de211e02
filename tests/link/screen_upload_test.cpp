// Screen animation upload: 24-bit offsets, the pause after the first packet
// and the progress posted to a progress window.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "platform/os/message_queue.h"
#include "platform/os/window.h"
#include "tests/link/sim_channel.h"

namespace {

using namespace std::chrono_literals;
using tavrik::devsim::Emulator;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;
using tavrik::devsim::ProductKind;

// Tests screen-data uploads through UploadScreenData against an emulated keyboard on a simulated
// channel. The upload posts its progress to a window that no loop on the test thread dispatches
// to, so the messages wait in the queue. Drain then reads them back in order. The emulator's
// screen memory and its record of requests confirm which bytes and offsets arrived, and an
// injected status fault checks the failure path.
constexpr win::UINT kTransferProgress = 0x4901;

win::LRESULT IgnoreProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Progress {
    win::WPARAM done;
    win::LPARAM percent;
};

// A progress window on the test thread; the upload posts to its queue.
class ProgressWindow {
public:
    ProgressWindow() : hwnd_(win::CreateWindowHandle(&IgnoreProc)) {}
    ~ProgressWindow() { win::DestroyWindow(hwnd_); }
    win::HWND Handle() const { return hwnd_; }
    // PeekMessageW filtered by this handle removes only this window's messages, and any of them
    // other than progress is dropped.
    std::vector<Progress> Drain() {
        std::vector<Progress> out;
        win::MSG msg;
        while (win::PeekMessageW(&msg, hwnd_, 0, 0, win::PM_REMOVE))
            if (msg.message == kTransferProgress) out.push_back({msg.wParam, msg.lParam});
        return out;
    }

private:
    win::HWND hwnd_;
};

std::vector<uint8_t> Frames(size_t n) {
    std::vector<uint8_t> v(n);
    // The multiplier makes neighbouring bytes differ, wrapping modulo 256, so a packet written at
    // the wrong offset fails the equality checks.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + 1);
    return v;
}

TEST(ScreenUpload, PostsEachNewPercentThenCompletion) {
    tavrik::test::SimChannel link(ProductKind::KeyboardCable);
    ASSERT_TRUE(link.opened);
    Emulator& keyboard = link.device;
    CDeviceProtocol& channel = link.channel;
    ProgressWindow window;
    ASSERT_NE(window.Handle(), nullptr);

    // Four packets: 31, 62, 94 and 100 percent, then done.
    const auto small = Frames(178);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(channel.UploadScreenData(small.data(), 178, window.Handle()), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 480ms);  // pause after the first packet
    const auto posted = window.Drain();
    ASSERT_EQ(posted.size(), 5u);
    // Each value is the truncated share of the 178 bytes sent in 56-byte packets; for example 112
    // of 178 gives 62.9, posted as 62.
    const win::LPARAM percents[] = {31, 62, 94, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(posted[i].done, 0u);
        EXPECT_EQ(posted[i].percent, percents[i]);
    }
    EXPECT_EQ(posted[4].done, 1u);
    EXPECT_EQ(posted[4].percent, 0);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), keyboard.Memory().screen.begin()));

    // 200 packets: half a percent each, so most percents are posted once;
    // the packet counter adds a post every hundredth packet.
    const auto big = Frames(200 * 56);
    ASSERT_EQ(channel.UploadScreenData(big.data(), static_cast<uint32_t>(big.size()), window.Handle()), 1);
    const auto many = window.Drain();
    ASSERT_GE(many.size(), 102u);
    EXPECT_LE(many.size(), 104u);
    // The last post is the completion, whose percent is 0, so it is left out of the ordering
    // check.
    for (size_t i = 1; i + 1 < many.size(); ++i) EXPECT_GE(many[i].percent, many[i - 1].percent);
    EXPECT_EQ(many[many.size() - 2].percent, 100);
    EXPECT_EQ(many.back().done, 1u);
}

TEST(ScreenUpload, LargeOffsetsUseTheThirdOffsetByteAndErrorsPostNoCompletion) {
    tavrik::test::SimChannel link(ProductKind::KeyboardCable);
    ASSERT_TRUE(link.opened);
    Emulator& keyboard = link.device;
    CDeviceProtocol& channel = link.channel;
    ProgressWindow window;

    const auto frames = Frames(70000);
    // No progress window is given, so nothing is posted.
    ASSERT_EQ(channel.UploadScreenData(frames.data(), 70000, nullptr), 1);
    const auto requests = keyboard.Requests(CMD_SCREEN_DATA);
    // 70000 bytes divide into exactly 1250 packets of 56.
    ASSERT_EQ(requests.size(), 1250u);
    EXPECT_EQ(requests.back().Offset(), 1249u * 56);
    // The last offset, 69944, needs a third byte; 69944 >> 16 is 1, carried in the status slot.
    EXPECT_EQ(requests.back().bytes[kPacketStatus], (1249u * 56) >> 16);
    ASSERT_GE(keyboard.Memory().screen.size(), 70000u);
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), keyboard.Memory().screen.begin()));

    keyboard.ClearRecord();
    keyboard.Inject({FaultKind::Status, 1, CMD_SCREEN_DATA, 2, 0, 0xFE});
    // With this fault, the upload stops at its third request and returns -103. Only the two
    // packets before it posted progress, and no completion follows.
    EXPECT_EQ(channel.UploadScreenData(frames.data(), 1000, window.Handle()), -103);
    EXPECT_EQ(keyboard.Requests(CMD_SCREEN_DATA).size(), 3u);
    const auto posted = window.Drain();
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& p : posted) EXPECT_EQ(p.done, 0u);
}

}  // namespace
