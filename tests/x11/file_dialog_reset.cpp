#include "platform/dialogs/file_dialog.h"
#include "tests/support/after_each_test.h"

// After every test of a program that links the file dialogs: the desktop's
// own dialog program, looked up again at the next dialog, and the plain wait
// for it, whatever stand-in a test gave them.

namespace {

const tavrik::test::AfterEachTest kFileDialogs{[] {
    tavrik::dialogs::SetFileDialogProvider(nullptr);
    tavrik::dialogs::SetFileDialogWait(nullptr);
}};

}  // namespace
