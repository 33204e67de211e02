/*
 * Encodes the emulator's messages as little-endian payloads, wraps them in frames and moves the
 * frames over a stream socket. Writer appends to a byte vector and Reader walks one, failing
 * rather than reading past its end; each Decode function also rejects missing bytes, and most
 * reject leftover ones. EncodeFrame prefixes a 32-bit length that counts the type byte plus the
 * payload, WriteEncoded sends the frame whole, and FrameReader::Next splits the received stream
 * back into frames.
 */
#include "platform/hid/devsim_wire.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrik::hid::wire {
namespace {

// U32(0x01020304) pushes 04 03 02 01: the low half goes first, and each half goes low byte first.
class Writer {
public:
    void U8(std::uint8_t v) { out.push_back(v); }
    void U16(std::uint16_t v) {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }
    std::vector<std::uint8_t> out;
};

// Holds a reference, so the vector must outlive the Reader.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& in) : in_(in) {}
    bool U8(std::uint8_t* v) {
        if (pos_ + 1 > in_.size()) return false;
        *v = in_[pos_++];
        return true;
    }
    bool U16(std::uint16_t* v) {
        std::uint8_t a, b;
        if (!U8(&a) || !U8(&b)) return false;
        *v = static_cast<std::uint16_t>(a | (b << 8));
        return true;
    }
    bool U32(std::uint32_t* v) {
        std::uint16_t a, b;
        if (!U16(&a) || !U16(&b)) return false;
        *v = a | (static_cast<std::uint32_t>(b) << 16);
        return true;
    }
    bool Bytes(std::size_t n, std::vector<std::uint8_t>* v) {
        // Compared with the bytes left rather than with pos_ + n, so a huge n taken from the wire
        // cannot wrap the sum and pass.
        if (n > in_.size() - pos_) return false;
        v->assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    const std::vector<std::uint8_t>& in_;
    std::size_t pos_ = 0;
};

// MSG_NOSIGNAL turns a closed peer into an error here instead of SIGPIPE; partial sends loop, and
// a zero-byte send counts as failure.
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

// Fields in order: id 4, vendor 2, product 2, version 2, interface 2, bluetooth 1, instance length
// 2 and its bytes, descriptor length 4 and its bytes; 19 bytes when both are empty.
std::vector<std::uint8_t> EncodeNodeAdd(std::uint32_t nodeId, const NodeInfo& info) {
    Writer w;
    w.U32(nodeId);
    w.U16(info.vendorId);
    w.U16(info.productId);
    w.U16(info.version);
    // The value -1 travels as 0xFFFF, and DecodeNodeAdd's int16 cast turns it back into -1.
    w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(info.interfaceNumber)));
    w.U8(info.bluetooth ? 1 : 0);
    w.U16(static_cast<std::uint16_t>(info.instance.size()));
    w.Bytes(reinterpret_cast<const std::uint8_t*>(info.instance.data()), info.instance.size());
    w.U32(static_cast<std::uint32_t>(info.descriptor.size()));
    w.Bytes(info.descriptor.data(), info.descriptor.size());
    return w.out;
}

bool DecodeNodeAdd(const std::vector<std::uint8_t>& payload, std::uint32_t* nodeId, NodeInfo* info) {
    Reader r(payload);
    std::uint16_t itf = 0, instanceLength = 0;
    std::uint8_t bt = 0;
    std::uint32_t descLength = 0;
    std::vector<std::uint8_t> instance;
    // On false, *nodeId and the leading fields of *info may already be written; the instance is
    // staged in a local vector and copied into the string only on success.
    if (!r.U32(nodeId) || !r.U16(&info->vendorId) || !r.U16(&info->productId) || !r.U16(&info->version) ||
        !r.U16(&itf) || !r.U8(&bt) || !r.U16(&instanceLength) || !r.Bytes(instanceLength, &instance) ||
        !r.U32(&descLength) || descLength > 65536 || !r.Bytes(descLength, &info->descriptor) || !r.AtEnd())
        return false;
    info->interfaceNumber = static_cast<std::int16_t>(itf);
    info->bluetooth = bt != 0;
    info->instance.assign(instance.begin(), instance.end());
    return true;
}

