#include "link/device/arrival_key_write.h"

#include <utility>

#include "link/device_protocol.h"
#include "platform/os/event.h"

ArrivalKeyWrite::ArrivalKeyWrite(CDeviceProtocol& channel) : channel_(channel) {}

ArrivalKeyWrite::~ArrivalKeyWrite() { Stop(); }

ArrivalKeyWrite::Begun ArrivalKeyWrite::Start(KeysBehindMark& mark, Write write, std::function<void()> over) {
    if (started_) return Begun::kUnderWay;
    if (unansweredAt_ && *unansweredAt_ == channel_.Answers()) return Begun::kHeld;
    unansweredAt_.reset();
    started_ = true;
    overtaken_ = false;
    userWrote_.store(false);
    mark_.emplace(mark);
    write_ = std::move(write);
    over_ = std::move(over);
    if (worker_.Start(this, &Run)) return Begun::kStarted;
    // No thread: the write runs here, with the waits of one the user asked for.
    RunWrite(false);
    return Begun::kStarted;
}

win::DWORD ArrivalKeyWrite::Run(void* parameter) {
    win::SetCurrentThreadName("arrival write");
    auto& self = *static_cast<ArrivalKeyWrite*>(static_cast<win::WorkerParam*>(parameter)->owner);
    self.RunWrite(true);
    return 0;
}

KeyWriteResult ArrivalKeyWrite::WriteOnce(bool giveWay, std::optional<uint32_t>* givenUpAt) {
    std::optional<CDeviceProtocol::GiveWay> way;
    if (giveWay) way.emplace(channel_);
    const Held writing = Exclusive();
    // The user's keys reached the device after the part given way: they
    // decide, nothing is written over them.
    if (userWrote_.load()) return KeyWriteResult{};
    const KeyWriteResult result = write_();
    // Counted as the write let go of the channel, not as the UI thread ends
    // it: what the device answers after (the command it gave way to among
    // them) is an answer since.
    *givenUpAt = way ? way->AnswersWhenGivenUp() : std::nullopt;
    return result;
}

bool ArrivalKeyWrite::WaitUntilUnclaimed() {
    // Without a thread of its own the write waited whole: it never gave way.
    if (worker_.stopEvent == nullptr) return false;
    constexpr win::DWORD kLookAgainMs = 10;
    for (;;) {
        // A stop cancels the write's waits once; the write ends there.
        const bool claimed = channel_.Claimed();
        if (win::WaitForSingleObject(worker_.stopEvent, claimed ? kLookAgainMs : 0) == win::WAIT_OBJECT_0) return false;
        if (!claimed) return true;
    }
}

void ArrivalKeyWrite::RunWrite(bool giveWay) {
    std::optional<uint32_t> givenUpAt;
    KeyWriteResult result = WriteOnce(giveWay, &givenUpAt);
    // A write cut by a user's command goes again whole while its device
    // answers what took the channel from it.
    while (givenUpAt && !userWrote_.load() && WaitUntilUnclaimed() && channel_.IsOpen() &&
           channel_.Answers() != *givenUpAt) {
        std::optional<uint32_t> again;
        const KeyWriteResult whole = WriteOnce(giveWay, &again);
        if (userWrote_.load()) break;
        result = whole;
        givenUpAt = again;
    }
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result_ = result;
        answersAtEnd_ = givenUpAt.value_or(channel_.Answers());
    }
    if (over_) over_();
}

std::optional<ArrivalKeyWrite::Ended> ArrivalKeyWrite::End() {
    std::optional<KeyWriteResult> result;
    uint32_t answers = 0;
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result = std::exchange(result_, std::nullopt);
        answers = answersAtEnd_;
    }
    if (!result) return std::nullopt;
    // The thread has nothing left to do but return.
    worker_.Stop(win::INFINITE, "arrival key write");
    started_ = false;
    write_ = nullptr;
    over_ = nullptr;
    if (result->Unanswered()) unansweredAt_ = answers;
    Ended ended;
    // Unless the user's keys reached the device after these: the mark is theirs.
    if (!std::exchange(overtaken_, false) && mark_) ended.written = mark_->End(*result);
    mark_.reset();
    return ended;
}

void ArrivalKeyWrite::Stop() {
    worker_.Stop(win::kWorkerStopBoundMs, "arrival key write");
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result_.reset();
    }
    started_ = false;
    overtaken_ = false;
    mark_.reset();
    write_ = nullptr;
    over_ = nullptr;
}
