// A stand-in for the desktop's dialog program (zenity) that shows a window
// of its own, as the real one does: it writes its arguments, one a line, to
// the file named by FAKE_DIALOG_ARGS, shows a window that carries its
// _NET_WM_PID, writes that window's id to the file named by
// FAKE_DIALOG_WINDOW once it is mapped, and ends "cancelled" (status 1,
// nothing on its output) when the window is asked to close or takes Escape.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* argsFile = std::getenv("FAKE_DIALOG_ARGS");
    const char* windowFile = std::getenv("FAKE_DIALOG_WINDOW");
    if (argsFile == nullptr || windowFile == nullptr) return 2;
    {
        std::ofstream args(argsFile);
        for (int i = 1; i < argc; ++i) args << argv[i] << '\n';
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return 2;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 250, 250, 200, 100, 0, 0, 0xC0C0C0);
    const long pid = getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XStoreName(d, w, "Fake dialog");
    Atom close = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &close, 1);
    // Where it was made, also under a window manager.
    XSizeHints place{};
    place.flags = USPosition;
    place.x = 250;
    place.y = 250;
    XSetWMNormalHints(d, w, &place);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    XSelectInput(d, w, StructureNotifyMask | KeyPressMask);
    XMapWindow(d, w);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify) {
            const std::string temporary = std::string(windowFile) + ".tmp";
            std::ofstream(temporary) << w << '\n';
            std::rename(temporary.c_str(), windowFile);
        }
        if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == close) break;
        if (e.type == KeyPress && XLookupKeysym(&e.xkey, 0) == XK_Escape) break;
    }
    XCloseDisplay(d);
    return 1;
}
