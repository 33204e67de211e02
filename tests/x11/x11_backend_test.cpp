#include <gtest/gtest.h>

#include "platform/ui/x11/x11_backend_impl.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/screen/screen_source.h"
#include "platform/screen/x11_screen_source.h"
#include "platform/ui/x11/x11_backend.h"
#include "platform/ui/x11/x11_put_image.h"
#include "platform/x11/x_error_trap.h"
#include "tests/x11/tray_manager.h"
#include "tests/x11/x_display.h"
#include "tests/x11/x_driver.h"

namespace tavrik::x11 {
namespace {

using DuiLib::BackendButton;
using DuiLib::BackendEvent;
using DuiLib::BackendEventType;
using DuiLib::BackendRect;
using DuiLib::BackendShowCommand;
using DuiLib::BackendShowState;
using test::PumpUntil;

struct RecordingSink : DuiLib::IBackendWindowSink {
    std::vector<BackendEvent> events;
    void OnBackendEvent(const BackendEvent& e) override { events.push_back(e); }
    int Count(BackendEventType type) const {
        int n = 0;
        for (const auto& e : events) n += e.type == type;
        return n;
    }
    const BackendEvent* Last(BackendEventType type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
    std::u32string Text() const {
        std::u32string s;
        for (const auto& e : events)
            if (e.type == BackendEventType::Char) s += e.character;
        return s;
    }
};

cairo_surface_t* SolidPicture(int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

class X11BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        TAVRIK_REQUIRE_X_DISPLAY();
        std::string error;
        auto opened = OpenX11Backend({}, &error);
        ASSERT_NE(opened, nullptr) << error;
        backend_.reset(static_cast<X11Backend*>(opened.release()));
        driver_ = std::make_unique<test::XDriver>();
        ASSERT_TRUE(driver_->ok());
        // Park the pointer where no test window lies.
        driver_->MoveTo(5, 1015);
    }

    void Pump() {
        pollfd p{backend_->GetEventFd(), POLLIN, 0};
        poll(&p, 1, 10);
        backend_->ProcessEvents();
    }
    bool Until(const std::function<bool()>& done) {
        return PumpUntil([this] { Pump(); }, done);
    }
    // Settles: serves events until none came for a short while.
    void Settle() {
        for (int quiet = 0; quiet < 5;) {
            pollfd p{backend_->GetEventFd(), POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                backend_->ProcessEvents();
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }

    X11Window* Open(const BackendRect& rect, RecordingSink& sink, DuiLib::IBackendWindow* owner = nullptr,
                    bool popup = false) {
        DuiLib::BackendWindowParams params;
        params.rect = rect;
        params.title = L"Tavrik test";
        params.owner = owner;
        params.popup = popup;
        windows_.push_back(backend_->CreateWindow(params, &sink));
        return static_cast<X11Window*>(windows_.back().get());
    }
    void ShowAndWait(X11Window* w, BackendShowCommand cmd = BackendShowCommand::Show) {
        w->Show(cmd);
        ASSERT_TRUE(Until([&] { return driver_->Viewable(w->xid()); }));
    }

    std::unique_ptr<X11Backend> backend_;
    std::unique_ptr<test::XDriver> driver_;
    std::vector<std::unique_ptr<DuiLib::IBackendWindow>> windows_;
};

// A window manager names a check window on the root that names itself;
// one that ended leaves the root's property naming a window that is gone,
// and the program must not go on taking it for a running manager (it would
// leave the focus to nobody on a click).
TEST_F(X11BackendTest, AWindowManagerRunsOnlyWhileTheWindowItNamesNamesItself) {
    Display* d = driver_->display();
    const Window root = DefaultRootWindow(d);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const auto name = [&](Window on, Window named) {
        XChangeProperty(d, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&named), 1);
        XSync(d, False);
    };
    ASSERT_FALSE(backend_->WindowManagerRunning()) << "the display runs a window manager already";

    const Window manager = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    name(root, manager);
    EXPECT_FALSE(backend_->WindowManagerRunning()) << "the named window does not name itself";
    name(manager, manager);
    EXPECT_TRUE(backend_->WindowManagerRunning());
    XDestroyWindow(d, manager);
    XSync(d, False);
    EXPECT_FALSE(backend_->WindowManagerRunning()) << "the manager's window is gone";

    XDeleteProperty(d, root, check);
    XSync(d, False);
    EXPECT_FALSE(backend_->WindowManagerRunning());
}

TEST_F(X11BackendTest, WindowAppearsAtItsRectAndShowsWhatIsPresented) {
    RecordingSink sink;
    X11Window* w = Open({200, 150, 200 + 420, 150 + 310}, sink);
    ShowAndWait(w);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver_->Geometry(w->xid(), x, y, width, height));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 310);
    EXPECT_EQ(sink.Count(BackendEventType::StateChanged), 1);
    EXPECT_EQ(driver_->Utf8Property(w->xid(), "_NET_WM_NAME"), "Tavrik test");

