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
    kFailed,         // refused, gone, or never answered
};

struct KeyWriteResult {
    // The macro table's write.
    KeyWrite macros = KeyWrite::kWritten;
    // Events the macros hold beyond the device's room (kMacrosTooMany).
    int overflow = 0;
    // The key map's write; none when it was not tried: a key map written
    // over a table the device did not take would name other macros.
    std::optional<KeyWrite> keyMap;

    // What the user is told: the first write that went wrong.
    KeyWrite Outcome() const { return macros != KeyWrite::kWritten ? macros : keyMap.value_or(KeyWrite::kFailed); }
    // Whether the device still lacks the keys and takes them once it answers
    // again. Macros that can never fit leave nothing to write again: their
    // keys go to the device all the same.
    bool LeavesDeviceBehind() const {
        const bool tableDone = macros == KeyWrite::kWritten || macros == KeyWrite::kMacrosTooMany;
        return !(tableDone && keyMap == KeyWrite::kWritten);
    }
};

// A macro-table write's count (0 taken, events too many, PROTOCOL_NOT_LINKED,
// any other negative failed) in these words, with the overflow kept.
KeyWriteResult MacroTableWritten(int count);
// A key-map write's protocol result in these words.
KeyWrite KeyMapWritten(int protocolResult);
