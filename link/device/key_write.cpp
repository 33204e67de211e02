#include "link/device/key_write.h"

#include "link/device_packet.h"

KeyWriteResult MacroTableWritten(int count) {
    KeyWriteResult result;
    if (count > 0) {
        result.macros = KeyWrite::kMacrosTooMany;
        result.overflow = count;
    } else if (count == PROTOCOL_NOT_LINKED) {
        result.macros = KeyWrite::kNotLinked;
    } else if (count < 0) {
        result.macros = KeyWrite::kFailed;
    }
    return result;
}

KeyWrite KeyMapWritten(int protocolResult) {
    if (protocolResult == PROTOCOL_OK) return KeyWrite::kWritten;
    return protocolResult == PROTOCOL_NOT_LINKED ? KeyWrite::kNotLinked : KeyWrite::kFailed;
}
