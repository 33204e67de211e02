#include "platform/screen/screen_source.h"
#include "tests/support/after_each_test.h"

// After every test of a program that links the screen capture: the display's
// own screen, opened again at the next capture, whatever stand-in a test gave.

namespace {

const tavrik::test::AfterEachTest kScreenSource{[] { tavrik::screen::SetScreenSource(nullptr); }};

}  // namespace
