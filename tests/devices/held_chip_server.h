#pragma once
// The emulated audio chip served on a socket as the emulator serves it, whose
// answers to writes (or to every request) can be held back: a chip that takes
// its time. What the chip is asked meanwhile is counted, so a test sees a
// request waiting for its answer as an event, not as time gone by.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/conflib/simulated_chip.h"

namespace devicestest {

class HeldChipServer {
public:
    HeldChipServer(tavrik::conflib::SimulatedChip& chip, std::string path);
    ~HeldChipServer();
    HeldChipServer(const HeldChipServer&) = delete;
    HeldChipServer& operator=(const HeldChipServer&) = delete;

    bool Start();
    // From now on each write (with `reads`, each request) waits for Release
    // (or `boundMs`, which only ends a hung run) before the chip takes and
    // answers it.
    void Hold(int boundMs, bool reads = false);
    void Release();
    // Waits until a request is held; false when none came within `boundMs`.
    bool WaitForHeld(int boundMs);
    // The writes the chip answered so far.
    int AnsweredWrites();

private:
    void Serve();
    void Answer(int fd, const std::string& line);

    tavrik::conflib::SimulatedChip& chip_;
    std::string path_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool holdingReads_ = false;
    bool stopping_ = false;
    int boundMs_ = 0;
    int held_ = 0;
    int answered_ = 0;
};

}  // namespace devicestest
