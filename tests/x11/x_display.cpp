/*
 * Points the tests at the Xvfb fixture's display and turns a broken X connection into a report of
 * how the fixture's server ended. UseFixtureDisplay first checks for the fixture's ".ended"
 * account, then reads the display file, sets DISPLAY and installs the IO error handler.
 * FixtureServerEnd polls the ".ended" file next to the display file until it has text or the wait
 * runs out. OnDisplayLost gives that file ten seconds to appear before it prints and exits.
 */
#include "tests/x11/x_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/wait_bound.h"

namespace tavrik::test {

namespace {

// Gives "" both for a file that cannot be opened and for an empty one, so either reads as "no
// account yet".
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int OnDisplayLost(Display* d) {
    // The fixture writes its account once the server has ended, which takes
    // a moment after the connection broke.
    const std::string end = FixtureServerEnd(std::chrono::seconds(10));
    // d may be null, so a generic name stands in for DisplayString.
    std::fprintf(stderr, "X connection to %s broken: %s\n", d ? DisplayString(d) : "the display",
                 end.empty() ? "the server ended or closed the connection" : end.c_str());
    std::fflush(stderr);
    // _exit ends the process here instead of returning to Xlib, and it skips atexit handlers and
    // stdio flushing, which is why stderr is flushed first.
    _exit(1);
}

}  // namespace

FixtureDisplay UseFixtureDisplay(std::string& reason) {
    const char* file = std::getenv("TAVRIK_X_DISPLAY_FILE");
    if (!file || !*file) {
        const char* display = std::getenv("DISPLAY");
        // Without a fixture, a DISPLAY that is already set is used unchanged.
        if (display && *display) return FixtureDisplay::kReady;
        reason = "neither the Xvfb fixture (TAVRIK_X_DISPLAY_FILE) nor DISPLAY is set";
        return FixtureDisplay::kMissing;
    }
    // A server ended from outside is a failure of the run, not a display
    // that this machine lacks.
    if (std::string end = FixtureServerEnd(); !end.empty()) {
        reason = end;
        return FixtureDisplay::kEnded;
    }
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty()) {
        reason = std::string("the Xvfb fixture left no display in ") + file;
        return FixtureDisplay::kMissing;
    }
    // A first line beginning with "none" is the fixture's own explanation, and the whole line
    // becomes the reason.
    if (line.rfind("none", 0) == 0) {
        reason = line;
        return FixtureDisplay::kMissing;
    }
    // The 1 overwrites any DISPLAY already set, so later XOpenDisplay(nullptr) calls reach the
    // fixture's server.
    setenv("DISPLAY", line.c_str(), 1);
    ReportLostDisplay();
    return FixtureDisplay::kReady;
}

std::string FixtureServerEnd(std::chrono::milliseconds wait) {
    const char* file = std::getenv("TAVRIK_X_DISPLAY_FILE");
    if (!file || !*file) return {};
    // For example, "/tmp/x/xvfb.display" gives "/tmp/x/xvfb.display.ended".
    const std::string ended = std::string(file) + ".ended";
    const auto end = Deadline(wait);
    for (;;) {
        std::string text = ReadAll(ended);
        if (!text.empty()) {
            while (!text.empty() && text.back() == '\n') text.pop_back();
            return text;
        }
        // The file is read once before the deadline is checked, so even a zero wait sees an
        // account that is already written.
        if (std::chrono::steady_clock::now() >= end) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void ReportLostDisplay() { XSetIOErrorHandler(&OnDisplayLost); }

}  // namespace tavrik::test
