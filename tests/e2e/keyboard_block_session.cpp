/*
 * Reads the lighting the emulated keyboard holds from the emulator's answer to "peek keyboard
 * block 0", and starts the shared session: it launches the emulator and Tavrik on the keyboard
 * page, then waits for the first parameter block write.
 */
#include "tests/e2e/keyboard_block_session.h"

#include <regex>
#include <string>

#include "tests/e2e/emulator_record.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// The report kind that FindBracketed searches the recorded reports for, marking a parameter block
// write.
constexpr uint8_t kWriteParams = 0x06;

}  // namespace

KeyboardBlockSession::Block KeyboardBlockSession::KeyboardBlock() {
    Block b;
    const std::regex fields(R"( brightness (\d+) speedcode (\d+) direction (\d+) colorful \d+ rgb (\d+) (\d+) (\d+) )");
    for (const std::string& line : EmulatorCommand("peek keyboard block 0", "block")) {
        std::smatch m;
        // Lines that do not match are skipped, so fields stay -1 if none match; a later matching
        // line overwrites an earlier one.
        if (!std::regex_search(line, m, fields)) continue;
        b.brightness = std::stoi(m[1]);
        b.speed = std::stoi(m[2]);
        b.direction = std::stoi(m[3]);
        b.rgb = {std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
    }
    return b;
}

void KeyboardBlockSession::StartWithKeyboard() {
    StartEmulator({"keyboard"});
    StartOnTheKeyboardPage();
    if (HasFatalFailure()) return;
    // Polls the record for up to 30 seconds until the first block write appears.
    ASSERT_TRUE(Poll(
        [&] {
            return FindBracketed(CommandReports(EmulatorCommand("record keyboard"), "keyboard"), kWriteParams)
                .has_value();
        },
        30s))
        << Log("tavrik.log");
}

}  // namespace tavrik::test
