#pragma once

// The chain of owners of a top-level window: its owner (a dialog's main
// window), that one's owner, and so on. The UI layer walks it over window
// handles and the display backends over their windows; all walk it here.

namespace DuiLib {

// Owners form no cycle; the bound only guards against one.
inline constexpr int kOwnerChainBound = 16;

// Whether `owner` stands in the chain that begins at `first`, a window's own
// owner (null when it has none), and goes on through `ownerOf`, which gives a
// window's owner or null where the chain ends. A null `owner` is in no chain.
template <class Window, class OwnerOf>
bool OwnerChainHas(Window first, Window owner, OwnerOf ownerOf) {
    Window w = first;
    for (int depth = 0; w != nullptr && depth < kOwnerChainBound; ++depth, w = ownerOf(w))
        if (w == owner) return true;
    return false;
}

}  // namespace DuiLib