    // Before anything was presented the UI is asked to paint.
    ASSERT_TRUE(Until([&] { return sink.Count(kExposeEvent) > 0; }));

    cairo_surface_t* picture = SolidPicture(420, 310, 0.2, 0.4, 0.8);  // 0x3366CC
    w->Present(picture, {0, 0, 420, 310});
    cairo_surface_destroy(picture);
    auto screen = screen::OpenX11ScreenSource();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Until([&] { return screen::CaptureAverageColour(*screen, 210, 160, 50, 50) == 0xCC6633u; }));

    // Covered and uncovered, the window repaints itself from its back
    // buffer without asking the UI again.
    const int exposes = sink.Count(kExposeEvent);
    {
        RecordingSink cover_sink;
        X11Window* cover = Open({180, 130, 180 + 300, 130 + 200}, cover_sink);
        ShowAndWait(cover, BackendShowCommand::ShowNoActivate);
        windows_.pop_back();
    }
    Settle();
    EXPECT_EQ(sink.Count(kExposeEvent), exposes);
    EXPECT_TRUE(Until([&] { return screen::CaptureAverageColour(*screen, 210, 160, 50, 50) == 0xCC6633u; }));

    // Only the dirty part of a new picture is shown.
    picture = SolidPicture(420, 310, 1, 0, 0);
    w->Present(picture, {0, 0, 100, 100});
    cairo_surface_destroy(picture);
    EXPECT_TRUE(Until([&] { return screen::CaptureAverageColour(*screen, 210, 160, 20, 20) == 0x0000FFu; }));
    EXPECT_EQ(screen::CaptureAverageColour(*screen, 400, 300, 20, 20), 0xCC6633u);
}

// The picture a window hands out is the one the server reads: what is
// painted into it after each hand-out shows, frame after frame, with no
// frame lost to the one before (each hand-out waits until the server read
// the last); several parts go in one present; a new size brings a new
// picture, and a picture still held after its window is gone stays usable.
TEST_F(X11BackendTest, APaintGoesStraightIntoThePictureTheServerReads) {
    RecordingSink sink;
    X11Window* w = Open({220, 160, 220 + 300, 160 + 200}, sink);
    ShowAndWait(w);
    auto screen = screen::OpenX11ScreenSource();
    ASSERT_NE(screen, nullptr);
    const auto fill = [](cairo_surface_t* s, int x, int y, int width, int height, double r, double g, double b) {
        cairo_t* cr = cairo_create(s);
        cairo_rectangle(cr, x, y, width, height);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
    };
    cairo_surface_t* picture = w->PaintSurface(300, 200);
    ASSERT_NE(picture, nullptr) << "the test server shares memory";
    EXPECT_EQ(cairo_image_surface_get_width(picture), 300);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 200);
    const struct {
        double r, g, b;
        std::uint32_t seen;
    } frames[] = {
        {0.2, 0.4, 0.8, 0xCC6633u}, {1, 0, 0, 0x0000FFu}, {0.2, 0.4, 0.8, 0xCC6633u}, {0, 0.6, 0.2, 0x339900u}};
    for (const auto& f : frames) {
        cairo_surface_t* again = w->PaintSurface(300, 200);
        EXPECT_EQ(again, picture) << "the same picture until the size changes";
        cairo_surface_destroy(again);
        w->WaitUntilPictureRead();
        EXPECT_FALSE(w->PictureUnread());
        fill(picture, 0, 0, 300, 200, f.r, f.g, f.b);
        w->Present(picture, {0, 0, 300, 200});
        EXPECT_TRUE(w->PictureUnread()) << "the server's until it says it has read it";
        EXPECT_TRUE(Until([&] { return screen::CaptureAverageColour(*screen, 230, 170, 280, 180) == f.seen; }))
            << std::hex << f.seen;
    }

    // Two parts of one paint, one present.
    w->WaitUntilPictureRead();
    fill(picture, 0, 0, 100, 200, 1, 0, 0);
    fill(picture, 200, 0, 100, 200, 0, 0, 1);
    w->Present(picture, std::vector<BackendRect>{{0, 0, 100, 200}, {200, 0, 300, 200}});
    EXPECT_TRUE(Until([&] {
        return screen::CaptureAverageColour(*screen, 230, 170, 80, 180) == 0x0000FFu &&
               screen::CaptureAverageColour(*screen, 430, 170, 80, 180) == 0xFF0000u;
    }));
    EXPECT_EQ(screen::CaptureAverageColour(*screen, 330, 170, 80, 180), 0x339900u) << "the part between stays";

    // Another size: another picture; the old one is still the holder's.
    cairo_surface_t* smaller = w->PaintSurface(200, 100);
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(smaller, picture);
    fill(picture, 0, 0, 300, 200, 1, 1, 1);
    cairo_surface_destroy(picture);
    windows_.clear();  // the window goes; its last picture is still held
    fill(smaller, 0, 0, 200, 100, 0, 0, 0);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(smaller));
    EXPECT_EQ(pixels[0], 0xFF000000u);
    cairo_surface_destroy(smaller);
}

