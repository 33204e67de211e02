#include "shell/controls/process_state.h"
#include "tests/support/after_each_test.h"

// After every test of a program that links the controls: the values the
// program shares with its main window as a fresh process has them, whatever
// a test left in them (a tab chosen, the screen editor hidden, a suspend, a
// language, a main window gone).

namespace {

void PutBackProcessState() {
    MainWindowHandle = nullptr;
    ScreenWidth = 0;
    ScreenHeight = 0;
    UiLanguageIndex = 0;
    SystemAwakeFlag = 1;
    isFirst = 0;
    ScreenTabActive = 0;
    ScreenFramesUnsaved = 0;
    ScreenUndoPosition = 0;
}

const tavrik::test::AfterEachTest kProcessState{&PutBackProcessState};

}  // namespace
