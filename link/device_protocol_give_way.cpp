// The program's own writes give the channel up to whoever wants it once
// their device is late to answer.
#include "link/device_protocol.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"

namespace {

// The channel whose GiveWay the calling thread runs under.
thread_local const CDeviceProtocol* t_givingWay = nullptr;

}  // namespace

CDeviceProtocol::GiveWay::GiveWay(CDeviceProtocol& channel) : channel_(channel) {
    const win::HANDLE cancel = win::GetThreadCancelEvent();
    std::lock_guard<std::mutex> lock(channel_.m_wayLock);
    channel_.m_wayCancel = cancel;
    channel_.m_wayLate = false;
    channel_.m_wayGiven = false;
    t_givingWay = &channel_;
}

CDeviceProtocol::GiveWay::~GiveWay() {
    bool given;
    {
        std::lock_guard<std::mutex> lock(channel_.m_wayLock);
        given = channel_.m_wayGiven;
        channel_.m_wayCancel = nullptr;
        channel_.m_wayLate = false;
        channel_.m_wayGiven = false;
        t_givingWay = nullptr;
    }
    // The thread's own I/O after the write is its own again.
    if (given) win::ResetThreadCancel();
}

std::optional<uint32_t> CDeviceProtocol::GiveWay::GivenUpAt() const {
    std::lock_guard<std::mutex> lock(channel_.m_wayLock);
    if (!channel_.m_wayGiven) return std::nullopt;
    return channel_.m_wayGivenAt;
}

CDeviceProtocol::Claim::Claim(CDeviceProtocol& channel) : channel_(&channel) {
    if (channel.GivingWay()) {
        channel_ = nullptr;
        return;
    }
    std::lock_guard<std::mutex> lock(channel.m_wayLock);
    ++channel.m_claims;
    if (channel.m_wayLate) channel.GiveUpLocked();
}

CDeviceProtocol::Claim::~Claim() {
    if (channel_ == nullptr) return;
    std::lock_guard<std::mutex> lock(channel_->m_wayLock);
    --channel_->m_claims;
}

bool CDeviceProtocol::GivingWay() const { return t_givingWay == this; }

bool CDeviceProtocol::WayGiven() {
    std::lock_guard<std::mutex> lock(m_wayLock);
    return m_wayGiven;
}

void CDeviceProtocol::GiveUpLocked() {
    if (m_wayGiven || m_wayCancel == nullptr) return;
    m_wayGiven = true;
    m_wayLate = false;
    // Its transaction still holds the I/O lock: no other has been answered.
    m_wayGivenAt = Answers();
    // Manual-reset and the giving thread's own: its wait ends now, and its
    // later reads and writes end at once.
    win::SetEvent(m_wayCancel);
}

bool CDeviceProtocol::ReadReply(CHidDevice& handle, uint8_t* reply, uint32_t length, win::DWORD* got,
                                uint32_t timeoutMs) {
    if (!GivingWay() || timeoutMs <= kLateReplyMs) return handle.Read(reply, length, got, timeoutMs);
    if (handle.Read(reply, length, got, kLateReplyMs)) return true;
    {
        std::lock_guard<std::mutex> lock(m_wayLock);
        if (m_wayGiven) return false;
        // Someone waits already: the reply is late enough to give up.
        if (m_claims > 0) {
            GiveUpLocked();
            return false;
        }
        m_wayLate = true;
    }
    const bool read = handle.Read(reply, length, got, timeoutMs - kLateReplyMs);
    std::lock_guard<std::mutex> lock(m_wayLock);
    m_wayLate = false;
    return read;
}
