#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tests/support/after_each_test.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

// The process's environment variables, by name.
std::map<std::string, std::string> Variables() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return variables;
}

// Gives each test a home of its own, made before its fixture and removed
// after it, the variables the test found, and the process-wide state of the
// program's libraries as a fresh process has it (after_each_test.h): what
// one test leaves behind in the home (profiles, settings, the program's
// registry), in the environment (a backend chosen, a server named) or in the
// process (a flag, a queued message) is never what the next test of the same
// process starts from. Its end runs before the result is printed (listeners
// end in the reverse order of their start), so a check that fails is part of
// the test's result.
class StateOfItsOwn : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        variables_ = Variables();
        home_.emplace();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        tavrik::test::RunAfterEachTest();
        home_.reset();
        for (const auto& [name, value] : Variables()) {
            if (!variables_.contains(name)) ::unsetenv(name.c_str());
        }
        for (const auto& [name, value] : variables_) {
            const char* now = std::getenv(name.c_str());
            if (now == nullptr || value != now) ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    std::map<std::string, std::string> variables_;
    std::optional<tavrik::test::TempHome> home_;
};

}  // namespace

// Every test process runs inside its own temporary home, so even a test that
// forgets to ask for one never touches the real user's settings; and each
// test inside one of its own.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tavrik::test::TempHome home;
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateOfItsOwn);
    return RUN_ALL_TESTS();
}
