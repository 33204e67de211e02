/*
 * Finds where the emulator's answers begin in its standard-output file: after the "ready" line,
 * which is either the file's first line or follows a newline. Both functions read the whole file
 * again on each call.
 */
#include "tests/e2e/emulator_start.h"

#include "tests/e2e/child_process.h"

namespace tavrik::test {

namespace {

constexpr char kReadyLine[] = "ready\n";

// Where the answers begin in `output`, or npos before the ready line.
size_t AnswersBegin(const std::string& output) {
    // sizeof counts the terminating nul, so subtracting 1 skips the 6 characters of "ready\n".
    if (output.rfind(kReadyLine, 0) == 0) return sizeof kReadyLine - 1;
    const size_t at = output.find(std::string("\n") + kReadyLine);
    // at is the newline before "ready", so adding sizeof (7) steps past all 7 characters.
    return at == std::string::npos ? at : at + sizeof kReadyLine;
}

}  // namespace

bool EmulatorReady(const std::string& answersPath) {
    return AnswersBegin(ReadTextFile(answersPath)) != std::string::npos;
}

std::string EmulatorAnswers(const std::string& answersPath) {
    const std::string output = ReadTextFile(answersPath);
    const size_t begin = AnswersBegin(output);
    return begin == std::string::npos ? std::string() : output.substr(begin);
}

}  // namespace tavrik::test
