#pragma once

// Which window a modal one holds (IBackendWindow::SetModal): the rule every
// display backend follows, each over its own windows.

#include <vector>

#include "platform/ui/display_backend.h"

namespace DuiLib {

// Whether `owner` owns `window`, directly or through other windows
// (IBackendWindow::GetOwner).
bool IsOwnedBy(const IBackendWindow* window, const IBackendWindow* owner);

// The windows of a display that run a modal loop, the last one set on top.
class ModalWindows {
public:
    void Set(IBackendWindow* window, bool modal);
    // The window is going: it holds nothing any more.
    void Forget(const IBackendWindow* window);
    // The modal window that holds `window`: the last one set that is shown,
    // unless `window` is that one or is owned by it (directly or through
    // other windows); nullptr when none holds it. A window that never takes
    // the focus is held like the others: it has no focus to keep, but a
    // click on it brings the modal window forward, and an activation of it
    // goes to the modal window, as for every window the modal one blocks.
    IBackendWindow* Holding(const IBackendWindow* window) const;

private:
    std::vector<IBackendWindow*> windows_;
};

}  // namespace DuiLib
