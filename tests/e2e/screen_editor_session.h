#pragma once

// End-to-end tests of the keyboard's Screen tab: the screen editor, a
// top-level window of its own that floats beside the main window (over
// part of it), and clicks in the main window past it.

#include <string>

#include "tests/e2e/tavrik_session.h"

namespace tavrik::test {

class ScreenEditorSession : public TavrikSession {
protected:
    // The editor's window: the top-level window titled as the editor, or 0.
    Window EditorWindow();
    // Clicks a control of the main window; an editor lying over it is moved
    // aside first. False when the main window did not list the control, or
    // the editor did not move aside.
    bool ClickInMainWindow(const std::string& name);
};

}  // namespace tavrik::test
