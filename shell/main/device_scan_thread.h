#pragma once

// The device scan thread: worker slot 0 of the main window. It looks for
// devices that came and went (DeviceScanPass) once at its start and then
// whenever the HID layer's hot-plug notice says that something may have
// changed; after its first pass it posts WM_ACTIVATE_INSTANCE, which shows
// the main window. A pass that left an interface to try again, or a HID
// layer without notices, brings the next pass after the scan's pace (40 ms)
// instead.

#include "platform/files/win_types.h"

class CMainWnd;

// How long the scan waits between passes.
struct DeviceScanPace {
    // After a pass that left something to try again, or without notices.
    win::DWORD retryMs = 40;
    // The longest wait for a notice: a pass then runs anyway, in case a
    // notice was lost. INFINITE: passes only on notices.
    win::DWORD noticeBoundMs = 5000;
};

// The thread's start routine; parameter: the slot's win::WorkerParam. Returns 0.
win::DWORD DeviceScanThreadProc(void* parameter);

// The scan's loop on the calling thread until `stopEvent` is set (or cannot
// be waited on). A set stop event ends it before any further pass.
void RunDeviceScan(CMainWnd& window, win::HANDLE stopEvent, const DeviceScanPace& pace);

// One pass of presence check, enumeration and claim (runs on the scan
// thread). True when it left something to try again soon: a supported
// interface that could not be opened, a slot whose binding failed, a
// listing that failed.
bool DeviceScanPass(CMainWnd& window);
