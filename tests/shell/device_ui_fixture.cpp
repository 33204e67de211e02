/*
 * Provides device-control tests with a headless display, skinned windows built from XML, synthetic
 * mouse input and pixel reads. SetUp installs a fresh headless backend and points the UI's
 * resources at the test's temporary folder. Open creates each window and keeps it in windows_;
 * TearDown destroys them before removing the backend. The input helpers share clock_ as the event
 * timestamp, so every gesture is stamped later than the one before.
 */
#include "tests/shell/device_ui_fixture.h"

#include <cairo.h>

#include "platform/files/folders.h"
#include "shell/controls/device_controls_registry.h"

namespace devtest {

// The loop stops after 10000 messages, so a message that keeps posting itself cannot hang a test.
void Pump() {
    win::MSG msg;
    for (int i = 0; i < 10000 && win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE); ++i) {
        // WM_QUIT is posted again so that an outer message loop still sees it.
        if (msg.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (CPaintManagerUI::TranslateMessage(&msg)) continue;
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

void SkinWindow::Notify(TNotifyUI& msg) {
    // A notification with no sender is recorded with an empty sender name.
    notes.push_back({msg.sType.str(), msg.pSender ? msg.pSender->GetName().str() : L""});
    WindowImplBase::Notify(msg);
}

int SkinWindow::Count(const std::wstring& type, const std::wstring& sender) const {
    int n = 0;
    for (const Note& note : notes)
        if (note.type == type && (sender.empty() || note.sender == sender)) ++n;
    return n;
}

void DeviceUiTest::SetUp() {
    auto backend = std::make_unique<HeadlessBackend>();
    // The raw pointer is kept before ownership moves into SetDisplayBackend, so Inject can reach
    // the backend later.
    display_ = backend.get();
    SetDisplayBackend(std::move(backend));
    CPaintManagerUI::SetResourcePath(win::FromUtf8(dir_.Path().string()).c_str());
    CPaintManagerUI::SetAllDPI(96);
    // Resources cached by an earlier test in the same process are dropped here.
    CResourceManager::GetInstance()->Release();
    RegisterDeviceControls();
    TakeUIProblems();
}

void CloseAll(std::vector<SkinWindow*>& windows) {
    for (SkinWindow* w : windows) {
        // The native window is destroyed before its object is deleted.
        if (w->GetHWND()) win::DestroyWindow(w->GetHWND());
        delete w;
    }
    windows.clear();
    // Messages produced by the destruction are handled before the resource manager and paint
    // manager are shut down.
    Pump();
    CResourceManager::GetInstance()->Release();
    CPaintManagerUI::Term();
}

void DeviceUiTest::TearDown() {
    // Windows are closed while the headless backend is still installed.
    CloseAll(windows_);
    SetDisplayBackend(nullptr);
}

SkinWindow* DeviceUiTest::Open(const std::string& xml, int width, int height) {
    auto* w = new SkinWindow(win::FromUtf8(xml));
    // The window is tracked before Create, so TearDown deletes it even if creation fails.
    windows_.push_back(w);
    w->Create(nullptr, L"device test", UI_WS_POPUP | UI_WS_VISIBLE, 0, 0, 0, width, height);
    Pump();
    Repaint(w);
    return w;
}

HeadlessWindow* DeviceUiTest::Surface(SkinWindow* w) const {
    return static_cast<HeadlessWindow*>(w->GetBackendWindow());
}

void DeviceUiTest::Repaint(SkinWindow* w) {
    w->pm().Invalidate();
    w->pm().Paint();
    Pump();
}

uint32_t DeviceUiTest::PixelAt(SkinWindow* w, int x, int y) const { return Surface(w)->PixelAt(x, y); }

void DeviceUiTest::Inject(SkinWindow* w, BackendEventType type, POINT at, uint32_t time) {
    BackendEvent e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    e.time = time;
    e.button = BackendButton::Left;
    // Each move carries the left-button modifier, so it reads as a drag with the button held,
    // including the move that comes before the press.
    if (type == BackendEventType::MouseMove) e.modifiers = kBackendLeftButton;
    display_->Inject(Surface(w), e);
    Pump();
}

void DeviceUiTest::Drag(SkinWindow* w, POINT from, const std::vector<POINT>& path) {
    // With clock_ at 10000, the press is stamped 12000 and three path points get 12001 to 12003,
    // followed by the release at 12004.
    clock_ += 2000;  // far from any earlier press: never a double click
    Inject(w, BackendEventType::MouseMove, from, clock_);
    Inject(w, BackendEventType::ButtonDown, from, clock_);
    POINT last = from;
    for (POINT p : path) {
        Inject(w, BackendEventType::MouseMove, p, ++clock_);
        last = p;
    }
    Inject(w, BackendEventType::ButtonUp, last, ++clock_);
}

void DeviceUiTest::Click(SkinWindow* w, POINT at) { Drag(w, at, {}); }

void DeviceUiTest::DoubleClick(SkinWindow* w, POINT at) {
    clock_ += 2000;
    Inject(w, BackendEventType::MouseMove, at, clock_);
    Inject(w, BackendEventType::ButtonDown, at, clock_);
    // Both clicks fall within 110 ms. The 200 added afterwards puts clock_ past every stamp used
    // here.
    Inject(w, BackendEventType::ButtonUp, at, clock_ + 10);
    Inject(w, BackendEventType::ButtonDown, at, clock_ + 100);
    Inject(w, BackendEventType::ButtonUp, at, clock_ + 110);
    clock_ += 200;
}

void DeviceUiTest::WriteSolidPng(const std::string& name, int width, int height, uint32_t argb) {
    devtest::WriteSolidPng(dir_.Path() / name, width, height, argb);
}

void WriteSolidPng(const std::filesystem::path& file, int width, int height, uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    // Channels are taken from 0xAARRGGBB. For example, 0xFF00FF00 gives alpha 1, red 0, green 1
    // and blue 0.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

POINT CentreOf(CControlUI* control) {
    const RECT& r = control->GetPos();
    // Integer division rounds down for positive sums. For example, left 10 and right 21 give 15.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace devtest

// Fontconfig, Pango and GLib keep process-wide caches that they never free;
// they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libpangoft2\nleak:libpangocairo\nleak:libglib\nleak:libgobject\n"
           "leak:libharfbuzz\nleak:libcairo\nleak:libpixman\nleak:libfreetype\n";
}
