#pragma once
// What a write of a key list to its device came to. A key list reaches a
// device in two writes: the table of the macros its keys play, then the key
// map that names them by their place in that table. Every path that writes
// keys (a profile switch, a reset, the defaults, a macro delete, a save to the
// device, a connect, a device back in reach) reports in these words.

#include <optional>

enum class KeyWrite {
    kWritten,        // the device took it
    kMacrosTooMany,  // the macros' events do not fit the device's table
    kNotLinked,      // the receiver has lost its device
    kRefused,        // the device answered with a failure
    kNoAnswer,       // the device did not answer: gone, or not there yet
};

struct KeyWriteResult {
    // The macro table's write.
    KeyWrite macros = KeyWrite::kWritten;
    // Events the macros hold beyond the device's room (kMacrosTooMany).
    int overflow = 0;
    // The key map's write; none when it was not tried: a key map written
    // over a table the device did not take would name other macros.
    std::optional<KeyWrite> keyMap;

    // The first write that went wrong.
    KeyWrite Outcome() const { return macros != KeyWrite::kWritten ? macros : keyMap.value_or(KeyWrite::kNoAnswer); }
    // Whether the device answered a part of the write with a failure, which
    // the macros' lack of room does not hide: it refuses the key map all the
    // same.
    bool Refused() const { return macros == KeyWrite::kRefused || keyMap == KeyWrite::kRefused; }
    // Whether the macro table counts as taken: written, or holding macros
    // that can never fit (their keys go to the device all the same, and
    // there is nothing to write again).
    bool TableTaken() const { return macros == KeyWrite::kWritten || macros == KeyWrite::kMacrosTooMany; }
    // Whether the device still lacks the keys and takes them once it answers
    // again.
    bool LeavesDeviceBehind() const { return !(TableTaken() && keyMap == KeyWrite::kWritten); }
    // Whether a part of the write went unanswered: the device gone, asleep,
    // or not answering that command.
    bool Unanswered() const { return macros == KeyWrite::kNoAnswer || keyMap == KeyWrite::kNoAnswer; }
    // Whether nothing was sent that could change the device: the receiver
    // had lost it, or the macros did not fit and the write stopped there.
    bool StoppedBeforeTheDevice() const {
        return !keyMap && (macros == KeyWrite::kNotLinked || macros == KeyWrite::kMacrosTooMany);
    }
};

// A macro-table write's count (0 taken, events too many, or a failed
// protocol result: PROTOCOL_NOT_LINKED, a failure status, any other negative
// for no answer) in these words, with the overflow kept.
KeyWriteResult MacroTableWritten(int count);
// A key-map write's protocol result in these words.
KeyWrite KeyMapWritten(int protocolResult);
// A failed protocol result of a macro-table write as its count reports it:
// negative whatever the protocol said (PROTOCOL_NOT_SENT is 0, the count of
// a table taken), so that a refusal stays one.
int MacroTableFailure(int protocolResult);
