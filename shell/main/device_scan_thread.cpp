#include "shell/main/device_scan_thread.h"

#include "link/registered_messages.h"
#include "platform/os/event.h"
#include "platform/os/message_queue.h"
#include "platform/os/thread.h"
#include "shell/main/device_scan_notice.h"
#include "shell/main/main_wnd.h"
#include "shell/controls/process_state.h"

static_assert(DeviceScanPace{}.retryMs == CMainWnd::kScanPaceMs);

// The stop event is waited on for 1 ms before the first pass; between passes
// it is waited on together with the hot-plug notice: one wait, so a pass
// costs one wake-up, and a stop ends the thread without another pass. The
// event is not reset here: a stop set before the thread got to run must
// still end it.
void RunDeviceScan(CMainWnd& window, win::HANDLE stopEvent, const DeviceScanPace& pace, const DeviceScanWait& wait) {
    constexpr win::DWORD kStopLookMs = 1;
    bool firstPass = true;
    DeviceScanBackoff backoff(pace);
    DeviceScanNotice notices(pace);
    DeviceScanRetries left;
    for (;;) {
        const win::HANDLE notice = notices.Current();
        win::DWORD waitMs = kStopLookMs;
        // Only a wait as long as the backoff's delay moves the backoff on.
        bool backingOff = false;
        if (!firstPass) {
            if (notice == nullptr) {
                waitMs = pace.retryMs + kStopLookMs;
            } else if (backoff.Retrying()) {
                const win::DWORD delay = backoff.DelayMs();
                waitMs = delay < pace.noticeBoundMs ? delay + kStopLookMs : pace.noticeBoundMs;
                backingOff = true;
            } else {
                waitMs = pace.noticeBoundMs;
            }
        }
        const win::HANDLE objects[2] = {stopEvent, notice};
        const win::DWORD result = wait(notice ? 2 : 1, objects, waitMs);
        if (result == win::WAIT_OBJECT_0) break;
        // A notice that went away under the wait fails it; the stop event
        // alone says whether to go on.
        if (result == win::WAIT_FAILED && win::WaitForSingleObject(stopEvent, 0) != win::WAIT_TIMEOUT) break;
        if (result == win::WAIT_OBJECT_0 + 1) backoff.StartOver();
        if (result == win::WAIT_TIMEOUT && backingOff) backoff.Waited();
        if (result == win::WAIT_TIMEOUT && notice == nullptr) notices.WaitedWithout(waitMs);
        DeviceScanPass(window, left);
        backoff.Passed(left);
        if (firstPass) {
            firstPass = false;
            win::PostMessageW(MainWindowHandle, WM_ACTIVATE_INSTANCE, 0, 0);
        }
    }
}

void RunDeviceScan(CMainWnd& window, win::HANDLE stopEvent, const DeviceScanPace& pace) {
    RunDeviceScan(window, stopEvent, pace, [](win::DWORD count, const win::HANDLE* objects, win::DWORD milliseconds) {
        return win::WaitForMultipleObjects(count, objects, FALSE, milliseconds);
    });
}

win::DWORD DeviceScanThreadProc(void* parameter) {
    auto* param = static_cast<win::WorkerParam*>(parameter);
    if (param == nullptr || param->owner == nullptr) return 0;
    win::SetCurrentThreadName("device scan");
    RunDeviceScan(*static_cast<CMainWnd*>(param->owner), param->stopEvent, DeviceScanPace{});
    return 0;
}
