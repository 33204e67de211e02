// End to end, with and without a window manager (openbox): on the keyboard's
// Screen tab a stroke in the screen editor (which takes the keyboard with
// it), then a click on the Lighting tab. The question about the unsaved
// frames takes the keyboard: Escape keeps the Screen tab, Return leaves it
// for Lighting. The tab bar shows the Screen tab while the question is up.
// In some turns the focus is pulled to the editor just after the question
// came (set on it from outside without a window manager; asked for it from
// openbox with _NET_ACTIVE_WINDOW, as a late answer to an earlier request
// would): the question keeps the keys all the same. When the question is
// gone, the focus is back on the main window, where the user clicked.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tests/e2e/screen_editor_session.h"
#include "tests/e2e/window_manager.h"
// X11 last: its macros clash with GoogleTest's names.
#include <X11/keysym.h>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kQuestionRoot = "msg_root";
constexpr const char* kScreenTab = "screen_Op_tab";
constexpr const char* kLightingTab = "deng_Op_tab";
constexpr int kCanvasWidth = 480;
// The program's trace lines of a stroke in the editor: its start, which
// leaves the frames unsaved, and its end.
constexpr const char* kStrokeBegan = "screen: a stroke began";
constexpr const char* kCanvasChanged = "screen: the canvas changed";

struct Turn {
    unsigned long key;
    bool late;  // the focus is pulled to the editor once the question is up
};

// Escape twice (once with the focus pulled away), then Return twice: the
// first Return leaves the Screen tab, so the last turn comes back to it.
constexpr Turn kTurns[] = {{XK_Escape, false}, {XK_Escape, true}, {XK_Return, true}, {XK_Return, false}};

class ScreenQuestionFocusTest : public ScreenEditorSession, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ScreenEditorSession::SetUp();
        if (HasFatalFailure() || !GetParam()) return;
        wm_ = std::make_unique<TestWindowManager>(folder_ / "openbox.log");
        ASSERT_TRUE(wm_->Running()) << "openbox (tools/setup installs it) did not start\n" << Log("openbox.log");
    }
    void TearDown() override {
        ScreenEditorSession::TearDown();
        wm_.reset();
    }

    Window Focused() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(driver_->display(), &focus, &revert);
        return focus;
    }
    bool QuestionShown() { return !FindProbeListing(*driver_, kQuestionRoot).empty(); }
    bool QuestionFocused() {
        for (const ProbeControl& c : ReadUiProbe(*driver_, Focused()))
            if (c.name == kQuestionRoot) return true;
        return false;
    }
    // The function tab the main window's tab bar shows as chosen ("" for none).
    std::string ChosenTab() {
        std::string chosen;
        for (const ProbeControl& c : Probe())
            for (const char* tab : {kScreenTab, kLightingTab, "key_Op_tab", "macro_Op_tab", "system_Op_tab"})
                if (c.name == std::string(tab) + "#chosen") chosen += tab;
        return chosen;
    }
    // Openbox and the program have dealt with all that came before.
    void Settle() {
        if (!wm_) return;
        ASSERT_TRUE(wm_->Settle(FindMainWindow())) << "the program or openbox did not answer";
    }

    // Asks for the focus for the editor, from outside the program: set at
    // once without a window manager, through openbox with one.
    void PullFocusToEditor(Window editor) {
        Display* d = driver_->display();
        if (!wm_) {
            XSetInputFocus(d, editor, RevertToParent, CurrentTime);
            XSync(d, False);
            return;
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = editor;
        e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // from a pager: openbox obeys it
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(d, False);
    }

    // On the Screen tab, a stroke across the editor's canvas, once the
    // program has taken it: the question asks about the frames it leaves
    // unsaved. The editor has the keyboard afterwards.
    void DrawOnTheScreenTab() {
        if (ChosenTab() != kScreenTab) {
            ASSERT_TRUE(ClickInMainWindow(kScreenTab)) << Log("tavrik.log");
        }
        const std::optional<ProbeControl> canvas =
            WaitForControl("screen_canvas", [](const ProbeControl& c) { return c.right - c.left == kCanvasWidth; });
        ASSERT_TRUE(canvas) << Log("tavrik.log");
        const Window editor = EditorWindow();
        ASSERT_NE(editor, 0u);
        const size_t began = LogCount("tavrik.log", kStrokeBegan), ended = LogCount("tavrik.log", kCanvasChanged);
        const int y = canvas->top + 40;
        driver_->MoveTo(canvas->left + 20, y);
        driver_->Press(1);
        for (int x = canvas->left + 20; x <= canvas->left + 120; x += 4) driver_->MoveTo(x, y);
        driver_->Release(1);
        ASSERT_TRUE(Poll(
            [&] {
                return LogCount("tavrik.log", kStrokeBegan) > began && LogCount("tavrik.log", kCanvasChanged) > ended;
            },
            30s))
            << "the editor did not take the stroke\n"
            << Log("tavrik.log");
        ASSERT_TRUE(Poll([&] { return Focused() == editor; }, 30s)) << "the editor did not take the keyboard";
    }

    std::unique_ptr<TestWindowManager> wm_;
};

