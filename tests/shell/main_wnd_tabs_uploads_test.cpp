// Function tabs with their guard for unsaved screen frames, and the results
// of the screen-frame uploads and saves as the user sees them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/resource_manager.h"
#include "shell/controls/process_state.h"
#include "platform/files/utf8.h"
#include "tests/shell/dispatch_fixture.h"

namespace dispatchtest {
namespace {

using Calls = std::vector<std::string>;
constexpr int kKeyboard = CCorvaneUSBDevice::kTypeKeyboard;
constexpr int kHeadset = CCorvaneUSBDevice::kTypeHeadset;

// Snapshot of the four process-wide screen-tab flags, so one EXPECT_EQ compares them all and a
// failure prints them together.
struct Flags {
    int isFirst;
    int screenTab;
    int unsaved;
    int undo;
};

// Reads each flag with load(), so the snapshot is taken after the dispatch has finished writing.
Flags Now() { return {isFirst.load(), ScreenTabActive.load(), ScreenFramesUnsaved.load(), ScreenUndoPosition.load()}; }

// isFirst takes a byte, hence the narrowing cast; the other three flags take the int as is.
void Set(const Flags& f) {
    isFirst = static_cast<std::uint8_t>(f.isFirst);
    ScreenTabActive = f.screenTab;
    ScreenFramesUnsaved = f.unsaved;
    ScreenUndoPosition = f.undo;
}

bool operator==(const Flags& a, const Flags& b) {
    return a.isFirst == b.isFirst && a.screenTab == b.screenTab && a.unsaved == b.unsaved && a.undo == b.undo;
}

// Lets gtest print a Flags value on a failed comparison and as the trace text after a failed case.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "{isFirst " << f.isFirst << ", screen tab " << f.screenTab << ", unsaved " << f.unsaved << ", undo "
               << f.undo << "}";
}

// Expected calls for a switch to the key tab, shared by the tab table and by the no-question case
// of the unsaved-frames test.
const Calls kSwitchTo2 = {"DeviceTab(2)", "SelectProfileBarTab(2)", "CloseScreenEditor()"};

// Each tab name, sent as a selection change, must leave the flags at `after` and record exactly
// `calls`: tabs 1 to 4 set isFirst, the screen tab clears it and opens the editor and its frames
// page, and the seventh-tab case keeps the screen flag set.
TEST_F(DispatchTest, FunctionTabsSetTheirFlagsAndSwitchTheCurrentPage) {
    struct Case {
        const wchar_t* name;
        Flags before;
        Flags after;
        Calls calls;
    } cases[] = {
        {L"deng_Op_tab", {0, 1, 0, 0}, {1, 0, 0, 0}, {"DeviceTab(1)", "SelectProfileBarTab(1)", "CloseScreenEditor()"}},
        {L"key_Op_tab", {0, 1, 0, 0}, {1, 0, 0, 0}, kSwitchTo2},
        {L"macro_Op_tab",
         {0, 1, 0, 0},
         {1, 0, 0, 0},
         {"DeviceTab(3)", "SelectProfileBarTab(3)", "CloseScreenEditor()"}},
        {L"system_Op_tab",
         {0, 1, 0, 0},
         {1, 0, 0, 0},
         {"DeviceTab(4)", "SelectProfileBarTab(4)", "CloseScreenEditor()"}},
        // No guard, isFirst unchanged, even with unsaved frames.
        {L"cursor_Op_tab",
         {0, 1, 1, 3},
         {0, 0, 1, 3},
         {"DeviceTab(5)", "SelectProfileBarTab(5)", "CloseScreenEditor()"}},
        {L"6533_voice_Op_tab",
         {1, 1, 0, 0},
         {1, 0, 0, 0},
         {"DeviceTab(6)", "SelectProfileBarTab(6)", "CloseScreenEditor()"}},
        {L"magic_Op_tab",
         {0, 1, 0, 0},
         {0, 0, 0, 0},
         {"DeviceTab(7)", "SelectProfileBarTab(7)", "CloseScreenEditor()"}},
        {L"Virtual7.1_Op_tab",
         {0, 1, 0, 0},
         {0, 1, 0, 0},
         {"DeviceTab(8)", "SelectProfileBarTab(8)", "CloseScreenEditor()"}},
        {L"screen_Op_tab",
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {"DeviceTab(9)", "SelectProfileBarTab(9)", "ShowScreenEditor()", "ShowScreenFramesPage()"}},
    };
    // The flags and the recorded calls are reset before every case, so each case starts alone and
    // no case depends on the one before it.
    for (const Case& c : cases) {
        UseDevice(kHeadset);
        Set(c.before);
        wnd_->Clear();
        Send(L"selectchanged", c.name);
        EXPECT_EQ(Now(), c.after) << win::ToUtf8(c.name);
        EXPECT_EQ(wnd_->calls, c.calls) << win::ToUtf8(c.name);
    }
}

// With no device type, the page calls (DeviceTab, SelectProfileBarTab) are absent, yet the flags
// still move as for a headset and the editor is still closed.
TEST_F(DispatchTest, FunctionTabWithoutDeviceOnlyKeepsTheFlags) {
    UseDevice(0);
    Set({0, 1, 0, 0});
    Send(L"selectchanged", L"key_Op_tab");
    EXPECT_EQ(Now(), (Flags{1, 0, 0, 0}));
    EXPECT_EQ(wnd_->calls, (Calls{"CloseScreenEditor()"}));
}

// A nonzero unsaved mark or undo position triggers the question; the first two cases show each of
// the two alone is enough.
TEST_F(DispatchTest, LeavingUnsavedScreenFramesAsksFirst) {
    struct Case {
        Flags before;
        int answer;
        Flags after;
        Calls calls;
    } cases[] = {
        // The bar shows the screen tab again before the question, which
        // the click had already left for the new tab.
        // Cancel: the screen tab stays and nothing else runs.
        {{0, 1, 1, 0},
         0,
         {0, 1, 1, 0},
         {"SelectProfileBarTab(9)", "Message(message_text_33,1,1)", "DeviceTab(9)", "SelectProfileBarTab(9)"}},
        {{0, 1, 0, 2},
         0,
         {0, 1, 0, 2},
         {"SelectProfileBarTab(9)", "Message(message_text_33,1,1)", "DeviceTab(9)", "SelectProfileBarTab(9)"}},
        // Confirm: both marks are cleared and the tab switches.
        {{0, 1, 1, 2},
         1,
         {1, 0, 0, 0},
         Calls{"SelectProfileBarTab(9)", "Message(message_text_33,1,1)", "DeviceTab(2)", "SelectProfileBarTab(2)",
               "CloseScreenEditor()"}},
        // Nothing unsaved: no question.
        {{0, 1, 0, 0}, 0, {1, 0, 0, 0}, kSwitchTo2},
    };
    // The keyboard type is used here while the tab table used a headset, so the guard is seen on a
    // second device kind.
    for (const Case& c : cases) {
        UseDevice(kKeyboard);
        Set(c.before);
        wnd_->Clear();
        // The scripted answer is what the recorded Message call returns: 0 cancels, 1 confirms.
        wnd_->messageAnswers = {c.answer};
        Send(L"selectchanged", L"key_Op_tab");
        EXPECT_EQ(Now(), c.after) << c.before;
        EXPECT_EQ(wnd_->calls, c.calls) << c.before;
    }
}

// Each result must map to its message: -1 from an upload or a delete shows that operation's error,
// -1 from an add shows the over-limit text, and a success (1, or 0 for an add) shows nothing.
TEST_F(DispatchTest, UploadResultsAreShownAsTheirMessages) {
    struct Case {
        const wchar_t* button;
        PageOperation operation;
        int result;
        Calls calls;
    } cases[] = {
        {L"uploading_frame_btn",
         PageOperation::UploadCurrentFrame,
         -1,
         {"UploadCurrentFrame(0)", "Message(upload_erro_text,1,1)"}},
        {L"uploading_frame_btn", PageOperation::UploadCurrentFrame, 1, {"UploadCurrentFrame(0)"}},
        {L"uploading_all_frame_btn",
         PageOperation::UploadAllFrames,
         -1,
         {"UploadAllFrames(0)", "Message(upload_erro_text,1,1)"}},
        {L"uploading_all_frame_btn", PageOperation::UploadAllFrames, 1, {"UploadAllFrames(0)"}},
        {L"add_frame_btn", PageOperation::AddFrame, -1, {"AddFrame(0)", "Message(message_erro_over_text,1,1)"}},
        {L"add_frame_btn", PageOperation::AddFrame, 0, {"AddFrame(0)"}},
        {L"delete_frame_btn", PageOperation::DeleteFrame, -1, {"DeleteFrame(0)", "Message(delete_erro_text,1,1)"}},
        {L"delete_frame_btn", PageOperation::DeleteFrame, 1, {"DeleteFrame(0)"}},
    };
    UseDevice(kKeyboard);
    for (const Case& c : cases) {
        wnd_->Clear();
        // Scripts the single result the named operation will return for this click.
        wnd_->operationResults = {{c.operation, c.result}};
        Send(L"click", c.button);
        EXPECT_EQ(wnd_->calls, c.calls) << win::ToUtf8(c.button) << " " << c.result;
    }
}

// A -2 from the all-frames upload shows a text taken from the loaded language file, with flags 0,0
// instead of the 1,1 of the other messages.
TEST_F(DispatchTest, TooManyFramesTellsTheLimitInTheChosenLanguage) {
    UseDevice(kKeyboard);
    struct Case {
        const wchar_t* language;
        std::string text;
    } cases[] = {
        {L"lan_en.xml", "Too many frames: the keyboard takes at most 40."},
        {L"lan_cn.xml", "帧数过多：键盘最多支持 40 帧。"},
    };
    for (const Case& c : cases) {
        // The language must load, or the expected text would be compared against the wrong file.
        ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(c.language));
        wnd_->Clear();
        wnd_->operationResults = {{PageOperation::UploadAllFrames, -2}};
        Send(L"click", L"uploading_all_frame_btn");
        EXPECT_EQ(wnd_->calls, (Calls{"UploadAllFrames(0)", "Message(" + c.text + ",0,0)"}));
    }
    // English is put back so later tests see the default texts.
    CResourceManager::GetInstance()->LoadLanguage(L"lan_en.xml");
}

