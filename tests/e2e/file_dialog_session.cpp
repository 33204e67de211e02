#include "tests/e2e/file_dialog_session.h"

#include <chrono>
#include <fstream>

namespace tavrik::test {

using namespace std::chrono_literals;

void FileDialogSession::SetUp() {
    TavrikSession::SetUp();
    // tray_ stays null when the base set-up failed.
    if (HasFatalFailure()) return;
    tray_ = std::make_unique<TestTrayManager>();
    ASSERT_TRUE(tray_->ok());
}

void FileDialogSession::TearDown() {
    TavrikSession::TearDown();
    // The tray manager is released only after the base tear-down has run.
    tray_.reset();
}

std::map<std::string, std::string> FileDialogSession::StandInDialog() {
    pids_ = folder_ / "dialog-pids.txt";
    window_ = folder_ / "dialog-window.txt";
    auto environment =
        ZenityOnPath("echo $$ >> '" + pids_.string() + "'\nexec '" + TAVRIK_FAKE_DIALOG_WINDOW + "' \"$@\"\n");
    environment["FAKE_DIALOG_ARGS"] = (folder_ / "dialog-args.txt").string();
    environment["FAKE_DIALOG_WINDOW"] = window_.string();
    return environment;
}

Window FileDialogSession::Start() {
    StartEmulator({"keyboard"});
    tavrik_ = StartTavrik("tavrik.log", StandInDialog());
    EXPECT_TRUE(tavrik_->Started());
    const Window main = WaitForShownWindow();
    EXPECT_NE(main, 0u) << Log("tavrik.log");
    EXPECT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
    // Pump runs each poll round so the tray handles the icon's docking while the test waits.
    EXPECT_TRUE(Poll([&] { return tray_->Docked().size() == 1; }, 10s, [&] { tray_->Pump(); }))
        << "the icon did not dock\n"
        << Log("tavrik.log");
    // Docking is not enough: the icon's window must also be viewable.
    EXPECT_TRUE(Poll([&] { return driver_->Viewable(tray_->Docked().front()); }, 10s, [&] { tray_->Pump(); }));
    return main;
}

Window FileDialogSession::OpenImportDialog(bool foldOutTools) {
    // Removing the file first keeps a previous dialog's id from being read as the new one.
    std::filesystem::remove(window_);
    if (foldOutTools && !Click("profile_fun_spread_btn")) return 0;
    if (!Click("device_import_btn")) return 0;
    Window dialog = 0;
    // Waits up to 30 s for the file to hold a number that names a viewable window.
    Poll([&] { return static_cast<bool>(std::ifstream(window_) >> dialog) && driver_->Viewable(dialog); }, 30s);
    return dialog;
}

std::vector<pid_t> FileDialogSession::DialogPids() const {
    std::vector<pid_t> pids;
    std::ifstream in(pids_);
    // No file gives an empty list.
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
}

void FileDialogSession::ClickTrayIcon(unsigned button) {
    int x = 0, y = 0;
    ASSERT_TRUE(tray_->IconCentre(0, x, y)) << "the icon is not docked";
    driver_->Click(x, y, button);
}

bool FileDialogSession::ChooseFromTray(const std::string& item) {
    // Button 3 opens the icon's menu, and then the item is clicked by name.
    ClickTrayIcon(3);
    return Click(item);
}

bool FileDialogSession::Shows(const std::string& root) { return !FindProbeListing(*driver_, root).empty(); }

}  // namespace tavrik::test
