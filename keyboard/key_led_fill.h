#pragma once
// The keys a lighting mode's tables do not reach. The whole-keyboard modes
// walk the key matrix, its rings or its key sequence, which leave out the
// keys beside the main block (M1..M5, PrtSc, ScrLk, Pause, GM, Ins, Home,
// PgUp, End, PgDn, the right Win, App) and the light strip. In such a mode
// each of those LEDs follows the mode as the keys around it do: it takes the
// value of the nearest key the tables reach, by the places of the keys on
// the keyboard (the strip by its place under the keys). The pairs are found
// once; a step costs one copy per LED left out.

#include <array>
#include <cstdint>

#include "keyboard/key_position_table.h"
#include "link/led_state.h"

class KeyLedFill {
public:
    using Reached = std::array<bool, kKeyPositionCount>;

    // Every position with a place on the keyboard that `reached` leaves out
    // follows the reached position whose centre is nearest to its own (on a
    // tie the lower position).
    explicit KeyLedFill(const Reached& reached);

    // Each LED left out takes the present value of the key it follows.
    void Apply(LedState& leds) const;
    // The key position the LED follows; 255 for an LED the tables reach or
    // without a place on the keyboard.
    uint8_t SourceOf(int position) const;
    int Count() const { return count_; }

private:
    struct Pair {
        uint8_t to, from;
    };
    std::array<Pair, kKeyPositionCount> pairs_{};
    int count_ = 0;
};

// The keys of the key matrix (the key sequence walks the same keys).
const KeyLedFill& MatrixKeyFill();
// The keys of the matrix's columns that have a key in the bottom row.
const KeyLedFill& BottomedColumnKeyFill();
// The keys of the rings that the key sequence holds.
const KeyLedFill& RingKeyFill();
