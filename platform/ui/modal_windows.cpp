/*
 * Keeps the windows of one display that were set modal, in the order they were set, and answers
 * which shown one blocks a given window, following owner chains so a window the modal one owns
 * stays usable.
 */
#include "platform/ui/modal_windows.h"

#include <algorithm>

#include "platform/ui/owner_chain.h"

namespace DuiLib {

bool IsOwnedBy(const IBackendWindow* window, const IBackendWindow* owner) {
    if (window == nullptr) return false;
    // The chain starts at the window's owner, so a window never counts as owned by itself.
    return OwnerChainHas(static_cast<const IBackendWindow*>(window->GetOwner()), owner,
                         [](const IBackendWindow* w) -> const IBackendWindow* { return w->GetOwner(); });
}

void ModalWindows::Set(IBackendWindow* window, bool modal) {
    Forget(window);
    if (modal && window != nullptr) windows_.push_back(window);
}

void ModalWindows::Forget(const IBackendWindow* window) { std::erase(windows_, window); }

IBackendWindow* ModalWindows::Holding(const IBackendWindow* window) const {
    if (window == nullptr) return nullptr;
    // Only the last shown modal window decides: hidden ones are passed over, and any modal window
    // set before it is not looked at.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        IBackendWindow* modal = *it;
        if (modal->GetShowState() == BackendShowState::Hidden) continue;
        if (modal == window || IsOwnedBy(window, modal)) return nullptr;
        return modal;
    }
    return nullptr;
}

}  // namespace DuiLib
