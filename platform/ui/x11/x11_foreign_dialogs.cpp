// Other programs' dialogs for our windows: a file dialog shown by zenity or
// kdialog belongs to the window it was asked for. Passing the window's id
// to the program is not enough (zenity ignores --attach for its file
// selection), so its windows are found by their _NET_WM_PID and made
// transient for ours here: a window manager keeps them above it then.

#include "platform/ui/x11/x11_backend_impl.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <vector>

#include "platform/x11/x_error_trap.h"

namespace tavrik::x11 {

namespace {

constexpr long kRootMask = StructureNotifyMask | PropertyChangeMask;

// Whether process `pid` is of process group `group` (the dialog program
// leads one, so a wrapper script's own dialog counts too).
bool InGroup(long pid, int group) {
    if (pid <= 0 || group <= 0) return false;
    if (pid == group) return true;
    return getpgid(static_cast<pid_t>(pid)) == group;
}

// The window whose structure changed, for the events that the root's
// SubstructureNotify brings (the event's window is then the root).
Window SubjectOf(const XEvent& e, Window root) {
    switch (e.type) {
        case CreateNotify:
            return e.xcreatewindow.parent == root ? e.xcreatewindow.window : None;
        case DestroyNotify:
            return e.xdestroywindow.event == root ? e.xdestroywindow.window : None;
        case UnmapNotify:
            return e.xunmap.event == root ? e.xunmap.window : None;
        case MapNotify:
            return e.xmap.event == root ? e.xmap.window : None;
        case ReparentNotify:
            return e.xreparent.event == root ? e.xreparent.window : None;
        case ConfigureNotify:
            return e.xconfigure.event == root ? e.xconfigure.window : None;
        case GravityNotify:
            return e.xgravity.event == root ? e.xgravity.window : None;
        case CirculateNotify:
            return e.xcirculate.event == root ? e.xcirculate.window : None;
        default:
            return None;
    }
}

}  // namespace

void X11Window::AdoptProcessWindows(int group) {
    WakeOnExit wake(backend_);
    adopted_group_ = group > 0 ? group : 0;
    if (adopted_group_ == 0) {
        adopted_.clear();
        backend_->StopWatchingTopLevelsUnlessNeeded();
        return;
    }
    backend_->WatchTopLevels();
    // The program may have shown its window already.
    backend_->OfferTopLevels();
    XFlush(d_);
}

void X11Window::Adopt(Window foreign) {
    for (Window w : adopted_)
        if (w == foreign) return;
    XErrorTrap trap(d_);  // it may be gone already
    XSetTransientForHint(d_, foreign, xid_);
    if (!trap.Failed()) adopted_.push_back(foreign);
}

void X11Window::AdoptAgain() {
    if (adopted_.empty()) return;
    XErrorTrap trap(d_);  // some may be gone
    for (Window w : adopted_) XSetTransientForHint(d_, w, xid_);
}

bool X11Window::BringAdoptedForward(Time time) {
    for (Window w : adopted_) {
        XErrorTrap trap(d_);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(d_, w, &attributes) || attributes.map_state != IsViewable) continue;
        XRaiseWindow(d_, w);
        if (backend_->WindowManagerRunning()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = backend_->atoms().net_active_window;
            e.xclient.format = 32;
            // Asked for the user, who clicked the window the dialog blocks:
            // as a pager asks, which focus-stealing prevention lets through.
            e.xclient.data.l[0] = 2;
            e.xclient.data.l[1] = static_cast<long>(time);
            XSendEvent(d_, backend_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XSetInputFocus(d_, w, RevertToParent, time);
        }
        if (!trap.Failed()) return true;
    }
    return false;
}

void X11Window::RaiseAdopted() {
    if (adopted_.empty()) return;
    XErrorTrap trap(d_);
    for (Window w : adopted_) XRaiseWindow(d_, w);
}

bool X11Backend::BringForeignDialogsForward(Time time) {
    for (auto& [xid, w] : windows_)
        if (w->adopted_group() != 0 && w->BringAdoptedForward(time)) return true;
    return false;
}

void X11Backend::WatchTopLevels() {
    if (watching_top_levels_) return;
    watching_top_levels_ = true;
    XSelectInput(display_, root_, kRootMask | SubstructureNotifyMask);
}

void X11Backend::StopWatchingTopLevelsUnlessNeeded() {
    if (!watching_top_levels_) return;
    for (auto& [xid, w] : windows_)
        if (w->adopted_group() != 0) return;
    watching_top_levels_ = false;
    XSelectInput(display_, root_, kRootMask);
    XErrorTrap trap(display_);  // some are gone
    for (Window w : foreign_candidates_) XSelectInput(display_, w, NoEventMask);
    foreign_candidates_.clear();
}

void X11Backend::OfferTopLevels() {
    // Without a window manager the dialog is a child of the root; with one
    // that reparents, a child of its frame there.
    std::vector<Window> found;
    XErrorTrap trap(display_);
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        found.push_back(children[i]);
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (XQueryTree(display_, children[i], &rootReturn, &parent, &inner, &innerCount)) {
            for (unsigned j = 0; j < innerCount; ++j) found.push_back(inner[j]);
            if (inner) XFree(inner);
        }
    }
    if (children) XFree(children);
    for (Window w : found) OfferForeignWindow(w);
}

void X11Backend::OfferForeignWindow(Window window) {
    if (window == None || window == helper_ || Find(window) || trays_.count(window)) return;
    std::vector<X11Window*> adopters;
    for (auto& [xid, w] : windows_)
        if (w->adopted_group() != 0) adopters.push_back(w);
    if (adopters.empty()) return;
    XErrorTrap trap(display_);  // another program's window may go at any time
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.override_redirect) return;
    // Listened to before its pid is read, so that a pid set meanwhile is
    // told; until the pid is there.
    if (foreign_candidates_.insert(window).second) XSelectInput(display_, window, PropertyChangeMask);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display_, window, atoms_.net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && items == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    if (pid <= 0) return;  // its PropertyNotify brings it back
    foreign_candidates_.erase(window);
    XSelectInput(display_, window, NoEventMask);
    for (X11Window* adopter : adopters)
        if (InGroup(pid, adopter->adopted_group())) adopter->Adopt(window);
}

bool X11Backend::HandleTopLevelEvent(const XEvent& event) {
    if (event.type == PropertyNotify && foreign_candidates_.count(event.xproperty.window)) {
        if (event.xproperty.atom == atoms_.net_wm_pid) OfferForeignWindow(event.xproperty.window);
        return true;
    }
    if (!watching_top_levels_) return false;
    const Window subject = SubjectOf(event, root_);
    if (subject == None || subject == root_) return false;
    if (event.type == CreateNotify) OfferForeignWindow(subject);
    if (event.type == DestroyNotify) foreign_candidates_.erase(subject);
    return true;
}

}  // namespace tavrik::x11
