// The request/reply exchange of one command report.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>

#include "link/device_packet.h"
#include "link/device_protocol.h"
#include "link/window_thread.h"
#include "platform/os/clock.h"

namespace {

// Counts a running transaction for as long as it lives, so that two
// overlapping transactions never clear each other's mark.
class BusyMark {
public:
    explicit BusyMark(std::atomic<int32_t>& busy) : busy_(busy) { busy_.fetch_add(1); }
    ~BusyMark() { busy_.fetch_sub(1); }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::atomic<int32_t>& busy_;
};

constexpr uint32_t kMaxReads = 2;

// Whether a reply can answer this request: it echoes the request's command
// and, as far as the buffer holds them, its byte count and offset.
bool MayAnswer(const uint8_t* reply, uint32_t length, const uint8_t* request) {
    for (uint32_t i = kPacketCommand; i <= kPacketOffsetHigh && i < length; ++i)
        if (reply[i] != request[i]) return false;
    return true;
}

// Requests that change a block or table the program reads back, and the
// reads of those: a reply read before such a write is stale after it. The
// information block, the LED map, the status and the link are the device's
// own, whatever the program writes.
bool ChangesStoredData(uint8_t command) {
    return command == CMD_WRITE_PARAMS || command == CMD_WRITE_KEYMAP || command == CMD_WRITE_COLORS;
}
bool ReadsStoredData(uint8_t command) {
    return command == CMD_READ_PARAMS || command == CMD_READ_LAYOUT || command == CMD_READ_COLORS;
}

}  // namespace

int32_t CDeviceProtocol::Transact(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                                  uint32_t* bytesRead) {
    return Exchange(request, requestLength, reply, replyLength, bytesRead, false);
}

int32_t CDeviceProtocol::TransactStream(const uint8_t* request, uint32_t requestLength, uint8_t* reply,
                                        uint32_t replyLength, uint32_t* bytesRead) {
    return Exchange(request, requestLength, reply, replyLength, bytesRead, true);
}

int32_t CDeviceProtocol::Exchange(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                                  uint32_t* bytesRead, bool stream) {
    BusyMark busy(m_busy);
    if (bytesRead != nullptr) *bytesRead = 0;
    // The reply's command byte must be there to be matched.
    if (reply == nullptr || replyLength <= kPacketCommand) return PROTOCOL_NOT_SENT;
    if (request == nullptr) requestLength = 0;
    if (!IsOpen()) return PROTOCOL_NOT_SENT;

    uint8_t packet[kCommandReportSize];
    PadRequest(request, requestLength, packet);
    const uint8_t command = packet[kPacketCommand];
    if (RefusedOnWindowThread(command)) return PROTOCOL_NOT_SENT;
    if (m_restricted.load() != 0 && !IsScreenUploadCommand(command)) return PROTOCOL_NOT_SENT;
    // A thread that gave the channel up sends nothing more, nor does one
    // whose action found its device silent. The colour stream's short waits
    // say nothing of that: it is no part of an action.
    if (GivingWay() && WayGiven()) return PROTOCOL_NOT_SENT;
    std::atomic<bool>* const action = stream ? nullptr : ThreadAction();
    if (action != nullptr && action->load()) return PROTOCOL_NOT_SENT;
    const auto silent = [action] {
        if (action != nullptr) action->store(true);
    };

    // Whoever waits for the channel's locks claims it first, so that a
    // thread giving way lets go of them; a lock of the channel taken before
    // the claim would hold this wait behind a late reply.
    assert(stream || GivingWay() || ClaimedByThisThread() || !(m_commandLock.HeldHere() || m_streamLock.HeldHere()));
    // The colour stream never waits for the channel (its builder skips a
    // frame while a transaction runs), so it takes nothing from anyone.
    const ClaimedLock io(*this, m_ioLock, !stream);
    // A thread giving way was told to let go while it waited.
    if (!io.Held()) return PROTOCOL_NOT_SENT;
    // Re-checked under the lock: the owners clear the flag under it before
    // they close the handles.
    if (!IsOpen()) return PROTOCOL_NOT_SENT;
    const bool receiver = IsReceiverMode();
    CHidDevice& handle = receiver ? m_receiver : m_wired;
    uint32_t writeTimeout;
    uint32_t readTimeout;
    if (stream) {
        writeTimeout = readTimeout = receiver ? m_timeouts.streamReceiver : m_timeouts.streamWired;
    } else if (receiver) {
        writeTimeout = m_timeouts.receiverWrite;
        readTimeout = m_timeouts.receiverRead;
    } else {
        writeTimeout = m_timeouts.wiredWrite;
        readTimeout = IsLongWait() ? m_timeouts.wiredLongRead : m_timeouts.wiredRead;
    }

    // Replies that arrived after an earlier request timed out would otherwise
    // be taken as the answer to this one.
    if (!DropStaleReplies(handle, packet)) return PROTOCOL_NOT_SENT;
    // Taken before the request goes out: a change the device makes of its
    // own accord meanwhile may be in its reply or not.
    const uint32_t deviceChanges = m_deviceChanges.load();
    win::DWORD written = 0;
    if (!handle.Write(packet, kCommandReportSize, &written, writeTimeout)) {
        silent();
        return PROTOCOL_WRITE_FAILED;
    }
    const uint64_t sentAt = win::GetTickCount64();
    if (ChangesStoredData(command)) ++m_writes;
    // Unless it is answered, the reply stays owed to this request for as
    // long as it could come.
    const auto owe = [&] {
        OwedReply owed{{}, sentAt + readTimeout, m_writes, deviceChanges};
        std::memcpy(owed.request, packet, kCommandReportSize);
        m_owed.push_back(owed);
    };
    // Answered while the same request's reply is owed: one of the two
    // replies is still to come, and may come as late as this request's.
    const auto answered = [&] {
        const auto twin = std::find_if(m_owed.begin(), m_owed.end(), [&](const OwedReply& owed) {
            return std::memcmp(owed.request, packet, kCommandReportSize) == 0;
        });
        if (twin != m_owed.end()) twin->until = std::max(twin->until, sentAt + readTimeout);
    };

    int32_t result = PROTOCOL_NOT_SENT;
    uint32_t reads = kMaxReads;
    while (reads-- > 0) {
        win::DWORD got = 0;
        result =
            ReadReply(handle, reply, replyLength, &got, readTimeout, kLateReplyMs) ? PROTOCOL_OK : PROTOCOL_NOT_SENT;
        if (bytesRead != nullptr) *bytesRead = got;
        if (result != PROTOCOL_OK && GivingWay() && WayGiven()) {
            owe();
            return PROTOCOL_NOT_SENT;
        }
        // Waited the whole wait, and nothing came.
        if (result != PROTOCOL_OK) silent();
        if (result == PROTOCOL_OK && !MayAnswer(reply, got, packet) && TakeOwed(reply, got)) {
            // An earlier request's late reply: this one's is still to come.
            ++reads;
            continue;
        }
        const uint8_t echoed = reply[kPacketCommand];
        if (echoed == command) {
            if (result == PROTOCOL_OK) {
                if (command != CMD_LINK_QUERY) m_answers.fetch_add(1);
                answered();
            } else {
                owe();
            }
            return result;
        }
        if (receiver && echoed == CMD_LINK_QUERY && command != CMD_LINK_QUERY) return PROTOCOL_NOT_LINKED;
    }
    // Both reads brought answers to some other command, or nothing: this one
    // was not answered.
    owe();
    return PROTOCOL_NOT_SENT;
}

