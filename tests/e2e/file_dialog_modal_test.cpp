// End to end: the profile Import's file dialog (the desktop's zenity, run
// through a wrapper on PATH that keeps its arguments) is a modal dialog of
// the window. While it is up the window keeps painting what the keyboard
// changes, a click on its Reset button does nothing, neither then nor once
// the dialog is closed, and brings the dialog back over the window; the
// dialog program is given the window, and its window is transient for it.

#include <X11/Xutil.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/tavrik_session.h"
#include "tests/support/required_service.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kOpenDialogTitle = "Open a file";
constexpr const char* kZenity = "/usr/bin/zenity";

class FileDialogModalTest : public TavrikSession {
protected:
    // A "zenity" first on the program's PATH: it appends its arguments to a
    // file, one a line and "--" after them, and becomes the real one.
    std::map<std::string, std::string> WrappedZenity() {
        args_ = folder_ / "zenity-args.txt";
        return ZenityOnPath("{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >> '" + args_.string() +
                            "'\nexec " + kZenity + " \"$@\"\n");
    }

    // The argument lists of the dialogs started so far.
    std::vector<std::vector<std::string>> DialogArguments() const {
        std::vector<std::vector<std::string>> runs(1);
        std::ifstream in(args_);
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                runs.emplace_back();
            else
                runs.back().push_back(line);
        }
        runs.pop_back();
        return runs;
    }

    // The shown open dialog, 0 while there is none.
    Window ShownDialog() {
        const std::vector<Window> shown = driver_->ViewableTopLevel(kOpenDialogTitle);
        return shown.empty() ? 0 : shown.back();
    }

    Window TransientFor(Window w) {
        Window owner = 0;
        return XGetTransientForHint(driver_->display(), w, &owner) ? owner : 0;
    }

    // The main window lists the control, with an area.
    bool MainShows(const std::string& name) {
        for (const ProbeControl& c : Probe())
            if (c.name == name && c.right > c.left && c.bottom > c.top) return true;
        return false;
    }

    // The reset question is the program's message box.
    bool QuestionShown() { return FindProbeControl(*driver_, "msg_root").has_value(); }

    std::filesystem::path args_;
};

TEST_F(FileDialogModalTest, TheWindowPaintsRefusesClicksAndHoldsTheDialogAbove) {
    if (!std::filesystem::exists(kZenity)) TAVRIK_MISSING_SERVICE("zenity is not installed");
    StartEmulator({"keyboard"});
    tavrik_ = StartTavrik("tavrik.log", WrappedZenity());
    ASSERT_TRUE(tavrik_->Started());
    const Window main = WaitForShownWindow();
    ASSERT_NE(main, 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return !c.text.empty(); }))
        << Log("tavrik.log");
    ASSERT_FALSE(MainShows("music_setting_btn")) << "the keyboard starts in the music mode: nothing would change";

    // Tools, then Import: the open dialog comes up.
    ASSERT_TRUE(Click("profile_fun_spread_btn"));
    ASSERT_TRUE(Click("device_import_btn"));
    Window dialog = 0;
    ASSERT_TRUE(Poll([&] { return (dialog = ShownDialog()) != 0; }, 30s)) << "no file dialog\n" << Log("tavrik.log");
    Screenshot("file_dialog_up");

    EXPECT_NE(Log("tavrik.log").find("file dialog: up"), std::string::npos);
    // The program gave the dialog the window: as an argument, and by making
    // its window the window's dialog, which zenity does not do itself.
    const auto runs = DialogArguments();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(std::find(runs[0].begin(), runs[0].end(), "--attach=" + std::to_string(main)), runs[0].end())
        << "the dialog's arguments: " << ::testing::PrintToString(runs[0]);
    EXPECT_TRUE(Poll([&] { return TransientFor(dialog) == main; }, 30s))
        << "the dialog is transient for " << TransientFor(dialog) << ", not for the window " << main;

    // The keyboard turns to its music mode: the window paints the page's
    // change with the dialog up (the probe follows the paints).
    ASSERT_EQ(EmulatorCommand("light keyboard 21 4 2"), std::vector<std::string>{"ok"});
    EXPECT_TRUE(Poll([&] { return MainShows("music_setting_btn"); }, 30s))
        << "the window did not paint while the dialog was up\n"
        << Log("tavrik.log");

    // The dialog goes under the window and Reset is clicked: the click is
    // refused, and brings the dialog back over the window.
    std::optional<ProbeControl> reset;
    for (const ProbeControl& c : Probe())
        if (c.name == "device_reset_btn" && c.right > c.left) reset = c;
    ASSERT_TRUE(reset) << "the profile tools show no Reset";
    XLowerWindow(driver_->display(), dialog);
    XFlush(driver_->display());
    ASSERT_TRUE(Poll([&] { return driver_->LiesAbove(main, dialog); }, 30s));
    driver_->Click(reset->CenterX(), reset->CenterY());
    EXPECT_TRUE(Poll([&] { return driver_->LiesAbove(dialog, main); }, 30s))
        << "the click on the window left the dialog under it\n"
        << Log("tavrik.log");
    EXPECT_FALSE(QuestionShown()) << "the click on Reset acted with the dialog up";
    Screenshot("file_dialog_after_click_on_the_window");

    // Cancelled, the dialog goes; Import again brings the next one, once
    // everything the window got before has been dealt with: the refused
    // click is not among it.
    driver_->RequestClose(dialog);
    ASSERT_TRUE(WaitForLogMatch("tavrik.log", "file dialog: closed")) << "the dialog did not close";
    ASSERT_TRUE(Click("device_import_btn"));
    ASSERT_TRUE(Poll([&] { return QuestionShown() || (DialogArguments().size() == 2 && ShownDialog() != 0); }, 30s))
        << Log("tavrik.log");
    EXPECT_FALSE(QuestionShown()) << "the click on Reset made during the dialog was acted on after it";
    if (const Window again = ShownDialog()) driver_->RequestClose(again);
}

}  // namespace
}  // namespace tavrik::test
