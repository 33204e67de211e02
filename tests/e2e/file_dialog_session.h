#pragma once

// Set-up of the end-to-end tests of the program's file dialogs: a test tray
// that docks the program's icon, and a stand-in for the desktop's dialog
// program ("zenity", found first on the program's PATH) that shows a window
// of its own and ends "cancelled" when asked to close or given Escape.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tavrik_session.h"
// X11 last: its macros clash with GoogleTest's names.
#include "tests/x11/tray_manager.h"

namespace tavrik::test {

class FileDialogSession : public TavrikSession {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in dialog's variables for StartTavrik: each start notes its
    // process id and shows its window.
    std::map<std::string, std::string> StandInDialog();
    // The program with a keyboard, its window shown and its icon docked.
    Window Start();
    // Import (the tools folded out first when asked): the dialog's shown
    // window, 0 when none came.
    Window OpenImportDialog(bool foldOutTools);
    // The dialog programs started so far, by process id.
    std::vector<pid_t> DialogPids() const;
    // A click with `button` on the program's tray icon.
    void ClickTrayIcon(unsigned button);
    // An item of the tray icon's menu.
    bool ChooseFromTray(const std::string& item);
    // A window of the program that lists `root` is shown.
    bool Shows(const std::string& root);

    std::unique_ptr<TestTrayManager> tray_;
    std::filesystem::path pids_, window_;
};

}  // namespace tavrik::test