// The server's word that it has read a picture comes as an event for that
// picture alone: a window's wait neither takes nor needs another's, and a
// picture of a new size has nothing put to be read.
TEST_F(X11BackendTest, APictureIsReadWhenTheServerSaysSoOfItsOwnParts) {
    RecordingSink sink;
    X11Window* first = Open({220, 160, 220 + 200, 160 + 100}, sink);
    X11Window* second = Open({460, 160, 460 + 200, 160 + 100}, sink);
    ShowAndWait(first);
    ShowAndWait(second);
    cairo_surface_t* pictures[] = {first->PaintSurface(200, 100), second->PaintSurface(200, 100)};
    ASSERT_NE(pictures[0], nullptr) << "the test server shares memory";
    ASSERT_NE(pictures[1], nullptr);
    EXPECT_FALSE(first->PictureUnread()) << "nothing was put";
    first->Present(pictures[0], std::vector<BackendRect>{{0, 0, 50, 100}, {100, 0, 150, 100}});
    second->Present(pictures[1], {0, 0, 200, 100});
    EXPECT_TRUE(first->PictureUnread());
    EXPECT_TRUE(second->PictureUnread());
    first->WaitUntilPictureRead();
    EXPECT_FALSE(first->PictureUnread());
    EXPECT_TRUE(second->PictureUnread()) << "another window's word was taken for it";
    EXPECT_TRUE(Until([&] { return !second->PictureUnread(); })) << "the server's word was not heard";

    // Another size: other memory, of which nothing was put.
    first->Present(pictures[0], {0, 0, 200, 100});
    ASSERT_TRUE(first->PictureUnread());
    cairo_surface_t* smaller = first->PaintSurface(100, 50);
    ASSERT_NE(smaller, nullptr);
    EXPECT_FALSE(first->PictureUnread());
    // The old picture is no longer the server's to read: it goes through the
    // connection, and nothing of the new one waits to be read.
    first->Present(pictures[0], {0, 0, 100, 50});
    EXPECT_FALSE(first->PictureUnread());
    for (cairo_surface_t* s : {pictures[0], pictures[1], smaller}) cairo_surface_destroy(s);
}

// A window drawn while hidden is on the screen with its picture as soon as
// it is mapped: the server paints it, before the program has served a single
// event (none is served here between the show and the look at the screen).
TEST_F(X11BackendTest, AWindowDrawnWhileHiddenIsMappedWithItsPicture) {
    RecordingSink sink;
    X11Window* w = Open({240, 180, 240 + 300, 180 + 200}, sink);
    auto screen = screen::OpenX11ScreenSource();
    ASSERT_NE(screen, nullptr);
    const auto noEvents = [] {};
    const struct {
        double r, g, b;
        std::uint32_t seen;
    } pictures[] = {{0.2, 0.4, 0.8, 0xCC6633u}, {0.0, 0.6, 0.2, 0x339900u}};
    for (const auto& p : pictures) {
        cairo_surface_t* picture = SolidPicture(300, 200, p.r, p.g, p.b);
        w->Present(picture, {0, 0, 300, 200});
        cairo_surface_destroy(picture);
        w->Show(BackendShowCommand::ShowNoActivate);
        ASSERT_TRUE(PumpUntil(noEvents, [&] { return driver_->Viewable(w->xid()); }));
        EXPECT_EQ(screen::CaptureAverageColour(*screen, 250, 190, 280, 180), p.seen) << "mapped without its picture";
        w->Show(BackendShowCommand::Hide);
        ASSERT_TRUE(PumpUntil(noEvents, [&] { return !driver_->Viewable(w->xid()); }));
    }
}

