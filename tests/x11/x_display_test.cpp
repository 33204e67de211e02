// What a display test makes of the Xvfb fixture's files: a display to use, a
// display this machine lacks (the test skips), or a server that was ended
// from outside while the tests ran (the test fails with the fixture's
// account of it).

#include "tests/x11/x_display.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/support/temp_home.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// Sets an environment variable for its lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

constexpr const char* kAccount =
    "the fixture's X server (Xvfb pid 4242 on :23) ended at 10:11:12 while tests used it, not by the fixture's "
    "stop: it exited with status 0; the signals it got, with their senders:\n"
    "4242 --- SIGTERM {si_signo=SIGTERM, si_code=SI_USER, si_pid=77, si_uid=0} ---\npid 77: bash stray.sh";

TEST(FixtureDisplay, TellsADisplayToUseOneMissingAndOneEndedFromOutside) {
    struct Case {
        const char* what;
        const char* display;  // the display file's text (nullptr: no file)
        const char* ended;    // the account of the server's end (nullptr: none)
        FixtureDisplay expected;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"a display", ":23\n", nullptr, FixtureDisplay::kReady, ""},
        {"no Xvfb", "none: Xvfb is not installed (tools/setup installs it)\n", nullptr, FixtureDisplay::kMissing,
         "Xvfb is not installed"},
        {"no file", nullptr, nullptr, FixtureDisplay::kMissing, "left no display"},
        {"a server ended from outside", ":23\n", kAccount, FixtureDisplay::kEnded, "pid 77: bash stray.sh"},
        {"a server ended before the display was read", nullptr, kAccount, FixtureDisplay::kEnded,
         "not by the fixture's stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("tavrik-x-display");
        const std::filesystem::path file = dir.Path() / "xvfb.display";
        if (c.display) Write(file, c.display);
        if (c.ended) Write(file.string() + ".ended", c.ended);
        ScopedVariable fixture("TAVRIK_X_DISPLAY_FILE", file.string());
        ScopedVariable display("DISPLAY", ":99");
        std::string reason;
        EXPECT_EQ(UseFixtureDisplay(reason), c.expected);
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_STREQ(std::getenv("DISPLAY"), c.expected == FixtureDisplay::kReady ? ":23" : ":99");
    }
}

// The account comes a moment after the connection broke: the wait for it
// ends when it is written.
TEST(FixtureDisplay, WaitsForTheAccountOfTheServersEnd) {
    TempDir dir("tavrik-x-display");
    const std::filesystem::path file = dir.Path() / "xvfb.display";
    Write(file, ":23\n");
    ScopedVariable fixture("TAVRIK_X_DISPLAY_FILE", file.string());
    EXPECT_EQ(FixtureServerEnd(), "");
    std::thread keeper([&] {
        std::this_thread::sleep_for(200ms);
        Write(file.string() + ".ended.new", kAccount);
        std::filesystem::rename(file.string() + ".ended.new", file.string() + ".ended");
    });
    const std::string account = FixtureServerEnd(60s);
    keeper.join();
    EXPECT_EQ(account, kAccount);
}

}  // namespace
}  // namespace tavrik::test
