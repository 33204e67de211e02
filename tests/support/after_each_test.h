#pragma once

namespace tavrik::test {

// What runs after every test of a process: a library's tests register here
// what puts the process-wide state the library keeps back as a fresh process
// has it (flags, indices, stand-ins a test installed), and what checks that a
// test left nothing behind that only the test itself can take away (a
// window). The test main runs every registered step once the test's fixture
// is gone and before its result is printed: a check fails the test that left
// the thing behind (ADD_FAILURE), and the next test of the same process
// starts as the first one does. The test support cannot see the program's
// libraries; their tests register, as a static object of a file that every
// test program linking the library is given (tavrik_after_each_test):
//   const tavrik::test::AfterEachTest kFlags{[] { SomeFlag = 0; }};
class AfterEachTest {
public:
    explicit AfterEachTest(void (*step)());
};

// Runs every registered step, in the order they were registered.
void RunAfterEachTest();

}  // namespace tavrik::test
