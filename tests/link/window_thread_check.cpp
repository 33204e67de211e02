#include <gtest/gtest.h>

#include "link/window_thread.h"
#include "tests/support/after_each_test.h"

// After every test of a program that links the device link: a transaction
// asked on the window's thread fails the test that asked it (a test that
// plants one on purpose takes its refusals itself).

namespace {

const tavrik::test::AfterEachTest kWindowThread{[] {
    if (const uint32_t refused = window_thread::TakeRefused(); refused != 0)
        ADD_FAILURE() << refused << " device transaction(s) asked on the window's thread (see the standard error)";
}};

}  // namespace