// The UI probe lists controls where they are on the screen: a window moved
// by the program lists them at its new place before anything is drawn again.
TEST_F(X11BackendTest, TheProbeFollowsAWindowMovedWithoutARepaint) {
    const char* before = std::getenv("TAVRIK_UI_PROBE");
    const std::string saved = before != nullptr ? before : "";
    setenv("TAVRIK_UI_PROBE", "1", 1);
    std::string error;
    std::unique_ptr<DuiLib::IDisplayBackend> probing = OpenX11Backend({}, &error);
    if (before != nullptr)
        setenv("TAVRIK_UI_PROBE", saved.c_str(), 1);
    else
        unsetenv("TAVRIK_UI_PROBE");
    ASSERT_NE(probing, nullptr) << error;
    RecordingSink sink;
    DuiLib::BackendWindowParams params;
    params.rect = {100, 100, 400, 300};
    params.title = L"Tavrik probe test";
    std::unique_ptr<DuiLib::IBackendWindow> window = probing->CreateWindow(params, &sink);
    const Window xid = static_cast<X11Window*>(window.get())->xid();
    window->SetProbe({{L"button", {10, 20, 50, 40}, L"OK"}});
    const auto listing = [&] { return driver_->Utf8Property(xid, "_TAVRIK_UI_PROBE"); };
    EXPECT_TRUE(Until([&] { return listing() == "button\t110\t120\t150\t140\tOK\n"; })) << listing();
    window->SetRect({300, 250, 600, 450});
    EXPECT_TRUE(Until([&] { return listing() == "button\t310\t270\t350\t290\tOK\n"; })) << listing();
}

TEST_F(X11BackendTest, PointerEventsArriveInClientCoordinates) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 400, 300}, sink);
    ShowAndWait(w);
    Settle();
    sink.events.clear();

    driver_->Click(150, 160, 1);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::ButtonUp) == 1; }));
    const BackendEvent* down = sink.Last(BackendEventType::ButtonDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->button, BackendButton::Left);
    EXPECT_EQ(down->x, 50);
    EXPECT_EQ(down->y, 60);
    EXPECT_TRUE(down->modifiers & DuiLib::kBackendLeftButton);
    const BackendEvent* up = sink.Last(BackendEventType::ButtonUp);
    EXPECT_FALSE(up->modifiers & DuiLib::kBackendLeftButton);
    const BackendEvent* move = sink.Last(BackendEventType::MouseMove);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->x, 50);

    driver_->Click(160, 170, 3);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::ButtonUp) == 2; }));
    EXPECT_EQ(sink.Last(BackendEventType::ButtonUp)->button, BackendButton::Right);

    driver_->Press(4);
    driver_->Release(4);
    driver_->Press(5);
    driver_->Release(5);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::Wheel) == 2; }));
    std::vector<int> deltas;
    for (const auto& e : sink.events)
        if (e.type == BackendEventType::Wheel) deltas.push_back(e.wheelDelta);
    EXPECT_EQ(deltas, (std::vector<int>{120, -120}));

    driver_->MoveTo(5, 1015);
    EXPECT_TRUE(Until([&] { return sink.Count(BackendEventType::MouseLeave) >= 1; }));
}

// A window thread that falls behind reads two clicks at once: they keep the
// times the user gave them, so two clicks far apart never read as a double
// click.
TEST_F(X11BackendTest, ClicksReadLateKeepTheTimesTheyHappened) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 400, 300}, sink);
    ShowAndWait(w);
    Settle();
    // A click read at once, then two read together long after.
    driver_->Click(150, 160, 1);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::ButtonUp) == 1; }));
    sink.events.clear();
    constexpr std::uint32_t kPause = 700;  // longer than a double click's
    driver_->Click(150, 160, 1);
    // The pause the user makes between the clicks, not a wait for anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPause));
    driver_->Click(150, 160, 1);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::ButtonDown) == 2; }));
    std::vector<std::uint32_t> downs;
    for (const auto& e : sink.events)
        if (e.type == BackendEventType::ButtonDown) downs.push_back(e.time);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_GE(downs[1] - downs[0], kPause);
}

TEST_F(X11BackendTest, TypingReachesTheActiveWindowAsKeysAndCharacters) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 400, 300}, sink);
    ShowAndWait(w);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::Activated) == 1; }));
    sink.events.clear();

    driver_->Key(XK_a);
    driver_->Key(XK_b, true);
    driver_->Key(XK_1);
    driver_->Key(XK_Return);
    driver_->Key(XK_Left);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::KeyUp) >= 6; }));
    EXPECT_EQ(sink.Text(), U"aB1\r");
    std::vector<std::uint32_t> keys;
    for (const auto& e : sink.events)
        if (e.type == BackendEventType::KeyDown) keys.push_back(e.virtualKey);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{'A', 0xA0 /* left shift */, 'B', '1', 0x0D, 0x25}));
    for (const auto& e : sink.events) {
        if (e.type == BackendEventType::KeyDown && e.virtualKey == 'A') {
            EXPECT_EQ(e.scanCode, 0x1Eu);
            EXPECT_FALSE(e.repeat);
        }
        if (e.type == BackendEventType::KeyDown && e.virtualKey == 'B') {
            EXPECT_TRUE(e.modifiers & DuiLib::kBackendShift);
        }
    }
    // The arrow key types nothing.
    EXPECT_EQ(sink.Count(BackendEventType::Char), 4);

    // Letters beyond ASCII arrive as their code points.
    sink.events.clear();
    driver_->KeySymbol(XK_eacute);
    driver_->KeySymbol(0x1000416);  // Cyrillic capital zhe, by its Unicode key symbol
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::Char) >= 2; }));
    EXPECT_EQ(sink.Text(), U"\u00e9\u0416");
}

