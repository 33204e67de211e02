#pragma once

// Reading the emulator's record of command reports in the end-to-end tests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrik::test {

// The 64-byte command reports (report id 4) that `product` received, in
// order, from the answer to "record PRODUCT".
std::vector<std::vector<uint8_t>> CommandReports(const std::vector<std::string>& answer, const std::string& product);

// The protocol's checksum: the 16-bit sum of bytes 3.. in bytes 1 and 2.
bool ChecksumValid(const std::vector<uint8_t>& report);

// The index of the first report with command `command` that a begin (0x01)
// precedes and an end (0x02) follows, or nothing. A command sent in several
// reports is bracketed as a whole: the end follows the last of them.
std::optional<size_t> FindBracketed(const std::vector<std::vector<uint8_t>>& reports, uint8_t command);

// The writes of `command` that the reports hold whole, each bracketed as
// FindBracketed finds it.
size_t WholeWrites(std::vector<std::vector<uint8_t>> reports, uint8_t command);

// The command that writes a key map, the keyboard's and the mouse's alike.
inline constexpr uint8_t kWriteKeyMap = 0x09;

// A product's key map in the emulator, read once whole writes of it have
// come: a key map goes out in several reports, and read partway through a
// write it holds the new map's first part beside the old one's rest.
class EmulatedKeyMap {
public:
    // Sends one command line to the emulator and returns its answer lines up
    // to the one that starts with the prefix (TavrikSession::EmulatorCommand).
    using Ask = std::function<std::vector<std::string>(const std::string& line, const std::string& lastLinePrefix)>;

    EmulatedKeyMap(Ask ask, std::string product);

    // The key-map writes the product received whole since its record was
    // cleared.
    size_t Writes() const;
    // The key map as the emulator holds it now: the line of "peek PRODUCT
    // keymap" (device key, then code and parameters in hex), "" without one.
    std::string Read() const;
    // Waits until the product has received at least `writes` whole key-map
    // writes since its record was cleared and `accept` (when given) holds for
    // the key map read after them. Last() is then that key map; false when
    // it did not come within `bound` (scaled), Last() then the map read last.
    bool WaitForWrites(size_t writes, const std::function<bool(const std::string&)>& accept = nullptr,
                       std::chrono::milliseconds bound = std::chrono::seconds(30));
    const std::string& Last() const { return last_; }

private:
    Ask ask_;
    std::string product_;
    std::string last_;
};

}  // namespace tavrik::test