// A -3 from the all-frames upload asks the wait question; only a confirmation sets the channel's
// long-wait flag and runs the upload a second time with the second scripted result.
TEST_F(DispatchTest, LongUploadAsksAndRetriesOnlyWhenConfirmed) {
    UseDevice(kKeyboard);
    struct Case {
        int answer;
        int retry;
        int waitFlag;
        Calls calls;
    } cases[] = {
        {0, 0, 0, {"UploadAllFrames(0)", "Message(message_wait_text,1,1)"}},
        {1, 1, 1, {"UploadAllFrames(0)", "Message(message_wait_text,1,1)", "UploadAllFrames(0)"}},
        // The retry's failure is reported as the first attempt's would be.
        {1,
         -1,
         1,
         {"UploadAllFrames(0)", "Message(message_wait_text,1,1)", "UploadAllFrames(0)",
          "Message(upload_erro_text,1,1)"}},
        // A second "long upload" answer asks no more.
        {1, -3, 1, {"UploadAllFrames(0)", "Message(message_wait_text,1,1)", "UploadAllFrames(0)"}},
    };
    // The long-wait flag lives on the page's command channel, which persists across the cases.
    CDeviceProtocol& channel = page_->CommandChannel();
    for (const Case& c : cases) {
        // Cleared before each case, because a confirmed case leaves it set and the next case would
        // otherwise start with it on.
        channel.SetLongWait(false);
        wnd_->Clear();
        wnd_->messageAnswers = {c.answer};
        // Two results in order: the first attempt's -3, then the retry's result.
        wnd_->operationResults = {{PageOperation::UploadAllFrames, -3}, {PageOperation::UploadAllFrames, c.retry}};
        Send(L"click", L"uploading_all_frame_btn");
        EXPECT_EQ(channel.IsLongWait(), c.waitFlag == 1) << c.answer << " " << c.retry;
        EXPECT_EQ(wnd_->calls, c.calls) << c.answer << " " << c.retry;
    }
}