TEST_F(X11BackendTest, DisabledOwnerTakesNoInputAndHandsFocusToItsModalWindow) {
    RecordingSink owner_sink, dialog_sink;
    X11Window* owner = Open({100, 100, 600, 500}, owner_sink);
    ShowAndWait(owner);
    X11Window* dialog = Open({250, 200, 450, 350}, dialog_sink, owner);
    owner->SetEnabled(false);
    ShowAndWait(dialog);
    ASSERT_TRUE(Until([&] { return dialog_sink.Count(BackendEventType::Activated) >= 1; }));
    // The owner is asked to come forward: its modal window stays above it.
    owner->Activate();
    Settle();
    dialog_sink.events.clear();
    owner_sink.events.clear();

    driver_->Click(120, 120);  // on the owner, outside the dialog
    driver_->Key(XK_x);
    Settle();
    EXPECT_EQ(owner_sink.Count(BackendEventType::ButtonDown), 0);
    EXPECT_EQ(owner_sink.Count(BackendEventType::KeyDown), 0);
    EXPECT_EQ(dialog_sink.Text(), U"x");

    driver_->Click(300, 250);  // the dialog lies above the owner there
    ASSERT_TRUE(Until([&] { return dialog_sink.Count(BackendEventType::ButtonUp) == 1; }));
    EXPECT_EQ(dialog_sink.Last(BackendEventType::ButtonDown)->x, 50);
    EXPECT_EQ(owner_sink.Count(BackendEventType::ButtonDown), 0);

    // Enabled again, the owner takes clicks.
    owner->SetEnabled(true);
    driver_->Click(120, 120);
    EXPECT_TRUE(Until([&] { return owner_sink.Count(BackendEventType::ButtonUp) == 1; }));
}

TEST_F(X11BackendTest, PopupOpensAtThePointerAndCaptureKeepsItsEvents) {
    RecordingSink main_sink, menu_sink;
    X11Window* main = Open({100, 100, 600, 500}, main_sink);
    ShowAndWait(main);
    driver_->MoveTo(320, 240);
    int cx = 0, cy = 0;
    backend_->GetCursorPos(cx, cy);
    EXPECT_EQ(cx, 320);
    EXPECT_EQ(cy, 240);
    X11Window* menu = Open({cx, cy, cx + 120, cy + 90}, menu_sink, main, true);
    ShowAndWait(menu, BackendShowCommand::ShowNoActivate);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(driver_->Geometry(menu->xid(), x, y, w, h));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    menu->SetCapture(true);
    Settle();
    main_sink.events.clear();

    driver_->Click(150, 150);  // outside the menu, over the main window
    ASSERT_TRUE(Until([&] { return menu_sink.Count(BackendEventType::ButtonDown) == 1; }));
    EXPECT_EQ(menu_sink.Last(BackendEventType::ButtonDown)->x, 150 - 320);
    EXPECT_EQ(main_sink.Count(BackendEventType::ButtonDown), 0);

    menu->SetCapture(false);
    driver_->Click(150, 150);
    EXPECT_TRUE(Until([&] { return main_sink.Count(BackendEventType::ButtonDown) == 1; }));
}

// A window that took the pointer for a press and opened a list over itself
// before it read that press's release: a click the user gives in the list
// meanwhile is queued for the capturing window, inside its own area. Once
// the capture has ended it reaches the list, where it was given.
TEST_F(X11BackendTest, AClickQueuedForACaptureReachesTheWindowLyingOverTheCapturingOne) {
    RecordingSink main_sink, list_sink;
    X11Window* main = Open({100, 100, 600, 500}, main_sink);
    ShowAndWait(main);
    X11Window* list = Open({200, 200, 320, 290}, list_sink, main, true);
    ShowAndWait(list, BackendShowCommand::ShowNoActivate);
    main->SetCapture(true);
    Settle();
    main_sink.events.clear();
    list_sink.events.clear();

    driver_->Click(250, 240);  // over the list; the server gives it to the capture
    main->SetCapture(false);   // the earlier release read: the capture ends
    ASSERT_TRUE(Until([&] { return list_sink.Count(BackendEventType::ButtonUp) == 1; }));
    const BackendEvent* down = list_sink.Last(BackendEventType::ButtonDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->x, 50);
    EXPECT_EQ(down->y, 40);
    EXPECT_EQ(main_sink.Count(BackendEventType::ButtonDown), 0);
    EXPECT_EQ(main_sink.Count(BackendEventType::ButtonUp), 0);

    // A click on the capturing window's own free area stays there.
    main->SetCapture(true);
    Settle();
    driver_->Click(150, 150);
    main->SetCapture(false);
    ASSERT_TRUE(Until([&] { return main_sink.Count(BackendEventType::ButtonUp) == 1; }));
    EXPECT_EQ(main_sink.Last(BackendEventType::ButtonDown)->x, 50);
    EXPECT_EQ(list_sink.Count(BackendEventType::ButtonDown), 1);
}

