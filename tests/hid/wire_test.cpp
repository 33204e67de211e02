// The frames between the emulator and the program as the reader takes them
// off the socket: whole, in order, however the bytes were cut on the way.

#include "platform/hid/devsim_wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavrik::hid::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Frame {
    FrameType type;
    Bytes payload;
};

Bytes Payload(std::size_t size, std::uint8_t seed) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
}

Bytes Concat(const std::vector<Frame>& frames) {
    Bytes out;
    for (const auto& f : frames) {
        const Bytes e = EncodeFrame(f.type, f.payload);
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

struct ReaderCase {
    std::string name;
    std::vector<Frame> frames;
    // Where the byte stream is cut into separate sends (offsets, ascending).
    std::vector<std::size_t> cuts;
};

class FrameReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(FrameReaderTest, TakesEveryFrameWholeAndInOrder) {
    const ReaderCase& c = GetParam();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const Bytes stream = Concat(c.frames);
    // The sender gives the pieces one after another while the reader reads,
    // so a piece may end inside a frame's length or payload.
    std::thread sender([&] {
        std::size_t from = 0;
        std::vector<std::size_t> ends = c.cuts;
        ends.push_back(stream.size());
        for (std::size_t end : ends) {
            std::size_t at = from;
            while (at < end) {
                const ssize_t n = ::send(fds[0], stream.data() + at, end - at, MSG_NOSIGNAL);
                if (n <= 0) return;
                at += static_cast<std::size_t>(n);
            }
            from = end;
        }
        ::shutdown(fds[0], SHUT_WR);
    });
    FrameReader reader(fds[1]);
    FrameType type;
    Bytes payload;
    bool whole = true;
    for (std::size_t i = 0; i < c.frames.size() && whole; ++i) {
        whole = reader.Next(&type, &payload);
        EXPECT_TRUE(whole) << "frame " << i;
        if (!whole) break;
        EXPECT_EQ(type, c.frames[i].type) << "frame " << i;
        EXPECT_EQ(payload, c.frames[i].payload) << "frame " << i;
    }
    if (whole) {
        EXPECT_FALSE(reader.Next(&type, &payload));  // the sender closed its end
    } else {
        ::shutdown(fds[1], SHUT_RDWR);  // a sender still sending gives up
    }
    sender.join();
    ::close(fds[0]);
    ::close(fds[1]);
}

const Bytes kReport = Payload(69, 3);      // a node id, a kind and a 64-byte report
const Bytes kLarge = Payload(100000, 11);  // more than one receive takes

INSTANTIATE_TEST_SUITE_P(
    Cuts, FrameReaderTest,
    ::testing::Values(
        ReaderCase{"SeveralFramesInOneSend",
                   {{FrameType::Input, kReport}, {FrameType::Ready, {}}, {FrameType::NodeRemove, Payload(4, 1)}},
                   {}},
        ReaderCase{"CutInsideTheLength", {{FrameType::Input, kReport}, {FrameType::Input, Payload(69, 9)}}, {2, 76}},
        ReaderCase{"CutInsideThePayload", {{FrameType::Input, kReport}, {FrameType::Input, Payload(69, 9)}}, {40, 100}},
        ReaderCase{"OneByteAtATime",
                   {{FrameType::Input, Payload(6, 5)}, {FrameType::Ready, {}}},
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        ReaderCase{"FrameLargerThanOneReceive", {{FrameType::NodeAdd, kLarge}, {FrameType::Input, kReport}}, {}},
        ReaderCase{"NothingAtAll", {}, {}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(FrameReader, StopsForGoodAtAFrameOfAnImpossibleLength) {
    struct Bad {
        const char* name;
        std::uint32_t length;
    };
    for (const Bad& bad : {Bad{"zero", 0}, Bad{"past the limit", kMaxFrame + 1}}) {
        SCOPED_TRACE(bad.name);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        Bytes stream = EncodeFrame(FrameType::Ready, {});
        const std::uint8_t head[5] = {static_cast<std::uint8_t>(bad.length), static_cast<std::uint8_t>(bad.length >> 8),
                                      static_cast<std::uint8_t>(bad.length >> 16),
                                      static_cast<std::uint8_t>(bad.length >> 24), 3};
        stream.insert(stream.end(), head, head + 5);
        // A well-formed frame after the bad one is out of step: never taken.
        const Bytes after = EncodeFrame(FrameType::Input, kReport);
        stream.insert(stream.end(), after.begin(), after.end());
        ASSERT_EQ(::send(fds[0], stream.data(), stream.size(), MSG_NOSIGNAL), static_cast<ssize_t>(stream.size()));
        FrameReader reader(fds[1]);
        FrameType type;
        Bytes payload;
        ASSERT_TRUE(reader.Next(&type, &payload));
        EXPECT_EQ(type, FrameType::Ready);
        EXPECT_FALSE(reader.Next(&type, &payload));
        EXPECT_FALSE(reader.Next(&type, &payload));
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

}  // namespace
}  // namespace tavrik::hid::wire
