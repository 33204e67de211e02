// The audio chip's client against a chip served on a socket: a chip that
// never answers a request, or answers it garbled or too slowly, fails it
// within the client's answer wait, and the next request goes through on a
// new connection with its own answer, never the late one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <ostream>
#include <string>
#include <thread>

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

// A chip server whose first connection answers the first request with
// `first` (a garbled answer, or one that never ends), and whose later
// connections answer as the emulator's chip does.
class ScriptedChipServer {
public:
    enum class First { kTooLong, kTrickle };
    ScriptedChipServer(SimulatedChip& chip, const std::string& path, First first) : chip_(chip), first_(first) {
        unlink(path.c_str());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ok_ = listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listenFd_, 4) == 0;
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedChipServer() {
        shutdown(listenFd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        close(listenFd_);
    }
    bool Ok() const { return ok_; }

private:
    void Serve() {
        for (int n = 0;; ++n) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::string line;
            char c;
            while (recv(fd, &c, 1, 0) == 1) {
                if (c != '\n') {
                    line += c;
                    continue;
                }
                if (n > 0) {
                    const std::string answer = tavrik::conflib::AnswerChipRequest(chip_, line) + "\n";
                    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                } else if (first_ == First::kTooLong) {
                    const std::string garbage(20000, 'x');
                    send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
                } else {
                    // A byte at a time, each well inside the wait, the line never ended.
                    const std::string slow = "ok 1111111111111111111111111111111111111111";
                    for (char b : slow) {
                        if (send(fd, &b, 1, MSG_NOSIGNAL) != 1) break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                }
                line.clear();
            }
            close(fd);
        }
    }

    SimulatedChip& chip_;
    First first_;
    int listenFd_ = -1;
    bool ok_ = false;
    std::thread thread_;
};

struct GarbledCase {
    const char* name;
    ScriptedChipServer::First first;
};

void PrintTo(const GarbledCase& c, std::ostream* out) { *out << c.name; }

class ChipClientGarbled : public ::testing::TestWithParam<GarbledCase> {};

TEST_P(ChipClientGarbled, AnAnswerNotWholeWithinTheWaitFailsAndTheNextGetsItsOwn) {
    SimulatedChip chip;
    const std::string path = "/tmp/tavrik-chip-garbled-test-" + std::to_string(getpid()) + ".sock";
    ScriptedChipServer server(chip, path, GetParam().first);
    ASSERT_TRUE(server.Ok());
    ChipClient client(path, 300);

    std::string answer = "untouched";
    auto first = std::async(std::launch::async, [&] { return client.Request("read 1 0 MuteControl", &answer); });
    // Only ends a hung run: the request ends as its answer wait passes.
    ASSERT_EQ(first.wait_for(tavrik::test::WaitBound(std::chrono::seconds(30))), std::future_status::ready)
        << "the client waits on an answer that never ends";
    EXPECT_FALSE(first.get());
    EXPECT_EQ(answer, "untouched");

    std::string count;
    ASSERT_TRUE(client.Request("count 0", &count));
    EXPECT_EQ("ok " + count, tavrik::conflib::AnswerChipRequest(chip, "count 0"));
}

INSTANTIATE_TEST_SUITE_P(Answers, ChipClientGarbled,
                         ::testing::Values(GarbledCase{"TooLong", ScriptedChipServer::First::kTooLong},
                                           GarbledCase{"Trickled", ScriptedChipServer::First::kTrickle}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
