#include "link/device/scoped_key_write.h"

ScopedKeyWrite::ScopedKeyWrite(KeysBehindMark& mark) : mark_(mark), before_(mark.Now()), markKept_(mark.Set()) {}

KeysWritten ScopedKeyWrite::End(const KeyWriteResult& device) {
    if (!device.LeavesDeviceBehind()) mark_.Clear();
    return {device, markKept_};
}

KeysWritten ScopedKeyWrite::Cancel(const KeyWriteResult& device) {
    mark_.PutBack(before_);
    return {device, true};
}
