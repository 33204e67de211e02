#include "link/sync_light_state.h"
#include "tests/support/after_each_test.h"

// After every test of a program that links the device link: the lighting of
// the lighting sync as at start, whatever a test made the devices show.

namespace {

const tavrik::test::AfterEachTest kSyncLight{[] { GetSyncLightState().Store({}); }};

}  // namespace
