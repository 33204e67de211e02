#pragma once

// Set-up of the end-to-end tests that drive the real Tavrik with XTest: a
// private folder with the emulator's socket and command pipe, the emulator
// process, Tavrik processes with the UI probe on, and the X connection that
// plays the user.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/win_types.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/emulator_record.h"
#include "tests/x11/x_display.h"
// X11 last: its macros clash with GoogleTest's names.
#include "tests/e2e/ui_probe.h"
#include "tests/x11/x_driver.h"

namespace tavrik::test {

inline constexpr const char* kMainWindowTitle = "Halvord  Q580-RGB-PRO";

// The emulator's ids for the headset, which the program's own table leaves
// open (a real headset's USB ids are unknown).
inline constexpr const char* kHeadsetIds = "3151:7010";

// The main window's page of each device kind.
inline const std::vector<std::string> kDevicePages = {"keyboard_device_page", "mouse_device_page",
                                                      "mousepad_device_page", "hs6533_device_page"};

class TavrikSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The emulator with these products, taking commands from a pipe;
    // `program` as ChildProcess takes it.
    void StartEmulator(const std::vector<std::string>& products, const std::string& program = "tavrik-devsim");
    // A Tavrik process against the emulator; its standard error (with the
    // debug trace) goes to `logName` in the folder. `environment` adds to or
    // overrides the session's variables; `program` and `workingFolder` as
    // ChildProcess takes them.
    std::unique_ptr<ChildProcess> StartTavrik(const std::string& logName,
                                              const std::map<std::string, std::string>& environment = {},
                                              const std::string& program = "Tavrik",
                                              const std::string& workingFolder = "");
    // Tavrik started (its log "tavrik.log") against an emulated keyboard,
    // up to the keyboard's lighting page showing the device's mode: the
    // start most keyboard tests share. Fails the test when a step does not
    // come; the caller checks HasFatalFailure().
    void StartOnTheKeyboardPage();
    // A "zenity" first on the program's PATH, a shell script of these lines:
    // the variables that make it the desktop's dialog program for StartTavrik.
    std::map<std::string, std::string> ZenityOnPath(const std::string& script);
    // Sends one command line to the emulator and returns its answer lines up
    // to and including the final "ok" or "error: ..." ({} after the time-out).
    // Queries that answer in one line of their own end at the first line
    // that starts with `lastLinePrefix`.
    std::vector<std::string> EmulatorCommand(const std::string& line, const std::string& lastLinePrefix = "ok");
    // The key map of the emulated `product`, read through EmulatorCommand.
    EmulatedKeyMap EmulatorKeyMap(const std::string& product);

    // The program's top-level window (by its title), or 0.
    Window FindMainWindow();
    // Waits for the window to be shown; 0 when it was not shown in time.
    Window WaitForShownWindow(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for a control listed by the probe; `accept` narrows what counts.
    std::optional<ProbeControl> WaitForControl(const std::string& name,
                                               const std::function<bool(const ProbeControl&)>& accept = nullptr,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for the control and clicks its centre.
    bool Click(const std::string& name);
    // Clicks the shown message's "confirm_btn" and waits until the message is
    // gone: until then the main window does not take clicks. Not for a
    // message that another follows at once.
    bool Confirm();

    // The main window's probe listing ({} without the window).
    std::vector<ProbeControl> Probe();
    // The device page the main window shows: one of kDevicePages, "" for none.
    std::string ShownDevicePage();
    // Reaches the device page through the selector strip, as a user does:
    // clicks the entries the strip shows and, when none of them is the
    // page's, the strip's arrows, which select the next or previous device
    // and bring its entry into view. True when the page is shown. The
    // devices are to be listed before: an entry that arrives while the
    // strip is clicked moves the others.
    bool ShowDevicePage(const std::string& page);

    // Opens the drop list of a combo and chooses the row of that text, with
    // the wheel bringing it into view as a user does; true once the combo
    // shows it and the list has closed. False when no row of that text showed.
    bool ChooseFromList(const std::string& combo, const std::string& text);
    // Gives the selected key of a Keys tab "Keyboard key / <name>": picks the
    // key in the key picker once the picker shows it whole, as a user clicks
    // what is in sight. True once the key field shows it.
    bool PickKeyboardKey(const std::string& name);
    // Types `digits` into the edit `field` in place of the text it shows, as
    // a user does: clicks it, goes to its end, takes the text away with
    // Backspace and types them, without Enter. True once the field shows them.
    bool TypeDigits(const ProbeControl& field, const std::string& digits);
    // The language the program starts in (a language id, 1033 English), stored
    // as the settings window stores the user's choice.
    void ChooseStartLanguage(win::DWORD id);

    // What a click on the device strip did, by the program's trace: it
    // selected another device, whose page is then shown; it found no entry
    // in its direction (an arrow at the strip's end); or no answer came.
    enum class StripAnswer { kSelected, kAtEnd, kNone };
    StripAnswer ClickStrip(int x, int y);
    // The same for a control of the strip (an arrow) by its name.
    StripAnswer ClickStrip(const std::string& name);

    // Polls `done` every few milliseconds, running `pump` (the test's own
    // message queue, for instance) before each look.
    static bool Poll(
        const std::function<bool()>& done, std::chrono::milliseconds timeout,
        const std::function<void()>& pump = [] {});

    // Waits for a line of the log `name` that matches the regular expression.
    bool WaitForLogMatch(const std::string& name, const std::string& pattern,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Waits until the device of that trace name ("keyboard", "mouse",
    // "MousePad", "HD") has been read `times` times since Tavrik started. The
    // program says so once the window has painted what the read changed (and
    // the probe lists it): from then on the page shows the device's own
    // state, where a page looked at before may still show the empty one.
    bool WaitForDeviceRead(const std::string& device, int times = 1,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60));
    std::string Log(const std::string& name) const { return ReadTextFile((folder_ / name).string()); }
    // How many times the log `name` holds `text`.
    size_t LogCount(const std::string& name, const std::string& text) const;
    // A screenshot beside the others of the e2e tests, for a failing step.
    void Screenshot(const std::string& name);

    std::unique_ptr<XDriver> driver_;
    std::filesystem::path folder_;
    std::string socket_;
    std::unique_ptr<ChildProcess> devsim_;
    std::unique_ptr<ChildProcess> tavrik_;

private:
    std::string tavrikLog_ = "tavrik.log";
    std::string commands_;
    std::string answers_;
    std::ofstream input_;
};

}  // namespace tavrik::test
