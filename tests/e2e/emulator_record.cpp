/*
 * Turns the emulator's answer to "record PRODUCT" into 64-byte command reports and counts the
 * whole key-map writes among them. CommandReports keeps only the lines for one product that decode
 * to a report with id 4. FindBracketed and WholeWrites look only at each report's command byte, at
 * index 3. EmulatedKeyMap fetches the record through its Ask callback and reads the map only once
 * enough writes are counted, keeping the latest read in last_.
 */
#include "tests/e2e/emulator_record.h"

#include <utility>

#include "tests/support/wait_bound.h"

namespace tavrik::test {
namespace {

// Takes two hex digits per byte, and an odd trailing digit is dropped.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

std::vector<std::vector<uint8_t>> CommandReports(const std::vector<std::string>& answer, const std::string& product) {
    std::vector<std::vector<uint8_t>> reports;
    const std::string prefix = "record " + product + " ";
    for (const std::string& line : answer) {
        // rfind at 0 is a starts-with test, so only lines that begin with "record PRODUCT " pass.
        if (line.rfind(prefix, 0) != 0) continue;
        std::vector<uint8_t> bytes = FromHex(line.substr(prefix.size()));
        // Reports that are not 64 bytes, or whose id is not 4, are dropped without notice.
        if (bytes.size() == 64 && bytes[0] == 0x04) reports.push_back(std::move(bytes));
    }
    return reports;
}

bool ChecksumValid(const std::vector<uint8_t>& report) {
    uint16_t sum = 0;
    // The sum wraps at 16 bits, and its low byte must sit at index 1, its high byte at index 2.
    // For example, bytes 3.. summing to 0x0123 need 0x23 and then 0x01.
    for (size_t i = 3; i < report.size(); ++i) sum = static_cast<uint16_t>(sum + report[i]);
    return report.size() == 64 && report[1] == (sum & 0xFF) && report[2] == (sum >> 8);
}

std::optional<size_t> FindBracketed(const std::vector<std::vector<uint8_t>>& reports, uint8_t command) {
    // Starting at 1 and stopping one short of the end leaves room for a report before and a report
    // after.
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        if (reports[i][3] != command || reports[i - 1][3] != 0x01) continue;
        size_t last = i;
        while (last + 1 < reports.size() && reports[last + 1][3] == command) ++last;
        if (last + 1 < reports.size() && reports[last + 1][3] == 0x02) return i;
    }
    return std::nullopt;
}

size_t WholeWrites(std::vector<std::vector<uint8_t>> reports, uint8_t command) {
    size_t n = 0;
    while (const std::optional<size_t> at = FindBracketed(reports, command)) {
        ++n;
        // Erasing through the found report leaves the write's later reports at the front with no
        // begin before them, so they are not counted again. The vector is a by-value copy.
        reports.erase(reports.begin(), reports.begin() + std::ptrdiff_t(*at + 1));
    }
    return n;
}

EmulatedKeyMap::EmulatedKeyMap(Ask ask, std::string product) : ask_(std::move(ask)), product_(std::move(product)) {}

size_t EmulatedKeyMap::Writes() const {
    // The answer is read up to its line that starts with "ok".
    return WholeWrites(CommandReports(ask_("record " + product_, "ok"), product_), kWriteKeyMap);
}

std::string EmulatedKeyMap::Read() const {
    for (const std::string& line : ask_("peek " + product_ + " keymap", "keymap"))
        if (line.rfind("keymap", 0) == 0) return line;
    return {};
}

bool EmulatedKeyMap::WaitForWrites(size_t writes, const std::function<bool(const std::string&)>& accept,
                                   std::chrono::milliseconds bound) {
    return WaitUntil(
        [&] {
            // The record first: the map read after it has every write counted.
            if (Writes() < writes) return false;
            // last_ changes only on polls that reach the count, so after a timeout it holds the
            // map from the latest such poll.
            last_ = Read();
            return !accept || accept(last_);
        },
        bound, std::chrono::milliseconds(20));
}

}  // namespace tavrik::test
