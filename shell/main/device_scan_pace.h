#pragma once

// How long the device scan waits between passes: its values, and the backoff
// that picks the wait after a pass that left something to try again.
//
// Something left to try again (an interface that could not be opened, a
// binding that failed, a listing that failed) is tried at the quick pace for
// its first moments: a node that just appeared gets its permissions from the
// system's device rules within about a second. After that each wait is twice
// the last, up to the retry bound, so that a node that can never be opened
// (no rule gives the user access, or another program holds it) does not keep
// the program waking 25 times a second. A hot-plug notice (a node's
// permissions changing is one) or something new left to try again starts
// over at the quick pace.

#include <string>
#include <vector>

#include "platform/files/win_types.h"

struct DeviceScanPace {
    // After a pass that left something to try again, for its first
    // `quickRetryMs`; always when the HID layer gives no notices.
    win::DWORD retryMs = 40;
    // The longest wait for a notice with nothing left to try again: a pass
    // then runs anyway, in case a notice was lost. Notices that work are
    // seldom lost, and each such pass wakes the program. INFINITE: passes
    // only on notices.
    win::DWORD noticeBoundMs = 60000;
    // How long something new left to try again is tried every `retryMs`.
    win::DWORD quickRetryMs = 1000;
    // The longest wait between tries of something left to try again (nothing
    // tells of another program letting go of an interface), and between
    // tries to set up a notice that could not be.
    win::DWORD retryBoundMs = 5000;
};

// What a pass left to try again: the interfaces' paths, an empty path for a
// listing that failed.
using DeviceScanRetries = std::vector<std::wstring>;

class DeviceScanBackoff {
public:
    explicit DeviceScanBackoff(const DeviceScanPace& pace);

    // A pass left `left` to try again: anything not left by the pass before
    // starts over at the quick pace; nothing left ends the backoff.
    void Passed(const DeviceScanRetries& left);
    // A notice came: what is left is tried at the quick pace again.
    void StartOver();
    // The wait of DelayMs() ran its full length.
    void Waited();

    bool Retrying() const { return !left_.empty(); }
    // The wait before the next try while Retrying().
    win::DWORD DelayMs() const { return delayMs_; }

private:
    DeviceScanPace pace_;
    DeviceScanRetries left_;
    win::DWORD delayMs_;
    win::DWORD quickSpentMs_ = 0;
};
