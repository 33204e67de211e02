#pragma once

// The device scan thread: worker slot 0 of the main window. It looks for
// devices that came and went (DeviceScanPass) once at its start and then
// whenever the HID layer's hot-plug notice says that something may have
// changed; after its first pass it posts WM_ACTIVATE_INSTANCE, which shows
// the main window. A pass that left an interface to try again brings the
// next pass after the scan's pace (40 ms at first, then backing off: see
// device_scan_pace.h), and so does a HID layer without notices (always 40 ms;
// its notice is set up again at every bound: see device_scan_notice.h).

#include <functional>

#include "platform/files/win_types.h"
#include "shell/main/device_scan_pace.h"

class CMainWnd;

// The thread's start routine; parameter: the slot's win::WorkerParam. Returns 0.
win::DWORD DeviceScanThreadProc(void* parameter);

// How the scan waits between passes: as win::WaitForMultipleObjects with
// waitAll FALSE (objects: the stop event, then the notice when there is one).
using DeviceScanWait = std::function<win::DWORD(win::DWORD count, const win::HANDLE* objects, win::DWORD milliseconds)>;

// The scan's loop on the calling thread until `stopEvent` is set (or cannot
// be waited on). A set stop event ends it before any further pass. Tests give
// `wait` to see and script the waits without the time passing.
void RunDeviceScan(CMainWnd& window, win::HANDLE stopEvent, const DeviceScanPace& pace);
void RunDeviceScan(CMainWnd& window, win::HANDLE stopEvent, const DeviceScanPace& pace, const DeviceScanWait& wait);

// One pass of presence check, enumeration and claim (runs on the scan
// thread). `left` gets what it left to try again soon: a supported interface
// that could not be opened, a slot whose binding failed (by their paths), a
// listing that failed (an empty path).
void DeviceScanPass(CMainWnd& window, DeviceScanRetries& left);
