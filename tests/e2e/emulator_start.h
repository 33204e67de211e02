#pragma once

// The emulator's start as the end-to-end tests see it on its standard
// output: a line per product, the socket, the audio chip, and then "ready"
// once it reads commands. Only what follows that line answers the commands
// a test sends, so a test waits for it before its first command; the socket
// file alone appears before the start lines are all written.

#include <string>

namespace tavrik::test {

// Whether the emulator's standard output (a file) holds its "ready" line.
bool EmulatorReady(const std::string& answersPath);

// What the emulator wrote after its "ready" line: the answers to the
// commands so far ("" before the line).
std::string EmulatorAnswers(const std::string& answersPath);

}  // namespace tavrik::test
