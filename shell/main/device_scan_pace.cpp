#include "shell/main/device_scan_pace.h"

#include <algorithm>
#include <cstdint>

DeviceScanBackoff::DeviceScanBackoff(const DeviceScanPace& pace) : pace_(pace), delayMs_(pace.retryMs) {}

void DeviceScanBackoff::Passed(const DeviceScanRetries& left) {
    const bool news = std::ranges::any_of(
        left, [this](const std::wstring& path) { return std::ranges::find(left_, path) == left_.end(); });
    if (news || left.empty()) StartOver();
    left_ = left;
}

void DeviceScanBackoff::StartOver() {
    delayMs_ = pace_.retryMs;
    quickSpentMs_ = 0;
}

// The time spent is counted in the waits that ran out, not read from a clock:
// a pass takes little beside them, and a wait that a notice ended starts
// over anyway.
void DeviceScanBackoff::Waited() {
    if (left_.empty()) return;
    if (quickSpentMs_ < pace_.quickRetryMs) {
        quickSpentMs_ += delayMs_;
        if (quickSpentMs_ < pace_.quickRetryMs) return;
    }
    const std::uint64_t doubled = 2 * static_cast<std::uint64_t>(delayMs_);
    delayMs_ = static_cast<win::DWORD>(std::min<std::uint64_t>(doubled, pace_.retryBoundMs));
}
