#pragma once

// The start the end-to-end tests of the keyboard's lighting page share, and
// the lighting the emulated keyboard holds.

#include <array>

#include "tests/e2e/tavrik_session.h"

namespace tavrik::test {

class KeyboardBlockSession : public TavrikSession {
protected:
    // The lighting the keyboard holds in its block of profile 0; -1 where
    // the emulator did not answer.
    struct Block {
        int brightness = -1, speed = -1, direction = -1;
        std::array<int, 3> rgb = {-1, -1, -1};
    };
    Block KeyboardBlock();

    // Tavrik against an emulated keyboard, on its lighting page once the
    // keyboard's first block is written: the page shows the keyboard's own
    // lighting. Fails the test when a step does not come; the caller checks
    // HasFatalFailure().
    void StartWithKeyboard();
};

}  // namespace tavrik::test
