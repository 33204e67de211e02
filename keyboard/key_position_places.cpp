#include "keyboard/key_position_places.h"

#include <cstddef>

namespace {

struct DrawnKey {
    int position;
    KeyPlace place;
};

// The keys the picture draws: the build writes them from
// tools/keyboard_skin/key_rects.txt, the file the skin is written from.
constexpr DrawnKey kDrawnKeys[] = {
#include "key_position_places.inc"
};

// A position named twice or outside the table would lose a place without a
// word, and a rectangle without area would read as a missing key.
constexpr bool DrawnKeysAreDistinctPlacesOfTheTable() {
    std::array<bool, kKeyPositionCount> seen{};
    for (const DrawnKey& key : kDrawnKeys) {
        if (key.position < 0 || size_t(key.position) >= kKeyPositionCount) return false;
        if (seen[size_t(key.position)] || !key.place.Exists()) return false;
        seen[size_t(key.position)] = true;
    }
    return true;
}
static_assert(DrawnKeysAreDistinctPlacesOfTheTable(),
              "key_rects.txt names a position twice, one past the key table, or an empty rectangle");

constexpr std::array<KeyPlace, kKeyPositionCount> PlacesOfTheDrawnKeys() {
    std::array<KeyPlace, kKeyPositionCount> places{};
    places.fill(kNoKeyPlace);
    for (const DrawnKey& key : kDrawnKeys) places[size_t(key.position)] = key.place;
    return places;
}

}  // namespace

constinit const std::array<KeyPlace, kKeyPositionCount> KeyPositionPlaces = PlacesOfTheDrawnKeys();
