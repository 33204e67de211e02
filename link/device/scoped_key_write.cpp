/*
 * Sets the mark as construction begins, remembering the page's prior state; End keeps or clears
 * it, Cancel restores it, and destruction after Took ends it.
 */
#include "link/device/scoped_key_write.h"

ScopedKeyWrite::ScopedKeyWrite(KeysBehindMark& mark)
    : mark_(mark), setBefore_(mark.IsSet()), before_(mark.ReadFolder()), markKept_(mark.Set()) {}

ScopedKeyWrite::~ScopedKeyWrite() {
    if (!ended_ && took_) (void)End(*took_);
}

KeysWritten ScopedKeyWrite::End(const KeyWriteResult& device) {
    ended_ = true;
    if (!device.LeavesDeviceBehind()) {
        mark_.Clear();
        return {device, markKept_};
    }
    // markKept is true only when both this Set and the constructor's succeeded.
    const bool kept = mark_.Set();
    return {device, markKept_ && kept};
}

KeysWritten ScopedKeyWrite::Cancel(const KeyWriteResult& device) {
    ended_ = true;
    mark_.PutBack(setBefore_, before_);
    return {device, true};
}
