/*
 * Implements the recording side of the dispatch tests. FakePage logs profile writes and tab
 * changes into the window's call list. DispatchRecorder logs message boxes and page operations and
 * hands back scripted answers. DispatchTest builds and paints the window, swaps the current device
 * and delivers notifications. Page and window write into one vector, so a test reads a single
 * ordered log of both. SetUp empties that log after the first paint, and TearDown frees the free
 * senders, then the window, then the page, then the base fixture.
 */
#include "tests/shell/dispatch_fixture.h"

#include "platform/os/messages.h"
#include "platform/files/utf8.h"
#include "shell/controls/process_state.h"

namespace dispatchtest {

namespace {

// OperationName picks a row by the enum's numeric value, so these names must stay in the
// declaration order of PageOperation; row 0 is "DpiStageEnable".
constexpr const char* kOperationNames[] = {
    "DpiStageEnable",     "DpiStageSelect",     "DpiSliderReleased", "DpiSliderMoving",
    "DpiEditLeft",        "MousePollingRate",   "PointerPrecision",  "ScrollByPage",
    "PointerSpeed",       "ScrollSpeed",        "DoubleClickSpeed",  "KeyboardPollingRate",
    "RepeatDelay",        "RepeatRate",         "WinLock",           "WFlag",
    "Key6Flag",           "KeyShakeEdit",       "FrameIntervalEdit", "ScreenToolSelected",
    "PixelSizeSelected",  "ScreenModeSelected", "SelectFrame",       "ClearRepeatTestBox",
    "UploadCurrentFrame", "UploadAllFrames",    "AddFrame",          "InvertFrame",
    "InvertAllFrames",    "DeleteFrame",        "ClearFrame",        "ClearAllFrames",
    "SaveFrame",          "SaveAllFrames",      "UndoCanvas",        "DumpUploadImage",
};
// Ties the table's length to DumpUploadImage's value plus one, so a name added or dropped without
// the enum changing stops the build.
static_assert(std::size(kOperationNames) == static_cast<std::size_t>(PageOperation::DumpUploadImage) + 1);

}  // namespace

// The operation's numeric value indexes the table directly, e.g. value 0 gives "DpiStageEnable".
std::string OperationName(PageOperation operation) { return kOperationNames[static_cast<int>(operation)]; }

// Logs at once, e.g. "Write(2,0,1,128x64)", and returns a task that only passes `written` and 1 to
// BlockWritten when run; running it logs nothing, so the log shows the order commands were given,
// not when they ended.
DeviceTask FakePage::ProfileBlockWrite(int profile, int firstByte, int flag, int width, int height,
                                       std::function<void(int)> written) {
    // Recorded as the command is given: the write itself goes beside the window.
    log_->push_back("Write(" + std::to_string(profile) + "," + std::to_string(firstByte) + "," + std::to_string(flag) +
                    "," + std::to_string(width) + "x" + std::to_string(height) + ")");
    return [written = std::move(written)]() -> DeviceApply { return BlockWritten(written, 1); };
}

void FakePage::SelectFunctionTab(int code) { log_->push_back("DeviceTab(" + std::to_string(code) + ")"); }

// Each call logs the text as UTF-8 with both flags and takes the next scripted answer off the
// front of the queue; once the queue is empty every further message answers 0.
int DispatchRecorder::ShowMainMessage(const wchar_t* text, int textIsKey, int buttonMode) {
    calls.push_back("Message(" + win::ToUtf8(text) + "," + std::to_string(textIsKey) + "," +
                    std::to_string(buttonMode) + ")");
    if (messageAnswers.empty()) return 0;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

// Logs the operation and index, then returns the first queued result for that operation and
// removes it, so two results queued for one operation are used in order; with none left the result
// is 0.
int DispatchRecorder::RunPageOperation(CCorvaneUSBDevice*, PageOperation operation, int index) {
    calls.push_back(OperationName(operation) + "(" + std::to_string(index) + ")");
    for (auto it = operationResults.begin(); it != operationResults.end(); ++it) {
        if (it->first != operation) continue;
        const int result = it->second;
        // Erasing invalidates the iterator, which is why the result is read first and the loop
        // returns straight after.
        operationResults.erase(it);
        return result;
    }
    return 0;
}

void DispatchRecorder::SelectKeySetKey(CCorvaneUSBDevice*, int key) { Record("SelectKeySetKey", key); }
void DispatchRecorder::SelectProfileBarTab(CCorvaneUSBDevice*, int tab) { Record("SelectProfileBarTab", tab); }
// Only the sender's name is logged; the rest of the notification is not kept.
void DispatchRecorder::ShowMacroActionMenu(TNotifyUI& msg) {
    calls.push_back("ShowMacroActionMenu(" + win::ToUtf8(msg.pSender->GetName().GetData()) + ")");
}
void DispatchRecorder::ApplyKeySelectionLight(CControlUI* panel) {
    calls.push_back("ApplyKeySelectionLight(" + win::ToUtf8(panel->GetName().GetData()) + ")");
}
void DispatchRecorder::ApplyMouseKeySelectionLight(CControlUI* panel) {
    calls.push_back("ApplyMouseKeySelectionLight(" + win::ToUtf8(panel->GetName().GetData()) + ")");
}

// The screen size is fixed at 1920x1080 before the window is created.
void DispatchTest::SetUp() {
    MainWndTest::SetUp();
    ScreenWidth = 1920;
    ScreenHeight = 1080;
    wnd_ = new DispatchRecorder;
    wnd_->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
    mainwndtest::Pump();
    wnd_->GetPaintManager()->Invalidate();
    wnd_->GetPaintManager()->Paint();
    mainwndtest::Pump();
    // Drops whatever the creation, pumps and paint recorded, so each test's log holds only the
    // calls it causes.
    wnd_->Clear();
}

// Free senders go first, while the window they were sent through still exists. The window is
// destroyed and pumped before it is deleted, so messages the destroy queued are handled while the
// object lives. The page goes only after the window that pointed at it.
void DispatchTest::TearDown() {
    senders_.clear();
    if (wnd_ != nullptr) {
        if (wnd_->GetHWND() != nullptr) win::DestroyWindow(wnd_->GetHWND());
        mainwndtest::Pump();
        delete wnd_;
        wnd_ = nullptr;
    }
    page_.reset();
    MainWndTest::TearDown();
}

// Clears the window's pointer before freeing the page, so the window never holds a freed page;
// type 0 leaves no device, and any other type builds a FakePage logging into the window's call
// list.
void DispatchTest::UseDevice(int type) {
    wnd_->currentDevice = nullptr;
    page_.reset();
    if (type == 0) return;
    page_ = std::make_unique<FakePage>(type, &wnd_->calls);
    wnd_->currentDevice = page_.get();
}

void DispatchTest::Send(const std::wstring& type, const std::wstring& name, bool fromSkin) {
    CControlUI* sender = nullptr;
    if (fromSkin) {
        sender = wnd_->GetPaintManager()->FindControl(name.c_str());
        // ASSERT_NE returns from this function on failure, so a name missing from the skin sends
        // nothing.
        ASSERT_NE(sender, nullptr) << win::ToUtf8(name);
    } else {
        // Kept in senders_ so the sender stays alive for the notification and after it, until
        // TearDown.
        senders_.push_back(std::make_unique<CButtonUI>());
        sender = senders_.back().get();
        sender->SetName(name.c_str());
        // As the skin's caption controls: the base window's own click
        // handling never closes the window for them.
        sender->SetVirtualWnd(L"mainpage");
    }
    SendFrom(sender, type);
}

// Goes through the paint manager's notification path, as a skin control's own event would.
void DispatchTest::SendFrom(CControlUI* sender, const std::wstring& type) {
    wnd_->GetPaintManager()->SendNotify(sender, type.c_str());
}

}  // namespace dispatchtest