// Both save buttons show save_succeed and clear the unsaved mark on 1; on 0 they show
// save_erro_text and keep the mark.
TEST_F(DispatchTest, SavedFramesClearTheUnsavedMarkOnlyWhenWritten) {
    UseDevice(kKeyboard);
    struct Case {
        const wchar_t* button;
        PageOperation operation;
        int result;
        const char* message;
        int unsavedAfter;
    } cases[] = {
        {L"save_frame_btn", PageOperation::SaveFrame, 1, "save_succeed", 0},
        {L"save_frame_btn", PageOperation::SaveFrame, 0, "save_erro_text", 1},
        {L"save_all_frame_btn", PageOperation::SaveAllFrames, 1, "save_succeed", 0},
        {L"save_all_frame_btn", PageOperation::SaveAllFrames, 0, "save_erro_text", 1},
    };
    for (const Case& c : cases) {
        // The mark is set again for every case, since a successful save clears it.
        ScreenFramesUnsaved = 1;
        wnd_->Clear();
        wnd_->operationResults = {{c.operation, c.result}};
        Send(L"click", c.button);
        EXPECT_EQ(wnd_->calls,
                  (Calls{OperationName(c.operation) + "(0)", std::string("Message(") + c.message + ",1,1)"}));
        EXPECT_EQ(ScreenFramesUnsaved.load(), c.unsavedAfter);
    }
    // On a mouse page nothing is saved and nothing shown.
    UseDevice(CCorvaneUSBDevice::kTypeMouse);
    // On a mouse page the save button must record no call and leave the mark at 1.
    wnd_->Clear();
    ScreenFramesUnsaved = 1;
    Send(L"click", L"save_frame_btn");
    EXPECT_TRUE(wnd_->calls.empty());
    EXPECT_EQ(ScreenFramesUnsaved.load(), 1);
}

// Clearing all frames resets the mark from 1 to 0 with no save.
TEST_F(DispatchTest, ClearingAllFramesForgetsTheUnsavedMark) {
    UseDevice(kKeyboard);
    ScreenFramesUnsaved = 1;
    Send(L"click", L"clear_all_frame_btn");
    EXPECT_EQ(ScreenFramesUnsaved.load(), 0);
}

}  // namespace
}  // namespace dispatchtest