bool CDeviceProtocol::RefusedOnWindowThread([[maybe_unused]] uint8_t command) {
#ifdef NDEBUG
    return false;
#else
    if (!window_thread::IsCurrent()) return false;
    window_thread::NoteRefused(command);
    return true;
#endif
}

bool CDeviceProtocol::DropStaleReplies(CHidDevice& handle, const uint8_t* request) {
    const auto expired = [](const OwedReply& owed) { return win::GetTickCount64() >= owed.until; };
    m_owed.erase(std::remove_if(m_owed.begin(), m_owed.end(), expired), m_owed.end());
    if (!m_owed.empty()) {
        uint8_t stale[kCommandReportSize];
        win::DWORD got = 0;
        // Queued already: read one by one, the owed ones among them settle.
        while (!m_owed.empty() && handle.ReadReportWithId(kCommandReportId, stale, kCommandReportSize, &got, 0))
            TakeOwed(stale, got);
        // A reply this request's could be taken for: the owed one is waited
        // for first, within its bound.
        const auto mistakable = [&](const OwedReply& owed) {
            return MayAnswer(owed.request, kCommandReportSize, request) && !Interchangeable(owed, request);
        };
        for (auto owed = std::find_if(m_owed.begin(), m_owed.end(), mistakable); owed != m_owed.end();
             owed = std::find_if(m_owed.begin(), m_owed.end(), mistakable)) {
            const uint64_t now = win::GetTickCount64();
            if (now >= owed->until) {
                m_owed.erase(owed);
                continue;
            }
            const bool read = ReadReply(handle, stale, kCommandReportSize, &got,
                                        uint32_t(std::min<uint64_t>(owed->until - now, UINT32_MAX)), 0);
            if (read) TakeOwed(stale, got);
            // Given way: the debts stay for whoever sends next.
            if (WayGiven()) return false;
            // Not come within its bound (or the handle failed): no longer owed.
            // Nothing touched the list meanwhile: the debt is still where it was.
            if (!read) m_owed.erase(owed);
        }
    }
    handle.FlushInput();
    return true;
}

bool CDeviceProtocol::Interchangeable(const OwedReply& owed, const uint8_t* request) const {
    if (std::memcmp(owed.request, request, kCommandReportSize) != 0) return false;
    // What the device stores changes by the program's writes and by the
    // device itself.
    return !ReadsStoredData(request[kPacketCommand]) ||
           (owed.writes == m_writes && owed.deviceChanges == m_deviceChanges.load());
}

bool CDeviceProtocol::TakeOwed(const uint8_t* reply, uint32_t length) {
    // The oldest first: a device answers in the order it was asked.
    const auto owed = std::find_if(m_owed.begin(), m_owed.end(),
                                   [&](const OwedReply& o) { return MayAnswer(reply, length, o.request); });
    if (owed == m_owed.end()) return false;
    m_owed.erase(owed);
    return true;
}
