#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/required_service.h"

namespace tavrik::test {

// What the fixture's display is to a test.
enum class FixtureDisplay {
    kReady,    // DISPLAY points at it
    kMissing,  // there is none to test on (no Xvfb, no fixture): the test skips
    kEnded,    // the fixture's server was ended while the tests used it, not by
               // the fixture: the test fails, saying how and by whom
};

// Reads the display of the Xvfb fixture (TAVRIK_X_DISPLAY_FILE, see
// cmake/XvfbFixture.cmake) and points DISPLAY at it.  Without the variable
// (a test program started by hand) an existing DISPLAY is used.  `reason`
// says why there is no display to test on.  With the fixture's display, a
// lost connection reports as ReportLostDisplay says.
FixtureDisplay UseFixtureDisplay(std::string& reason);

// The fixture's account of its server's end (tests/x11/xvfb_fixture.sh
// writes it once the server has ended), waited for up to `wait`; "" when
// there is none: no fixture, or its server has not ended.
std::string FixtureServerEnd(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// Makes a lost connection to the X server end this process with the
// fixture's account of the server's end (when it has one) rather than
// Xlib's bare "X connection broken".
void ReportLostDisplay();

}  // namespace tavrik::test

// Skips the current test (fails it under CI=true), with the reason, when
// there is no X display; fails it when the fixture's server was ended from
// outside while the tests ran.
#define TAVRIK_REQUIRE_X_DISPLAY()                                                         \
    do {                                                                                   \
        std::string tavrik_x_reason;                                                       \
        switch (::tavrik::test::UseFixtureDisplay(tavrik_x_reason)) {                      \
            case ::tavrik::test::FixtureDisplay::kReady:                                   \
                break;                                                                     \
            case ::tavrik::test::FixtureDisplay::kEnded:                                   \
                GTEST_FAIL() << "the X display of this test is gone: " << tavrik_x_reason; \
            case ::tavrik::test::FixtureDisplay::kMissing:                                 \
                TAVRIK_MISSING_SERVICE("no X display for this test: " << tavrik_x_reason); \
        }                                                                                  \
    } while (0)
