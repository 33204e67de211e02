/*
 * Serves a simulated chip over a Unix stream socket, one client at a time, answering each
 * newline-ended request line with the chip's answer, and can stall requests while a test holds
 * them. Start binds and listens, then runs Serve on its own thread; Serve splits received bytes
 * into lines for Answer. The test-side calls share state with Answer under one mutex, and the
 * condition variable wakes both a held request and a test waiting to see one held.
 */
#include "tests/devices/held_chip_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/conflib/chip_server.h"

namespace devicestest {

HeldChipServer::HeldChipServer(tavrik::conflib::SimulatedChip& chip, std::string path)
    : chip_(chip), path_(std::move(path)) {}

HeldChipServer::~HeldChipServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutdown rather than close: the serving thread's recv returns and that thread closes the
        // descriptor itself.
        if (clientFd_ >= 0) shutdown(clientFd_, SHUT_RDWR);
    }
    // With stopping_ set, a request held in Answer stops waiting and is answered.
    changed_.notify_all();
    // Unblocks accept so Serve returns; the descriptor is closed only after the join, while no
    // thread uses it.
    if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) close(listenFd_);
    unlink(path_.c_str());
}

bool HeldChipServer::Start() {
    sockaddr_un address{};
    // sun_path needs room for the terminating NUL, so a path filling it exactly is refused.
    if (path_.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    // Removes a leftover socket file, which would make bind fail.
    unlink(path_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 4) != 0)
        return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void HeldChipServer::Hold(int boundMs, bool reads) {
    std::lock_guard lock(mutex_);
    holding_ = true;
    holdingReads_ = reads;
    boundMs_ = boundMs;
}

void HeldChipServer::Release() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        holdingReads_ = false;
    }
    changed_.notify_all();
}

bool HeldChipServer::WaitForHeld(int boundMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return held_ > 0; });
}

int HeldChipServer::AnsweredWrites() {
    std::lock_guard lock(mutex_);
    return answered_;
}

void HeldChipServer::Serve() {
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        {
            std::lock_guard lock(mutex_);
            // A connection accepted during destruction is closed unserved.
            if (stopping_) {
                close(fd);
                return;
            }
            clientFd_ = fd;
        }
        std::string pending;
        for (;;) {
            char buffer[512];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, size_t(n));
            // A recv may hold part of a line or several lines: "a\nwri" answers "a" and keeps
            // "wri" pending.
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                Answer(fd, line);
            }
        }
        std::lock_guard lock(mutex_);
        clientFd_ = -1;
        close(fd);
    }
}

void HeldChipServer::Answer(int fd, const std::string& line) {
    const bool write = line.rfind("write ", 0) == 0;
    {
        std::unique_lock lock(mutex_);
        if (holding_ && (write || holdingReads_)) {
            ++held_;
            changed_.notify_all();
            // After boundMs_ the request is answered even if still held.
            changed_.wait_for(lock, std::chrono::milliseconds(boundMs_), [this] { return !holding_ || stopping_; });
            --held_;
        }
    }
    const std::string answer = tavrik::conflib::AnswerChipRequest(chip_, line) + "\n";
    // Counted before it is sent: whoever got the answer finds it counted.
    if (write) {
        std::lock_guard lock(mutex_);
        ++answered_;
    }
    for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

}  // namespace devicestest
