#pragma once

// The HID layer's hot-plug notice as the device scan waits for it.
//
// While there is none, the scan lists at its quick pace. A notice that could
// not be set up (the user's inotify instances or watches used up, common on
// desktops) or that ended (its folder deleted or moved away) is set up again
// at the scan's start and then once every retry bound of waiting without it, so
// that the scan's quiet comes back once a watch is free. That it cannot be
// set up is said once (WriteDiagnostic), until it could be again.

#include "platform/files/win_types.h"
#include "shell/main/device_scan_pace.h"

class DeviceScanNotice {
public:
    explicit DeviceScanNotice(const DeviceScanPace& pace);

    // The notice to wait on next, null while there is none; asked before
    // every wait, as the HID layer may have gained or lost it.
    win::HANDLE Current();
    // A wait of `ms` without a notice ran its full length.
    void WaitedWithout(win::DWORD ms);

private:
    win::DWORD retryMs_;
    win::DWORD boundMs_;
    // Waited without a notice since the last try to set it up; the time is
    // counted in the waits that ran out, as the backoff counts it.
    win::DWORD withoutMs_;
    bool had_ = false;
    bool failing_ = false;
};
