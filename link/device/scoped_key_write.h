#pragma once
// ScopedKeyWrite: the folder's mark around one write of keys to the device.
// The mark is set as the write begins, before anything is sent; once the
// write is over and the profile file holds what was written, End clears it
// after a whole write and keeps it after any other; Cancel, for a write that
// sent nothing, puts back only what this write changed: the mark as the page
// had it, and the record of keys given when this write made it (the folder's
// record is read as the write begins, so that a record another page of the
// folder wrote stays). Every write ends in one of the two, whose result
// says what the user is to be told. A write whose device part is over
// (Took) but that is left without either, as when its page stops before the
// result is shown, ends as End would: the folder knows what the device took
// whatever becomes of the window. Any other write left so (an exception
// under way, a write never sent) keeps the mark set, as the device may hold
// anything then.

#include <optional>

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

class [[nodiscard]] ScopedKeyWrite {
public:
    explicit ScopedKeyWrite(KeysBehindMark& mark);
    ~ScopedKeyWrite();
    ScopedKeyWrite(const ScopedKeyWrite&) = delete;
    ScopedKeyWrite& operator=(const ScopedKeyWrite&) = delete;

    // The write reached the device and the profile file holds what it wrote.
    // A device left behind has the mark in the file again, should another
    // page of the folder have cleared it while this write ran.
    [[nodiscard]] KeysWritten End(const KeyWriteResult& device);
    // Nothing of the write reached the device.
    [[nodiscard]] KeysWritten Cancel(const KeyWriteResult& device);
    // The device part is over (the thread that wrote it says so before it
    // hands the result on): what the write ends in should nobody end it.
    void Took(const KeyWriteResult& device) { took_ = device; }

private:
    KeysBehindMark& mark_;
    const bool setBefore_;
    const KeysBehindMark::FolderRecord before_;
    const bool markKept_;
    std::optional<KeyWriteResult> took_;
    bool ended_ = false;
};
