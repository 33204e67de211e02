/*
 * Drives and inspects an X display for tests through an Xlib connection of its own. XTest fakes
 * pointer and key input, and window queries find programs' top-level windows beneath any window
 * manager frames. Helpers save the screen as a PNG and resize the screen for a test. XDriver opens
 * its connection from DISPLAY, so DISPLAY must be set first. Each input method ends with XSync, so
 * the server has handled the event before the call returns. TemporaryScreenSize records the first
 * CRTC, disables it and sets a new size; Restore puts both back and frees the records.
 */
#include "tests/x11/x_driver.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/screen/x11_screen_source.h"
#include "platform/x11/x_error_trap.h"
#include "tests/support/wait_bound.h"

namespace tavrik::test {

// XOpenDisplay(nullptr) reads DISPLAY now, so a driver made before UseFixtureDisplay talks to
// whatever DISPLAY was then; d_ is null when opening fails.
XDriver::XDriver() { d_ = XOpenDisplay(nullptr); }

XDriver::~XDriver() {
    if (d_) XCloseDisplay(d_);
}

CursorPicture XDriver::ShownCursor() {
    CursorPicture shown;
    XFixesCursorImage* image = XFixesGetCursorImage(d_);
    // Without an XFixes cursor image, an empty picture is returned.
    if (!image) return shown;
    shown.width = image->width;
    shown.height = image->height;
    shown.hotX = image->xhot;
    shown.hotY = image->yhot;
    // Each pixel in a long, 32 bits of ARGB.
    for (int i = 0; i < image->width * image->height; ++i) shown.pixels.push_back(uint32_t(image->pixels[i]));
    if (image->name) shown.name = image->name;
    XFree(image);
    return shown;
}

void XDriver::MoveTo(int x, int y) {
    // A screen of -1 makes XTest move within the screen the pointer is currently on.
    XTestFakeMotionEvent(d_, -1, x, y, CurrentTime);
    XSync(d_, False);
}

void XDriver::Press(unsigned button) {
    XTestFakeButtonEvent(d_, button, True, CurrentTime);
    XSync(d_, False);
}

void XDriver::Release(unsigned button) {
    XTestFakeButtonEvent(d_, button, False, CurrentTime);
    XSync(d_, False);
}

void XDriver::Click(int x, int y, unsigned button) {
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void XDriver::Key(unsigned long keysym, bool shift) {
    // Presses run Shift down, key down, key up, Shift up, so the key is seen as shifted.
    const KeyCode shift_code = XKeysymToKeycode(d_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(d_, keysym);
    if (shift) XTestFakeKeyEvent(d_, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d_, shift_code, False, CurrentTime);
    XSync(d_, False);
}

void XDriver::KeySymbol(unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(d_, keysym);
    // When no keycode yields the keysym, the keysym is bound to an unused keycode and left bound
    // after the call.
    if (!code) {
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(d_, &min, &max);
        KeySym* map = XGetKeyboardMapping(d_, static_cast<KeyCode>(min), max - min + 1, &per);
        // The search runs from the highest keycode down and stops at the first one whose symbol
        // columns are all NoSymbol. For example, with min 8 and per 7, keycode k holds
        // map[(k-8)*7] to map[(k-8)*7+6].
        for (int k = max; k >= min && !code; --k) {
            bool empty = true;
            for (int i = 0; i < per; ++i) empty = empty && map[(k - min) * per + i] == NoSymbol;
            if (empty) code = static_cast<KeyCode>(k);
        }
        XFree(map);
        // Both columns get the keysym, so the key gives it with or without Shift.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(d_, code, 2, both, 1);
        // The sync puts the new mapping in place before the faked press uses it.
        XSync(d_, False);
    }
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XSync(d_, False);
}

bool XDriver::Geometry(Window w, int& x, int& y, int& width, int& height) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_, w, &a)) return false;
    Window child = 0;
    // Position is the window's origin in root coordinates, not relative to its parent, which for a
    // managed window is a frame.
    XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
    width = a.width;
    height = a.height;
    return true;
}

bool XDriver::Viewable(Window w) {
    XWindowAttributes a{};
    // IsViewable requires the window and all of its ancestors to be mapped.
    return XGetWindowAttributes(d_, w, &a) && a.map_state == IsViewable;
}

bool XDriver::LiesAbove(Window upper, Window lower) {
    Window root = DefaultRootWindow(d_), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists root's children from bottom to top of the stacking order, so a later
    // position means higher.
    if (!XQueryTree(d_, root, &root, &parent, &children, &count)) return false;
    const std::vector<Window> order(children, children + count);
    if (children) XFree(children);
    // Frames are compared because a managed client is not itself a child of root.
    const Window upperFrame = FrameOf(upper), lowerFrame = FrameOf(lower);
    const auto u = std::find(order.begin(), order.end(), upperFrame);
    const auto l = std::find(order.begin(), order.end(), lowerFrame);
    // For example, with order {a, b, c}, an upper frame c and a lower frame a give true; a frame
    // that is 0 or not among root's children gives false.
    return upperFrame != 0 && lowerFrame != 0 && u != order.end() && l != order.end() && u > l;
}