TEST_F(X11BackendTest, ShowStatesMoveSizeAndCloseRequest) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 400, 300}, sink);
    ShowAndWait(w);
    w->SetRect({50, 60, 50 + 500, 60 + 400});
    EXPECT_EQ(sink.Last(BackendEventType::Moved)->x, 50);
    EXPECT_EQ(sink.Last(BackendEventType::Resized)->width, 500);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(Until([&] { return driver_->Geometry(w->xid(), x, y, width, height) && width == 500; }));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(height, 400);

    w->Show(BackendShowCommand::Maximize);
    EXPECT_EQ(w->GetShowState(), BackendShowState::Maximized);
    const BackendRect area = backend_->GetWorkArea();
    EXPECT_EQ(w->GetRect().Width(), area.Width());
    w->Show(BackendShowCommand::Restore);
    EXPECT_EQ(w->GetRect().left, 50);
    EXPECT_EQ(w->GetRect().Width(), 500);

    w->Show(BackendShowCommand::Hide);
    EXPECT_TRUE(Until([&] { return !driver_->Viewable(w->xid()); }));
    EXPECT_EQ(sink.Last(BackendEventType::StateChanged)->state, BackendShowState::Hidden);

    // The window manager's close button arrives as a close request.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w->xid();
    e.xclient.message_type = XInternAtom(driver_->display(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(driver_->display(), "WM_DELETE_WINDOW", False));
    XSendEvent(driver_->display(), w->xid(), False, NoEventMask, &e);
    XSync(driver_->display(), False);
    EXPECT_TRUE(Until([&] { return sink.Count(BackendEventType::CloseRequest) == 1; }));
}

TEST_F(X11BackendTest, ScreenMetricsAndDpi) {
    const BackendRect screen = backend_->GetScreenRect();
    EXPECT_EQ(screen.Width(), DisplayWidth(driver_->display(), 0));
    EXPECT_EQ(screen.Height(), DisplayHeight(driver_->display(), 0));
    // The fixture's server runs at 96 dots per inch.
    EXPECT_EQ(backend_->GetDpi(), 96);
}

TEST_F(X11BackendTest, ClipboardTextTravelsBetweenConnections) {
    auto other = OpenX11Backend();
    ASSERT_NE(other, nullptr);
    const std::wstring text = L"Profile \u00e9\u4e2d 1";
    backend_->SetClipboardText(text);
    EXPECT_EQ(backend_->GetClipboardText(), text);
    // The owner must serve the request while the other side waits.
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        while (!stop) Pump();
    });
    const std::wstring got = other->GetClipboardText();
    stop = true;
    owner.join();
    EXPECT_EQ(got, text);
}

}  // namespace
}  // namespace tavrik::x11

namespace tavrik::x11 {
namespace {

TEST_F(X11BackendTest, ScreenResizeIsADisplayChangeWithNewMetrics) {
    RecordingSink sink;
    X11Window* w = Open({10, 10, 110, 110}, sink);
    ShowAndWait(w);
    test::TemporaryScreenSize screen(driver_->display(), 1024, 768);
    const bool resized = screen.Resized();
    const int old_w = screen.OldWidth();
    const bool changed = resized && Until([&] { return sink.Count(BackendEventType::DisplayChanged) >= 1; });
    const BackendRect during = backend_->GetScreenRect();
    screen.Restore();
    if (!resized) GTEST_SKIP() << "this X server cannot change its screen size";
    ASSERT_TRUE(changed);
    EXPECT_EQ(sink.Last(BackendEventType::DisplayChanged)->width, 1024);
    EXPECT_EQ(sink.Last(BackendEventType::DisplayChanged)->height, 768);
    EXPECT_EQ(during.Width(), 1024);
    EXPECT_TRUE(Until([&] { return backend_->GetScreenRect().Width() == old_w; }));
}

TEST_F(X11BackendTest, MonitorsAndTrayPlace) {
    const auto monitors = backend_->MonitorRects();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors[0].Width(), backend_->GetScreenRect().Width());
    BackendRect tray_rect;
    EXPECT_FALSE(backend_->TrayRect(tray_rect));
    test::TestTrayManager tray;
    ASSERT_TRUE(backend_->TrayRect(tray_rect));
    EXPECT_EQ(tray_rect.left, 900);
    EXPECT_EQ(tray_rect.top, 0);
    EXPECT_EQ(tray_rect.Width(), 200);
}

}  // namespace
}  // namespace tavrik::x11

