/*
 * Tracks the HID layer's hot-plug notice for the scan loop. Current is asked before each wait, and
 * WaitedWithout after each wait that ran out with no notice. The time counted this way lets
 * Current try a restart at most once per retry bound. had_ and failing_ keep the trace and the
 * diagnostic to one line per change.
 */
#include "shell/main/device_scan_notice.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "link/debug_log.h"
#include "link/device/device_trace.h"
#include "platform/hid/hid_api.h"

// The first look tries at once: the HID layer's own start may have failed.
DeviceScanNotice::DeviceScanNotice(const DeviceScanPace& pace)
    : retryMs_(pace.retryMs), boundMs_(pace.retryBoundMs), withoutMs_(pace.retryBoundMs) {}

win::HANDLE DeviceScanNotice::Current() {
    win::HANDLE notice = win::GetHidChangeNotice();
    if (notice != nullptr) {
        had_ = true;
        withoutMs_ = 0;
        return notice;
    }
    if (had_) DeviceTrace(L"scan: the hot-plug notice ended; listing every %u ms until it is back", retryMs_);
    had_ = false;
    // With a 5000 ms bound and 40 ms waits, a restart is tried only after 125 waits that ran out.
    // The constructor starts the count at the bound, so the first call tries at once.
    if (withoutMs_ < boundMs_) return nullptr;
    withoutMs_ = 0;
    if (!win::RestartHidChangeNotice()) {
        DeviceTrace(L"scan: the hot-plug notice cannot be set up; trying again in %u ms", boundMs_);
        if (!failing_)
            WriteDiagnostic(
                "device scan: the watch of the device files cannot be set up (no such folder, or the user's "
                "inotify instances or watches are used up); the devices are listed every " +
                std::to_string(retryMs_) + " ms until it can, tried every " + std::to_string(boundMs_) + " ms");
        failing_ = true;
        return nullptr;
    }
    if (failing_) WriteDiagnostic("device scan: the watch of the device files is set up again");
    failing_ = false;
    notice = win::GetHidChangeNotice();
    // Null here: the HID layer's notice comes by itself (the emulator's connection).
    had_ = notice != nullptr;
    if (had_) DeviceTrace(L"scan: the hot-plug notice is set up again");
    return notice;
}

void DeviceScanNotice::WaitedWithout(win::DWORD ms) {
    const std::uint64_t sum = static_cast<std::uint64_t>(withoutMs_) + ms;
    // Capped at the bound, so the sum never wraps and the next call tries once the bound is
    // reached.
    withoutMs_ = static_cast<win::DWORD>(std::min<std::uint64_t>(sum, boundMs_));
}
