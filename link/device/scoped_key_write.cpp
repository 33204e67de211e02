#include "link/device/scoped_key_write.h"

ScopedKeyWrite::ScopedKeyWrite(KeysBehindMark& mark)
    : mark_(mark), setBefore_(mark.IsSet()), before_(mark.ReadFolder()), markKept_(mark.Set()) {}

KeysWritten ScopedKeyWrite::End(const KeyWriteResult& device) {
    if (!device.LeavesDeviceBehind()) {
        mark_.Clear();
        return {device, markKept_};
    }
    const bool kept = mark_.Set();
    return {device, markKept_ && kept};
}

KeysWritten ScopedKeyWrite::Cancel(const KeyWriteResult& device) {
    mark_.PutBack(setBefore_, before_);
    return {device, true};
}
