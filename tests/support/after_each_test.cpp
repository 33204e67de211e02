#include "tests/support/after_each_test.h"

#include <vector>

namespace tavrik::test {

namespace {

// Made on first use: the registrations are static objects of other files,
// made before main in an order of their own.
std::vector<void (*)()>& Steps() {
    static std::vector<void (*)()> steps;
    return steps;
}

}  // namespace

AfterEachTest::AfterEachTest(void (*step)()) { Steps().push_back(step); }

void RunAfterEachTest() {
    for (void (*step)() : Steps()) step();
}

}  // namespace tavrik::test