namespace tavrik::x11 {
namespace {

TEST_F(X11BackendTest, CaptionDragMovesTheWindowWithoutAWindowManager) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 400, 300}, sink);
    ShowAndWait(w);
    Settle();
    driver_->MoveTo(150, 110);
    driver_->Press(1);
    ASSERT_TRUE(Until([&] { return sink.Count(BackendEventType::ButtonDown) == 1; }));
    w->BeginMove();  // what the UI does for a press on its caption
    driver_->MoveTo(250, 160);
    driver_->MoveTo(350, 210);
    ASSERT_TRUE(Until([&] { return w->GetRect().left == 300; }));
    driver_->Release(1);
    Settle();
    EXPECT_EQ(w->GetRect().top, 200);
    EXPECT_EQ(w->GetRect().Width(), 300);
    EXPECT_EQ(sink.Last(BackendEventType::Moved)->x, 300);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver_->Geometry(w->xid(), x, y, width, height));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    // The move ended with the button: the pointer moves alone again.
    driver_->MoveTo(500, 500);
    Settle();
    EXPECT_EQ(w->GetRect().left, 300);
}

TEST_F(X11BackendTest, RoundCornersCutTheWindowShape) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 300, 250}, sink);
    ShowAndWait(w);
    cairo_surface_t* picture = SolidPicture(200, 150, 1, 1, 1);
    w->Present(picture, {0, 0, 200, 150});
    cairo_surface_destroy(picture);
    w->SetRoundCorner(40, 40);
    auto screen = screen::OpenX11ScreenSource();
    ASSERT_NE(screen, nullptr);
    std::vector<std::uint32_t> px;
    // The root shows through at the very corner; the middle is the window's.
    EXPECT_TRUE(Until([&] { return screen->Capture(100, 100, 1, 1, px) && px[0] != 0xFFFFFF; }));
    EXPECT_TRUE(Until([&] { return screen->Capture(200, 175, 1, 1, px) && px[0] == 0xFFFFFF; }));
    w->SetRoundCorner(0, 0);
    EXPECT_TRUE(Until([&] { return screen->Capture(100, 100, 1, 1, px) && px[0] == 0xFFFFFF; }));
}

// The shape follows the size the window has when it is mapped: a hidden
// window resized after its corners were set is shaped at its last size.
TEST_F(X11BackendTest, AHiddenWindowIsShapedAtTheSizeItIsMappedWith) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 300, 250}, sink);
    w->SetRoundCorner(40, 40);
    w->SetRect({100, 100, 420, 320});
    Display* d = backend_->display();
    auto shape = [&] {
        int count = 0, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(d, w->xid(), ShapeBounding, &count, &ordering);
        std::vector<XRectangle> out(rects, rects + count);
        if (rects) XFree(rects);
        return out;
    };
    auto inside = [](const std::vector<XRectangle>& rects, int x, int y) {
        return std::any_of(rects.begin(), rects.end(), [&](const XRectangle& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    };
    ShowAndWait(w);
    const std::vector<XRectangle> rects = shape();
    const struct {
        int x, y;
        bool in;
    } points[] = {{0, 0, false},  {319, 0, false},  {0, 219, false}, {319, 219, false},
                  {160, 0, true}, {160, 219, true}, {0, 110, true},  {319, 110, true}};
    for (const auto& p : points) EXPECT_EQ(inside(rects, p.x, p.y), p.in) << p.x << "," << p.y;
}

// The mask's bits are those of the alpha at least half, whatever the bit
// order of the server, across the byte boundaries of a row.
TEST_F(X11BackendTest, MaskFromAlphaSetsTheBitsOfTheHalfOpaquePixels) {
    Display* d = backend_->display();
    constexpr int kWidth = 19, kHeight = 3;
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
    unsigned char* data = cairo_image_surface_get_data(alpha);
    const int stride = cairo_image_surface_get_stride(alpha);
    const unsigned char values[] = {0, 127, 128, 255, 1, 200, 64};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) data[y * stride + x] = values[(x + 2 * y) % std::size(values)];
    cairo_surface_mark_dirty(alpha);
    const Pixmap mask = MaskFromAlpha(d, backend_->root(), alpha);
    XImage* read = XGetImage(d, mask, 0, 0, kWidth, kHeight, 1, XYPixmap);
    ASSERT_NE(read, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(XGetPixel(read, x, y), data[y * stride + x] >= 128 ? 1u : 0u) << x << "," << y;
    XDestroyImage(read);
    XFreePixmap(d, mask);
    cairo_surface_destroy(alpha);
}

TEST_F(X11BackendTest, TopMostAndIconAreAnnouncedToTheWindowManager) {
    RecordingSink sink;
    X11Window* w = Open({100, 100, 300, 250}, sink);
    Display* d = driver_->display();
    auto atoms_of = [&](const char* name) {
        std::vector<Atom> out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w->xid(), XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data)
            out.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        if (data) XFree(data);
        return out;
    };
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    // Our requests reach the server before the driver's reads.
    w->SetTopMost(true);
    XSync(backend_->display(), False);
    auto states = atoms_of("_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), above), states.end());
    w->SetTopMost(false);
    XSync(backend_->display(), False);
    states = atoms_of("_NET_WM_STATE");
    EXPECT_EQ(std::find(states.begin(), states.end(), above), states.end());

    cairo_surface_t* icon = SolidPicture(16, 16, 1, 0, 0);
    w->SetIcon(icon);
    cairo_surface_destroy(icon);
    XSync(backend_->display(), False);
    const auto values = atoms_of("_NET_WM_ICON");  // longs, read the same way
    ASSERT_EQ(values.size(), 2u + 16 * 16);
    EXPECT_EQ(values[0], 16u);
    EXPECT_EQ(values[1], 16u);
    EXPECT_EQ(values[2] & 0xFFFFFFFFu, 0xFFFF0000u);  // opaque red, ARGB
}

}  // namespace
}  // namespace tavrik::x11

