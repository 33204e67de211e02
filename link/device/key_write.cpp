/*
 * Turns protocol results of a key write into KeyWrite words: PROTOCOL_NOT_LINKED as not linked, a
 * failed or refused status as refused, any other failure as no answer.
 */
#include "link/device/key_write.h"

#include "link/device_packet.h"

namespace {

// The device answered, with a failure status: it refused.
bool IsRefusal(int protocolResult) {
    return protocolResult == PROTOCOL_STATUS_FAILED || protocolResult == PROTOCOL_STATUS_REFUSED;
}

KeyWrite FailedWrite(int protocolResult) {
    if (protocolResult == PROTOCOL_NOT_LINKED) return KeyWrite::kNotLinked;
    return IsRefusal(protocolResult) ? KeyWrite::kRefused : KeyWrite::kNoAnswer;
}

}  // namespace

KeyWriteResult MacroTableWritten(int count) {
    KeyWriteResult result;
    // A positive count is the events beyond the table's room, kept as overflow; zero leaves the
    // result written.
    if (count > 0) {
        result.macros = KeyWrite::kMacrosTooMany;
        result.overflow = count;
    } else if (count < 0) {
        result.macros = FailedWrite(count);
    }
    return result;
}

KeyWrite KeyMapWritten(int protocolResult) {
    return protocolResult == PROTOCOL_OK ? KeyWrite::kWritten : FailedWrite(protocolResult);
}

int MacroTableFailure(int protocolResult) {
    // Any other failure, an unanswered write among them, becomes PROTOCOL_WRITE_FAILED, so the
    // count stays negative.
    if (protocolResult == PROTOCOL_NOT_LINKED || IsRefusal(protocolResult)) return protocolResult;
    return PROTOCOL_WRITE_FAILED;
}