std::vector<std::uint8_t> EncodeReport(std::uint32_t nodeId, std::uint8_t kind, const std::uint8_t* report,
                                       std::size_t length) {
    Writer w;
    w.U32(nodeId);
    w.U8(kind);
    w.Bytes(report, length);
    return w.out;
}

bool DecodeReport(const std::vector<std::uint8_t>& payload, std::uint32_t* nodeId, std::uint8_t* kind,
                  std::vector<std::uint8_t>* report) {
    Reader r(payload);
    if (!r.U32(nodeId) || !r.U8(kind)) return false;
    // Five bytes were read to get here, so the subtraction cannot wrap; an empty report is
    // refused.
    return r.Bytes(payload.size() - 5, report) && !report->empty();
}

std::vector<std::uint8_t> EncodeNodeId(std::uint32_t nodeId) {
    Writer w;
    w.U32(nodeId);
    return w.out;
}

bool DecodeNodeId(const std::vector<std::uint8_t>& payload, std::uint32_t* nodeId) {
    Reader r(payload);
    return r.U32(nodeId) && r.AtEnd();
}

std::vector<std::uint8_t> EncodeFrame(FrameType type, const std::vector<std::uint8_t>& payload) {
    // The + 1 is the type byte, which the length prefix counts.
    if (payload.size() + 1 > kMaxFrame) return {};
    Writer w;
    w.U32(static_cast<std::uint32_t>(payload.size() + 1));
    w.U8(static_cast<std::uint8_t>(type));
    w.Bytes(payload.data(), payload.size());
    return w.out;
}

bool WriteEncoded(int fd, const std::vector<std::uint8_t>& frame) {
    return !frame.empty() && WriteAll(fd, frame.data(), frame.size());
}

// A receive may take more than `need`, up to all the free room, so later Next calls can find whole
// frames already buffered without touching the socket.
bool FrameReader::Fill(std::size_t need) {
    // What is left moves to the front; the buffer grows to hold the frame.
    if (begin_ > 0) {
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
        end_ -= begin_;
        begin_ = 0;
    }
    constexpr std::size_t kReceiveRoom = 16384;
    if (buffer_.size() < end_ + std::max(need, kReceiveRoom)) buffer_.resize(end_ + std::max(need, kReceiveRoom));
    const std::size_t target = end_ + need;
    while (end_ < target) {
        // The wait is a poll for input: a receive that sleeps on the socket
        // would also wake each time the other end takes what this end sent.
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        // MSG_DONTWAIT keeps the receive from blocking after poll said input was ready; EAGAIN
        // sends the loop back to poll.
        const ssize_t r = ::recv(fd_, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
        if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (r <= 0) return false;
        end_ += static_cast<std::size_t>(r);
    }
    return true;
}

bool FrameReader::Next(FrameType* type, std::vector<std::uint8_t>* payload) {
    constexpr std::size_t kHead = 5;
    if (broken_) return false;
    if (end_ - begin_ < kHead && !Fill(kHead - (end_ - begin_))) return false;
    const std::uint8_t* head = buffer_.data() + begin_;
    const std::uint32_t length =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    // A length of zero leaves no room for the type byte.
    if (length == 0 || length > kMaxFrame) {
        broken_ = true;  // the stream is out of step: nothing after this is read
        return false;
    }
    // Example: a 3-byte payload has length 4, so whole is 8 bytes: four length bytes, one type
    // byte, three payload bytes.
    const std::size_t whole = kHead - 1 + length;
    if (end_ - begin_ < whole && !Fill(whole - (end_ - begin_))) return false;
    const std::uint8_t* frame = buffer_.data() + begin_;
    *type = static_cast<FrameType>(frame[4]);
    payload->assign(frame + kHead, frame + whole);
    begin_ += whole;
    return true;
}

}  // namespace tavrik::hid::wire
