// The program's own transactions give the channel up to whoever wants it
// once their device is late to answer.
#include <algorithm>
#include <cassert>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"

namespace {

// The GiveWay the calling thread runs under, and its channel.
thread_local const CDeviceProtocol* t_wayChannel = nullptr;
thread_local CDeviceProtocol::GiveWay::State* t_way = nullptr;
// The channels the calling thread holds a Claim of, one entry per Claim.
thread_local std::vector<const CDeviceProtocol*> t_claimed;

}  // namespace

CDeviceProtocol::GiveWay::GiveWay(CDeviceProtocol& channel) : channel_(channel) {
    // One at a time per thread: the thread's cancel event is its own.
    assert(t_way == nullptr);
    state_.cancel = win::GetThreadCancelEvent();
    std::lock_guard<std::mutex> lock(channel_.m_wayLock);
    channel_.m_ways.push_back(&state_);
    t_wayChannel = &channel_;
    t_way = &state_;
}

CDeviceProtocol::GiveWay::~GiveWay() {
    bool given;
    {
        std::lock_guard<std::mutex> lock(channel_.m_wayLock);
        given = state_.given;
        auto& ways = channel_.m_ways;
        ways.erase(std::remove(ways.begin(), ways.end(), &state_), ways.end());
        t_wayChannel = nullptr;
        t_way = nullptr;
    }
    // The thread's own I/O after the work is its own again.
    if (given) win::ResetThreadCancel();
}

std::optional<uint32_t> CDeviceProtocol::GiveWay::AnswersWhenGivenUp() const {
    std::lock_guard<std::mutex> lock(channel_.m_wayLock);
    if (!state_.given) return std::nullopt;
    return state_.answersWhenGivenUp;
}

void CDeviceProtocol::GiveWay::GiveUp() {
    std::lock_guard<std::mutex> lock(channel_.m_wayLock);
    channel_.GiveUpLocked(state_);
}

CDeviceProtocol::Claim::Claim(CDeviceProtocol& channel) : channel_(&channel) {
    if (channel.GivingWay()) {
        channel_ = nullptr;
        return;
    }
    t_claimed.push_back(&channel);
    channel.AddClaim();
}

CDeviceProtocol::Claim::~Claim() {
    if (channel_ == nullptr) return;
    const auto mine = std::find(t_claimed.rbegin(), t_claimed.rend(), channel_);
    if (mine != t_claimed.rend()) t_claimed.erase(std::next(mine).base());
    channel_->DropClaim();
}

CDeviceProtocol::QueuedClaim::QueuedClaim(CDeviceProtocol& channel) : channel_(channel) { channel_.AddClaim(); }

CDeviceProtocol::QueuedClaim::~QueuedClaim() { channel_.DropClaim(); }

CDeviceProtocol::SpareIoLock::SpareIoLock(CDeviceProtocol& channel) : io_(channel.m_ioLock) {
    held_ = !channel.Claimed() && io_.try_lock();
}

CDeviceProtocol::SpareIoLock::~SpareIoLock() {
    if (held_) io_.unlock();
}

void CDeviceProtocol::AddClaim() {
    std::lock_guard<std::mutex> lock(m_wayLock);
    ++m_claims;
    for (GiveWay::State* way : m_ways)
        if (way->late) GiveUpLocked(*way);
}

void CDeviceProtocol::DropClaim() {
    std::lock_guard<std::mutex> lock(m_wayLock);
    --m_claims;
}

bool CDeviceProtocol::ClaimedByThisThread() const {
    return std::find(t_claimed.begin(), t_claimed.end(), this) != t_claimed.end();
}

bool CDeviceProtocol::Claimed() {
    std::lock_guard<std::mutex> lock(m_wayLock);
    return m_claims > 0;
}

CDeviceProtocol::GiveWay::State* CDeviceProtocol::ThreadWay() const { return t_wayChannel == this ? t_way : nullptr; }

bool CDeviceProtocol::WayGiven() {
    GiveWay::State* way = ThreadWay();
    if (way == nullptr) return false;
    std::lock_guard<std::mutex> lock(m_wayLock);
    return way->given;
}

void CDeviceProtocol::GiveUpLocked(GiveWay::State& way) {
    if (way.given) return;
    way.given = true;
    way.late = false;
    // Given up for a claim, its transaction still holds the I/O lock: no
    // other has been answered.
    way.answersWhenGivenUp = Answers();
    // Manual-reset and the giving thread's own: its wait ends now, and its
    // later reads and writes end at once.
    win::SetEvent(way.cancel);
    // So does a wait for a lock that another thread holds through its own
    // unanswered read.
    m_ioLock.WakeWaiters();
    m_commandLock.WakeWaiters();
    m_streamLock.WakeWaiters();
}

CDeviceProtocol::ClaimedLock::ClaimedLock(CDeviceProtocol& channel, ChannelSection& section, bool claim)
    : section_(section) {
    GiveWay::State* way = channel.ThreadWay();
    if (claim && way == nullptr) claim_.emplace(channel);
    held_ = section_.LockUnless(way != nullptr ? &way->given : nullptr);
}

CDeviceProtocol::ClaimedLock::~ClaimedLock() {
    if (held_) section_.unlock();
}

bool CDeviceProtocol::ReadReply(CHidDevice& handle, uint8_t* reply, uint32_t length, win::DWORD* got,
                                uint32_t timeoutMs, uint32_t keepMs) {
    GiveWay::State* way = ThreadWay();
    if (way == nullptr || timeoutMs <= keepMs)
        return handle.ReadReportWithId(kCommandReportId, reply, length, got, timeoutMs);
    if (keepMs > 0 && handle.ReadReportWithId(kCommandReportId, reply, length, got, keepMs)) return true;
    {
        std::lock_guard<std::mutex> lock(m_wayLock);
        if (way->given) return false;
        // Someone waits already: the reply is late enough to give up (at
        // once when nothing of this thread's is under way yet).
        if (m_claims > 0) {
            GiveUpLocked(*way);
            return false;
        }
        way->late = true;
    }
    const bool read = handle.ReadReportWithId(kCommandReportId, reply, length, got, timeoutMs - keepMs);
    std::lock_guard<std::mutex> lock(m_wayLock);
    way->late = false;
    return read;
}
