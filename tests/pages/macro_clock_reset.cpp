#include "pages/macro_control_ui.h"
#include "tests/support/after_each_test.h"

// After every test of a program that links the pages: the macro recording
// reads the system's clock again, whatever clock a test gave it.

namespace {

const tavrik::test::AfterEachTest kMacroClock{[] { SetMacroClock(nullptr); }};

}  // namespace
