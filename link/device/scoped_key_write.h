#pragma once
// ScopedKeyWrite: the folder's mark around one write of keys to the device.
// The mark is set as the write begins, before anything is sent; once the
// write is over and the profile file holds what was written, a whole write
// clears it and any other keeps it; a write that sent nothing puts it back as
// it was. A write left without either end keeps the mark set: the device may
// hold anything then.

#include "link/device/key_write.h"
#include "link/device/keys_behind_mark.h"

// What a write of keys came to: the device's part, and whether the folder
// kept the mark in its file while it ran.
struct KeysWritten {
    KeyWriteResult device;
    bool markKept = true;

    // Whether the device is left without the keys and nothing outside this
    // run says so.
    bool MarkLost() const { return !markKept && device.LeavesDeviceBehind(); }
};

class ScopedKeyWrite {
public:
    explicit ScopedKeyWrite(KeysBehindMark& mark);
    ScopedKeyWrite(const ScopedKeyWrite&) = delete;
    ScopedKeyWrite& operator=(const ScopedKeyWrite&) = delete;

    // The write reached the device and the profile file holds what it wrote.
    KeysWritten End(const KeyWriteResult& device);
    // Nothing of the write reached the device.
    KeysWritten Cancel(const KeyWriteResult& device);

private:
    KeysBehindMark& mark_;
    const KeysBehindMark::State before_;
    const bool markKept_;
};
