#include <gtest/gtest.h>

#include <optional>

#include "tests/support/temp_home.h"

namespace {

// Gives each test a home of its own, made before its fixture and removed
// after it: what one test leaves in the home (profiles, settings, the
// program's registry) is never what the next test of the same process
// starts from.
class HomePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { home_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }

private:
    std::optional<tavrik::test::TempHome> home_;
};

}  // namespace

// Every test process runs inside its own temporary home, so even a test that
// forgets to ask for one never touches the real user's settings; and each
// test inside one of its own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tavrik::test::TempHome home;
    ::testing::UnitTest::GetInstance()->listeners().Append(new HomePerTest);
    return RUN_ALL_TESTS();
}
