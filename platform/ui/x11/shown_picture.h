#pragma once

// The picture a window paints into and the X server shows without a copy:
// an ARGB32 image in memory the server shares with this process, the Cairo
// surface over it, and the rule for writing it. The parts put are the
// server's to read until it says it has read them (the completion event of
// the last part of a present): only then may the program write the pixels
// again, or the window could show a part half old, half new.

#include "platform/ui/display_backend.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include <memory>

#include "platform/x11/x_shm_image.h"

namespace tavrik::x11 {

class ShownPicture {
public:
    // `completion`: the event type of the server's completions, -1 when it
    // sends none (then each wait asks the server).
    ShownPicture(Display* display, int screen, int completion);
    ~ShownPicture();
    ShownPicture(const ShownPicture&) = delete;
    ShownPicture& operator=(const ShownPicture&) = delete;

    // The surface over the shared pixels at that size, a new reference: the
    // same until the size changes. Null where the server cannot share them
    // in Cairo's layout, and from then on. Never waits: write its pixels
    // only after WaitUntilRead.
    cairo_surface_t* Surface(int width, int height);
    // Whether `picture` is the surface over the shared pixels now.
    bool Holds(cairo_surface_t* picture) const { return picture && picture == surface_; }
    // Hands the part `r` of the picture to the server for `target`, unsent.
    // `last`: the last part of a present, whose completion says that the
    // server has read all of them (it reads them in order).
    void Put(Drawable target, GC gc, const DuiLib::BackendRect& r, bool last);
    // Returns once the server has read every part put. Its word, when it has
    // come already, is taken from the events received; only without it is
    // the server asked, a round trip.
    void WaitUntilRead();
    // Whether a part put may still be unread: the program must not write.
    bool Unread() const { return unread_; }
    // The server's completion event, for whichever picture it is.
    void OnCompletion(const XShmCompletionEvent& event);

private:
    bool Refuse();

    Display* display_;
    int screen_;
    int completion_;
    XShmImage shm_;
    XImage* image_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    bool refused_ = false;
    bool unread_ = false;
    // The request of the last part put: its completion says all are read
    // (~0 while no completion is to come).
    unsigned long put_serial_ = 0;
};

}  // namespace tavrik::x11