TEST_P(ScreenQuestionFocusTest, QuestionTakesTheKeys) {
    StartEmulator({"keyboard"});
    StartOnTheKeyboardPage();
    if (HasFatalFailure()) return;
    const Window main = FindMainWindow();
    ASSERT_NE(main, 0u);

    for (const Turn& turn : kTurns) {
        SCOPED_TRACE(std::string(turn.key == XK_Escape ? "Escape" : "Return") +
                     (turn.late ? ", the focus pulled to the editor" : ""));
        DrawOnTheScreenTab();
        if (HasFatalFailure()) return;
        const Window editor = EditorWindow();

        ASSERT_TRUE(ClickInMainWindow(kLightingTab)) << Log("tavrik.log");
        ASSERT_TRUE(Poll([&] { return QuestionShown(); }, 30s)) << "no question\n" << Log("tavrik.log");
        EXPECT_TRUE(Poll([&] { return ChosenTab() == kScreenTab; }, 30s))
            << "the tab bar shows " << ChosenTab() << " behind the question";
        if (!turn.late) {
            EXPECT_TRUE(Poll([&] { return QuestionFocused(); }, 30s)) << "the question did not take the keyboard";
            if (!wm_ && turn.key == XK_Escape) Screenshot("question-over-screen-editor-focused");
        } else {
            PullFocusToEditor(editor);
            // Under openbox: once openbox has given the editor the focus and
            // the program has answered, the question has it again. Without
            // a window manager the key comes at once, while the editor may
            // still have the focus: it is the question's key all the same.
            if (wm_) {
                Settle();
                if (HasFatalFailure()) return;
                EXPECT_TRUE(Poll([&] { return QuestionFocused(); }, 30s)) << "the question did not keep the keyboard";
            }
        }
        EXPECT_EQ(ChosenTab(), kScreenTab) << "the tab bar left the Screen tab before the question was answered";
        driver_->Key(turn.key);
        ASSERT_TRUE(Poll([&] { return !QuestionShown(); }, 30s)) << "the key did not answer the question";

        const std::string tab = turn.key == XK_Escape ? kScreenTab : kLightingTab;
        EXPECT_TRUE(Poll([&] { return ChosenTab() == tab; }, 30s)) << "the tab bar shows " << ChosenTab();
        if (turn.key == XK_Escape) {
            EXPECT_TRUE(driver_->Viewable(editor)) << "Escape closed the editor";
        } else {
            EXPECT_TRUE(Poll([&] { return EditorWindow() == 0; }, 30s)) << "the editor stayed after Return";
        }
        Settle();
        if (HasFatalFailure()) return;
        // The click on the tab was in the main window, where the user worked
        // as the question opened (whether or not openbox gave it the focus
        // then): the focus comes back there, also where openbox gave the
        // editor the focus while the question was up.
        EXPECT_TRUE(Poll([&] { return Focused() == main; }, 30s))
            << "the focus did not come back to the main window, which had it as the question opened: it is on "
            << Focused() << " (main " << main << ", editor " << EditorWindow() << ")" << Log("tavrik.log");
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenQuestion, ScreenQuestionFocusTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox") : std::string("NoWindowManager");
                         });

}  // namespace
}  // namespace tavrik::test
