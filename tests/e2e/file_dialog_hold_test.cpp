// End to end: the profile Import's file dialog (a stand-in for the desktop's
// zenity, found first on the program's PATH) holds the window until it
// ends. The tray icon's menu stays usable meanwhile: its Settings and About
// bring the dialog forward instead of opening beside it, and the window
// takes no click after them; its Exit gives the dialog up (its process
// ends) and ends the program at once, and the next start shows the window.

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/file_dialog_session.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

class FileDialogHoldTest : public FileDialogSession {
protected:
    // Puts the dialog under the window, as a user's click on the window
    // would without the hold.
    bool LowerDialog(Window dialog, Window main) {
        XLowerWindow(driver_->display(), dialog);
        XFlush(driver_->display());
        return Poll([&] { return driver_->LiesAbove(main, dialog); }, 30s);
    }
};

TEST_F(FileDialogHoldTest, TheTraysWindowsBringTheDialogForwardAndTheWindowStaysHeld) {
    const Window main = Start();
    ASSERT_FALSE(HasFailure());
    const Window dialog = OpenImportDialog(true);
    ASSERT_NE(dialog, 0u) << "no file dialog\n" << Log("tavrik.log");
    ASSERT_TRUE(WaitForLogMatch("tavrik.log", "file dialog: up"));

    // Settings, then About, from the tray: the dialog comes forward, and
    // neither window opens beside it (one that did is closed again, and the
    // window's hold is looked at after it).
    struct Item {
        const char* name;
        const char* root;
    };
    for (const Item& item : {Item{"setwnd_menu", "set_root"}, Item{"about_menu", "about_root"}}) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(LowerDialog(dialog, main));
        ASSERT_TRUE(ChooseFromTray(item.name)) << Log("tavrik.log");
        EXPECT_TRUE(Poll([&] { return driver_->LiesAbove(dialog, main) || Shows(item.root); }, 30s))
            << Log("tavrik.log");
        if (std::string(item.name) == "setwnd_menu") Screenshot("hold_tray_settings_during_the_file_dialog");
        EXPECT_FALSE(Shows(item.root)) << "the window opened beside the file dialog";
        if (Shows(item.root)) {
            for (const ProbeControl& c : FindProbeListing(*driver_, item.root))
                if (c.name == "closebtn") driver_->Click(c.CenterX(), c.CenterY());
            EXPECT_TRUE(Poll([&] { return !Shows(item.root); }, 30s));
        }
    }

    // A click on Defaults with the dialog under the window: refused, it
    // brings the dialog back over the window.
    std::optional<ProbeControl> reset;
    for (const ProbeControl& c : Probe())
        if (c.name == "device_reset_btn" && c.right > c.left) reset = c;
    ASSERT_TRUE(reset) << "the profile tools show no Defaults";
    ASSERT_TRUE(LowerDialog(dialog, main));
    driver_->Click(reset->CenterX(), reset->CenterY());
    EXPECT_TRUE(Poll([&] { return driver_->LiesAbove(dialog, main) || Shows("msg_root"); }, 30s)) << Log("tavrik.log");
    Screenshot("hold_click_on_defaults_refused");
    EXPECT_FALSE(Shows("msg_root")) << "the click on Defaults acted with the file dialog up";

    // Cancelled, the dialog goes; Import again brings the next one, once
    // everything the window got before has been dealt with: the refused
    // click is not among it.
    driver_->RequestClose(dialog);
    ASSERT_TRUE(WaitForLogMatch("tavrik.log", "file dialog: closed")) << "the dialog did not close";
    const Window again = OpenImportDialog(false);
    EXPECT_NE(again, 0u) << Log("tavrik.log");
    EXPECT_FALSE(Shows("msg_root")) << "the click on Defaults made during the dialog was acted on after it";
    if (again != 0) driver_->RequestClose(again);
}

TEST_F(FileDialogHoldTest, TheTraysExitEndsTheDialogAndTheProgram) {
    Start();
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(OpenImportDialog(true), 0u) << "no file dialog\n" << Log("tavrik.log");
    const std::vector<pid_t> dialogs = DialogPids();
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_TRUE(ProcessRuns(dialogs.front()));

    ASSERT_TRUE(ChooseFromTray("exit")) << Log("tavrik.log");
    // The bound only ends a program that waits for the dialog.
    const int status = tavrik_->Wait(30s);
    const std::string log = Log("tavrik.log");
    EXPECT_EQ(status, 0) << "(-1: still running after Exit, the dialog open)\n" << log;
    EXPECT_FALSE(ProcessRuns(dialogs.front())) << "the dialog's process outlived the program";
    EXPECT_NE(log.find("file dialog: closed"), std::string::npos) << log;
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
        EXPECT_EQ(log.find(report), std::string::npos) << report << "\n" << log;

    // The next start is the only one: it shows its window.
    tavrik_ = StartTavrik("second.log", StandInDialog());
    ASSERT_TRUE(tavrik_->Started());
    EXPECT_NE(WaitForShownWindow(), 0u) << Log("second.log");
}

}  // namespace
}  // namespace tavrik::test