namespace tavrik::x11 {
namespace {

TEST_F(X11BackendTest, DesktopDpiSettingIsFollowed) {
    RecordingSink sink;
    X11Window* w = Open({10, 10, 110, 110}, sink);
    ShowAndWait(w);
    Display* d = driver_->display();
    const Atom resources = XInternAtom(d, "RESOURCE_MANAGER", False);
    const std::string setting = "Xft.dpi:\t144\n";
    XChangeProperty(d, DefaultRootWindow(d), resources, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(setting.data()), static_cast<int>(setting.size()));
    XSync(d, False);
    const bool changed = Until([&] { return sink.Count(BackendEventType::DisplayChanged) == 1; });
    const int dpi = backend_->GetDpi();
    XDeleteProperty(d, DefaultRootWindow(d), resources);
    XSync(d, False);
    EXPECT_TRUE(changed);
    EXPECT_EQ(dpi, 144);
    // Without the setting the screen's size decides again (96 here).
    EXPECT_TRUE(Until([&] { return sink.Count(BackendEventType::DisplayChanged) == 2; }));
    EXPECT_EQ(backend_->GetDpi(), 96);
}

}  // namespace
}  // namespace tavrik::x11

namespace tavrik::x11 {
namespace {

// The root's work area properties as a window manager sets them, taken away
// again when the test ends (the fixture's display has none).
class RootWorkArea {
public:
    explicit RootWorkArea(Display* d) : d_(d) {}
    ~RootWorkArea() {
        XDeleteProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False));
        XDeleteProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_CURRENT_DESKTOP", False));
        XSync(d_, False);
    }
    void Set(const std::vector<long>& areas, long currentDesktop) {
        XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(areas.data()),
                        static_cast<int>(areas.size()));
        XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&currentDesktop), 1);
        XSync(d_, False);
    }

private:
    Display* d_;
};

std::string Text(const BackendRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(X11BackendTest, TheWorkAreaAtAPointIsItsMonitorLessTheCurrentDesktopsPanels) {
    const BackendRect screen = backend_->GetScreenRect();
    // No window manager: the whole monitor, which is the whole screen here.
    EXPECT_EQ(Text(backend_->GetWorkAreaAt(10, 10)), Text(screen));
    {
        RootWorkArea area(driver_->display());
        // Two desktops; on the second, the current one, panels at the top
        // and the bottom.
        area.Set({0, 0, screen.Width(), screen.Height(), 0, 30, screen.Width(), screen.Height() - 60}, 1);
        const BackendRect panels{0, 30, screen.Width(), screen.Height() - 30};
        EXPECT_EQ(Text(backend_->GetWorkArea()), Text(panels));
        EXPECT_EQ(Text(backend_->GetWorkAreaAt(screen.Width() - 1, screen.Height() - 1)), Text(panels));
        // Beside the screen: the nearest monitor's.
        EXPECT_EQ(Text(backend_->GetWorkAreaAt(screen.Width() + 50, 5)), Text(panels));
        area.Set({0, 0, screen.Width(), screen.Height(), 0, 30, screen.Width(), screen.Height() - 60}, 0);
        EXPECT_EQ(Text(backend_->GetWorkAreaAt(10, 10)), Text(screen));
    }
    EXPECT_EQ(Text(backend_->GetWorkAreaAt(10, 10)), Text(screen));
}

}  // namespace
}  // namespace tavrik::x11
