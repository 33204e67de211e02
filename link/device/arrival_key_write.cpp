#include "link/device/arrival_key_write.h"

#include <utility>

#include "link/device_protocol.h"
#include "platform/os/event.h"

ArrivalKeyWrite::ArrivalKeyWrite(CDeviceProtocol& channel) : channel_(channel) {}

ArrivalKeyWrite::~ArrivalKeyWrite() { Stop(); }

bool ArrivalKeyWrite::Running() const {
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (!started_) return false;
    }
    return !(waiting_.load() && channel_.Answers() == waitingAt_.load());
}

ArrivalKeyWrite::Begun ArrivalKeyWrite::Start(KeysBehindMark& mark, Write write, std::function<void()> over) {
    if (started_) return Begun::kUnderWay;
    if (unansweredAt_ && *unansweredAt_ == channel_.Answers()) return Begun::kHeld;
    unansweredAt_.reset();
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        started_ = true;
        overtaken_ = false;
    }
    userWrote_.store(false);
    waiting_.store(false);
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

bool ArrivalKeyWrite::WaitForAnswer(uint32_t givenUpAt) {
    waitingAt_.store(givenUpAt);
    waiting_.store(true);
    // Looked at seldom: nothing waits for it but the device's next answer.
    constexpr win::DWORD kLookAgainMs = 50;
    while (!userWrote_.load()) {
        if (channel_.IsOpen() && channel_.Answers() != givenUpAt && !channel_.Claimed()) return true;
        if (win::WaitForSingleObject(worker_.stopEvent, kLookAgainMs) == win::WAIT_OBJECT_0) return false;
    }
    return false;
}

void ArrivalKeyWrite::RunWrite(bool giveWay) {
    std::optional<uint32_t> givenUpAt;
    KeyWriteResult result = WriteOnce(giveWay, &givenUpAt);
    bool again = false;
    // A write cut by a user's command goes again whole once nobody wants the
    // channel and its device answered since.
    while (givenUpAt && !userWrote_.load() && WaitUntilUnclaimed()) {
        if (!channel_.IsOpen() || channel_.Answers() == *givenUpAt) {
            // Nothing answered yet: what took the channel may have sent the
            // device nothing it answers, or its answer is still to come. The
            // write waits for the device's next answer, whenever that comes,
            // and its owner starts it again then, after the work it let go
            // first.
            again = WaitForAnswer(*givenUpAt);
            break;
        }
        std::optional<uint32_t> next;
        const KeyWriteResult whole = WriteOnce(giveWay, &next);
        if (userWrote_.load()) break;
        result = whole;
        givenUpAt = next;
    }
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result_ = result;
        again_ = again;
        answersAtEnd_ = givenUpAt.value_or(channel_.Answers());
    }
    if (over_) over_();
}

std::optional<ArrivalKeyWrite::Ended> ArrivalKeyWrite::End() {
    std::optional<KeyWriteResult> result;
    bool again = false;
    uint32_t answers = 0;
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result = std::exchange(result_, std::nullopt);
        again = std::exchange(again_, false);
        answers = answersAtEnd_;
    }
    if (!result) return std::nullopt;
    // The thread has nothing left to do but return.
    worker_.Stop(win::INFINITE, "arrival key write");
    bool overtaken = false;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        started_ = false;
        overtaken = std::exchange(overtaken_, false);
    }
    waiting_.store(false);
    write_ = nullptr;
    over_ = nullptr;
    Ended ended;
    // Unless the user's keys reached the device after these: the mark is theirs.
    if (again && !overtaken) {
        // Neither answered nor unanswered: the mark stays set for the write
        // that goes again.
        mark_.reset();
        ended.again = true;
        return ended;
    }
    if (result->Unanswered()) unansweredAt_ = answers;
    if (!overtaken && mark_) ended.written = mark_->End(*result);
    mark_.reset();
    return ended;
}

void ArrivalKeyWrite::Stop() {
    worker_.Stop(win::kWorkerStopBoundMs, "arrival key write");
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result_.reset();
        again_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        started_ = false;
        overtaken_ = false;
    }
    waiting_.store(false);
    mark_.reset();
    write_ = nullptr;
    over_ = nullptr;
}