namespace {

bool HasWmState(Display* d, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A zero-length request still reports the property's type, and None means the window lacks
    // WM_STATE.
    const bool has = XGetWindowProperty(d, w, XInternAtom(d, "WM_STATE", False), 0, 0, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data) == Success &&
                     type != None;
    if (data) XFree(data);
    return has;
}

// The window with WM_STATE in `w` or below it (a window manager's frame
// holds the program's window a level or two down), 0 when there is none.
Window ClientIn(Display* d, Window w, int depth) {
    if (HasWmState(d, w)) return w;
    if (depth == 0) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        // Depth first, and the first child found holding WM_STATE wins.
        for (unsigned i = 0; i < count && found == 0; ++i) found = ClientIn(d, children[i], depth - 1);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

std::vector<Window> XDriver::TopLevelWindows() {
    Window root = DefaultRootWindow(d_), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(d_, root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            const Window client = ClientIn(d_, children[i], 3);
            // A root child with no WM_STATE within three levels is listed as itself.
            found.push_back(client != 0 ? client : children[i]);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

Window XDriver::FrameOf(Window w) {
    const Window root = DefaultRootWindow(d_);
    for (Window at = w;;) {
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d_, at, &r, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        // The ancestor just below root is the frame, or w itself when w is a direct child of root;
        // a failed query, such as on a destroyed window, gives 0.
        if (parent == root || parent == 0) return at;
        at = parent;
    }
}

std::vector<Window> XDriver::ViewableTopLevel(const std::string& title) {
    std::vector<Window> found;
    for (Window w : TopLevelWindows())
        if (Viewable(w) && (title.empty() || Utf8Property(w, "_NET_WM_NAME") == title)) found.push_back(w);
    return found;
}

void XDriver::RequestClose(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // This is the close request a window manager sends, and the program may ignore it. With
    // NoEventMask the event goes to the window's creator, and XFlush sends it without waiting.
    XSendEvent(d_, w, False, NoEventMask, &e);
    XFlush(d_);
}

std::string XDriver::Utf8Property(Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // Reads at most 1024 32-bit units (4096 bytes) of any type, and keeps the value only when its
    // format is 8 bits.
    if (XGetWindowProperty(d_, w, XInternAtom(d_, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        value.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return value;
}

bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    // Each try pumps events and then checks done; pacing and timeout follow WaitUntil.
    return tavrik::test::WaitUntil(
        [&] {
            pump();
            return done();
        },
        timeout);
}

bool SaveScreenshot(const std::string& path) {
    auto source = screen::OpenX11ScreenSource();
    if (!source) return false;
    const screen::ScreenSize size = source->Size();
    std::vector<std::uint32_t> pixels;
    if (!source->Capture(0, 0, size.width, size.height, pixels)) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    // Cairo needs a flush before its buffer is written directly, and mark_dirty after the write.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < size.height; ++y) {
        // Rows are copied one at a time because cairo's stride may exceed width*4, while the
        // captured pixels are packed width per row.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < size.width; ++x) row[x] = pixels[static_cast<std::size_t>(y) * size.width + x];
    }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

TemporaryScreenSize::TemporaryScreenSize(Display* d, int width, int height)
    : d_(d),
      old_w_(DisplayWidth(d, 0)),
      old_h_(DisplayHeight(d, 0)),
      old_mm_w_(DisplayWidthMM(d, 0)),
      old_mm_h_(DisplayHeightMM(d, 0)) {
    const Window root = DefaultRootWindow(d_);
    res_ = XRRGetScreenResources(d_, root);
    // Without resources, a CRTC or its info, nothing is changed; Restore then only frees what was
    // fetched.
    if (res_ == nullptr || res_->ncrtc < 1) return;
    crtc_ = res_->crtcs[0];
    crtc_info_ = XRRGetCrtcInfo(d_, res_, crtc_);
    if (crtc_info_ == nullptr) return;
    tavrik::x11::XErrorTrap trap(d_);
    // The CRTC is disabled (no mode, no outputs) first, since RandR refuses a screen size that an
    // active CRTC does not fit in.
    XRRSetCrtcConfig(d_, res_, crtc_, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    // Millimeters scale with pixels to keep the DPI. For example, 271 mm at 1024 px resized to 800
    // px gives 271*800/1024 = 211 mm after integer division.
    XRRSetScreenSize(d_, root, width, height, old_mm_w_ * width / old_w_, old_mm_h_ * height / old_h_);
    // resized_ is true only when the trap saw no X error from the two requests.
    resized_ = !trap.Failed();
}

void TemporaryScreenSize::Restore() {
    if (crtc_info_ != nullptr) {
        tavrik::x11::XErrorTrap trap(d_);
        // The size is restored before the CRTC so that the old mode fits the screen again.
        XRRSetScreenSize(d_, DefaultRootWindow(d_), old_w_, old_h_, old_mm_w_, old_mm_h_);
        XRRSetCrtcConfig(d_, res_, crtc_, CurrentTime, crtc_info_->x, crtc_info_->y, crtc_info_->mode,
                         crtc_info_->rotation, crtc_info_->outputs, crtc_info_->noutput);
        // The info is freed only after the CRTC config has read its outputs, and the pointers are
        // nulled so a second Restore does nothing.
        XRRFreeCrtcInfo(crtc_info_);
        crtc_info_ = nullptr;
    }
    if (res_ != nullptr) {
        XRRFreeScreenResources(res_);
        res_ = nullptr;
    }
}

}  // namespace tavrik::test
