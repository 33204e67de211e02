// End to end under a window manager (openbox): while a file dialog (the
// stand-in for the desktop's zenity) holds the window, the window hidden
// from the tray icon and shown again (from the icon, by another start of
// the program) comes back beneath its dialog, which keeps the keyboard and
// ends on Escape; a click on the window meanwhile does nothing.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/file_dialog_session.h"
#include "tests/e2e/window_manager.h"
// X11 last: its macros clash with GoogleTest's names.
#include <X11/keysym.h>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// How the hidden window is shown again.
enum class ShowPath { kTrayIcon, kSecondStart };

class FileDialogShowTest : public FileDialogSession, public ::testing::WithParamInterface<ShowPath> {
protected:
    void SetUp() override {
        FileDialogSession::SetUp();
        if (HasFatalFailure()) return;
        wm_ = std::make_unique<TestWindowManager>(folder_ / "openbox.log");
        ASSERT_TRUE(wm_->Running()) << "openbox (tools/setup installs it) did not start\n" << Log("openbox.log");
    }
    void TearDown() override {
        FileDialogSession::TearDown();
        wm_.reset();
    }

    // Shows the hidden window again as the user does: a left click on the
    // tray icon, or another start of the program, which hands over to the
    // running one and ends.
    void ShowAgain() {
        if (GetParam() == ShowPath::kTrayIcon) {
            ClickTrayIcon(1);
            return;
        }
        const std::unique_ptr<ChildProcess> second = StartTavrik("second.log", StandInDialog());
        ASSERT_TRUE(second->Started());
        EXPECT_EQ(second->Wait(30s), 0) << "(-1: the second start still runs)\n" << Log("second.log");
    }

    std::unique_ptr<TestWindowManager> wm_;
};

TEST_P(FileDialogShowTest, TheWindowShownAgainComesBackBeneathItsFileDialog) {
    const Window main = Start();
    ASSERT_FALSE(HasFailure());
    const Window dialog = OpenImportDialog(true);
    ASSERT_NE(dialog, 0u) << "no file dialog\n" << Log("tavrik.log");
    ASSERT_TRUE(WaitForLogMatch("tavrik.log", "file dialog: up"));
    ASSERT_TRUE(wm_->Settle(main));
    ASSERT_TRUE(driver_->LiesAbove(dialog, main)) << "the dialog came up beneath the window";
    std::optional<ProbeControl> reset;
    for (const ProbeControl& c : Probe())
        if (c.name == "device_reset_btn" && c.right > c.left) reset = c;
    ASSERT_TRUE(reset) << "the profile tools show no Defaults";

    // A left click on the icon hides the window; it is shown again.
    ClickTrayIcon(1);
    ASSERT_TRUE(Poll([&] { return !driver_->Viewable(main); }, 30s)) << "the click did not hide the window";
    ShowAgain();
    ASSERT_TRUE(Poll([&] { return driver_->Viewable(main); }, 30s)) << "the window was not shown again";
    ASSERT_TRUE(wm_->Settle(main)) << "the program or openbox did not answer";
    if (GetParam() == ShowPath::kTrayIcon) Screenshot("tray_show_during_the_file_dialog");
    EXPECT_TRUE(driver_->LiesAbove(dialog, main)) << "the window came back above its file dialog";
    EXPECT_EQ(wm_->Focused(), dialog) << "the file dialog lost the keyboard to the held window";

    // The window manager keeps the dialog above the window from then on: a
    // raise of the window (a taskbar's) brings it along.
    XRaiseWindow(driver_->display(), main);
    XFlush(driver_->display());
    ASSERT_TRUE(wm_->Settle(main));
    EXPECT_TRUE(driver_->LiesAbove(dialog, main)) << "a raise of the window put it above its file dialog";

    // A click on Defaults meanwhile is refused.
    driver_->Click(reset->CenterX(), reset->CenterY());
    ASSERT_TRUE(wm_->Settle(main));
    EXPECT_FALSE(Shows("msg_root")) << "the click on Defaults acted with the file dialog up";

    // Escape ends the dialog, as the dialog program does, and the click made
    // during the dialog stays refused.
    driver_->Key(XK_Escape);
    EXPECT_TRUE(WaitForLogMatch("tavrik.log", "file dialog: closed")) << "the dialog did not take Escape";
    ASSERT_TRUE(wm_->Settle(main));
    EXPECT_FALSE(Shows("msg_root")) << "the click on Defaults made during the dialog was acted on after it";
}

INSTANTIATE_TEST_SUITE_P(ShowPaths, FileDialogShowTest, ::testing::Values(ShowPath::kTrayIcon, ShowPath::kSecondStart),
                         [](const ::testing::TestParamInfo<ShowPath>& info) {
                             return info.param == ShowPath::kTrayIcon ? std::string("TrayIcon")
                                                                      : std::string("SecondStart");
                         });

}  // namespace
}  // namespace tavrik::test
