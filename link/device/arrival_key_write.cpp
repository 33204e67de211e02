#include "link/device/arrival_key_write.h"

#include <utility>

ArrivalKeyWrite::~ArrivalKeyWrite() { Stop(); }

bool ArrivalKeyWrite::Start(Write write, std::function<void()> over) {
    if (started_) return false;
    started_ = true;
    write_ = std::move(write);
    over_ = std::move(over);
    if (worker_.Start(this, &Run, threads_)) return true;
    // No thread: the write runs here, as a write the user asked for does.
    const KeyWriteResult result = write_();
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result_ = result;
    }
    if (over_) over_();
    return true;
}

win::DWORD ArrivalKeyWrite::Run(void* parameter) {
    auto& self = *static_cast<ArrivalKeyWrite*>(static_cast<win::WorkerParam*>(parameter)->owner);
    const KeyWriteResult result = self.write_();
    {
        std::lock_guard<std::mutex> lock(self.resultLock_);
        self.result_ = result;
    }
    if (self.over_) self.over_();
    self.threads_.fetch_sub(1);
    return 0;
}

std::optional<KeyWriteResult> ArrivalKeyWrite::Take() {
    std::optional<KeyWriteResult> result;
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result = std::exchange(result_, std::nullopt);
    }
    if (!result) return std::nullopt;
    // The thread has nothing left to do but return.
    worker_.Stop(win::INFINITE, "arrival key write");
    started_ = false;
    write_ = nullptr;
    over_ = nullptr;
    return result;
}

void ArrivalKeyWrite::Stop() {
    worker_.Stop(win::kWorkerStopBoundMs, "arrival key write");
    std::lock_guard<std::mutex> lock(resultLock_);
    result_.reset();
    started_ = false;
    write_ = nullptr;
    over_ = nullptr;
}
