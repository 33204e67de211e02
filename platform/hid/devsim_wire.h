#pragma once

// The framing between the device emulator (tavrik-devsim) and the sim socket
// backend: length-prefixed frames on a Unix stream socket. Everything that
// arrives is checked against its declared sizes before it is used.

#include "platform/hid/hid_backend.h"

#include <cstdint>
#include <vector>

namespace tavrik::hid::wire {

enum class FrameType : std::uint8_t {
    NodeAdd = 1,     // emulator -> program: a node appeared
    NodeRemove = 2,  // emulator -> program: a node went away
    Input = 3,       // emulator -> program: an input report of a node
    Ready = 4,       // emulator -> program: the initial node list is complete
    Output = 5,      // program -> emulator: an output or feature report for a node
};

inline constexpr std::uint32_t kMaxFrame = 1u << 20;

std::vector<std::uint8_t> EncodeNodeAdd(std::uint32_t nodeId, const NodeInfo& info);
bool DecodeNodeAdd(const std::vector<std::uint8_t>& payload, std::uint32_t* nodeId, NodeInfo* info);

std::vector<std::uint8_t> EncodeReport(std::uint32_t nodeId, std::uint8_t kind, const std::uint8_t* report,
                                       std::size_t length);
bool DecodeReport(const std::vector<std::uint8_t>& payload, std::uint32_t* nodeId, std::uint8_t* kind,
                  std::vector<std::uint8_t>* report);

std::vector<std::uint8_t> EncodeNodeId(std::uint32_t nodeId);
bool DecodeNodeId(const std::vector<std::uint8_t>& payload, std::uint32_t* nodeId);

// A whole frame (length, type, payload) ready to be written; empty when the
// payload is too large for a frame.
std::vector<std::uint8_t> EncodeFrame(FrameType type, const std::vector<std::uint8_t>& payload);

// Writes bytes of EncodeFrame in full (blocking); false on a closed or broken
// socket or an empty frame.
bool WriteEncoded(int fd, const std::vector<std::uint8_t>& frame);

// Reads the frames of one stream socket in turn. It takes whatever the socket
// holds with each receive, so a run of frames that arrived together costs one
// receive, and it sleeps only until input comes.
class FrameReader {
public:
    explicit FrameReader(int fd) : fd_(fd) {}
    // The next frame (blocking); false on a closed or broken socket or a
    // malformed frame, and from then on.
    bool Next(FrameType* type, std::vector<std::uint8_t>* payload);

private:
    // Receives at least `need` bytes beyond those buffered.
    bool Fill(std::size_t need);

    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;  // first byte not yet taken
    std::size_t end_ = 0;    // past the last byte received
    bool broken_ = false;
};

}  // namespace tavrik::hid::wire
