/*
 * Turns the mode tables into a list of LED-to-key copies. Each of the three builders marks the
 * positions its table walks, and a fill built from them pairs every unmarked placed position with
 * the nearest marked one. Distances are compared as squared differences of the doubled centres, so
 * no square root or fraction is needed. Each accessor builds its fill once, as a function-local
 * static, on first call; after that `Apply` copies one colour per pair.
 */
#include "keyboard/key_led_fill.h"

#include <limits>

#include "keyboard/key_position_places.h"
#include "link/effect_tables.h"

namespace {

// Marks "no source": what `SourceOf` returns for a position without a pair, and the start value of
// the nearest-key search.
constexpr uint8_t kNone = 255;

// Table slots at or past the key count are skipped, so they never index `reached`.
bool IsKey(uint8_t n) { return n < kKeyPositionCount; }

KeyLedFill::Reached MatrixKeys() {
    KeyLedFill::Reached reached{};
    for (const auto& column : KeyMatrix)
        for (uint8_t n : column)
            if (IsKey(n)) reached[n] = true;
    return reached;
}

// A column counts only if its last row holds a key; then every key of that column is marked.
KeyLedFill::Reached BottomedColumnKeys() {
    KeyLedFill::Reached reached{};
    for (const auto& column : KeyMatrix)
        if (IsKey(column[kMatrixRows - 1]))
            for (uint8_t n : column)
                if (IsKey(n)) reached[n] = true;
    return reached;
}

// A ring key counts only if the key sequence also holds it.
KeyLedFill::Reached RingKeys() {
    KeyLedFill::Reached sequence{};
    for (uint8_t n : KeySequence)
        if (IsKey(n)) sequence[n] = true;
    KeyLedFill::Reached reached{};
    for (const auto& ring : RingMatrix)
        for (uint8_t n : ring)
            if (IsKey(n) && sequence[n]) reached[n] = true;
    return reached;
}

}  // namespace

KeyLedFill::KeyLedFill(const Reached& reached) {
    for (size_t p = 0; p < kKeyPositionCount; ++p) {
        const KeyPlace& place = KeyPositionPlaces[p];
        if (reached[p] || !place.Exists()) continue;
        long best = std::numeric_limits<long>::max();
        uint8_t from = kNone;
        for (size_t k = 0; k < kKeyPositionCount; ++k) {
            const KeyPlace& key = KeyPositionPlaces[k];
            if (!reached[k] || !key.Exists()) continue;
            const long dx = key.CentreX2() - place.CentreX2();
            const long dy = key.CentreY2() - place.CentreY2();
            // The strict `<` keeps the lower `k` on a tie. Example: dx 4 and dy 6 give 52, which
            // beats a `best` of 60.
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                from = uint8_t(k);
            }
        }
        // If no reached position has a place, `from` stays `kNone` and the position gets no pair.
        // Each `p` adds at most one pair, so `count_` never passes the array size.
        if (from != kNone) pairs_[size_t(count_++)] = {uint8_t(p), from};
    }
}

void KeyLedFill::Apply(LedState& leds) const {
    // A source is always reached and never a target, so the order of the copies does not change
    // the result.
    for (int i = 0; i < count_; ++i) leds.SetLedColor(pairs_[size_t(i)].to, leds.GetLedColor(pairs_[size_t(i)].from));
}

uint8_t KeyLedFill::SourceOf(int position) const {
    for (int i = 0; i < count_; ++i)
        if (pairs_[size_t(i)].to == position) return pairs_[size_t(i)].from;
    return kNone;
}

const KeyLedFill& MatrixKeyFill() {
    static const KeyLedFill fill(MatrixKeys());
    return fill;
}

const KeyLedFill& BottomedColumnKeyFill() {
    static const KeyLedFill fill(BottomedColumnKeys());
    return fill;
}

const KeyLedFill& RingKeyFill() {
    static const KeyLedFill fill(RingKeys());
    return fill;
}
