/*
 * Provides a display backend that keeps windows and tray icons in memory with no real screen; it
 * serves as the default until another backend is installed. The backend lists windows bottom to
 * top, and raising a window moves it to the end of the list. Inject routes synthetic input through
 * modal redirection, enabled and visible checks, and resize drags, and it tracks a cursor
 * position. Each HeadlessWindow reports state, move, resize and activation events to its sink. A
 * window's destructor unregisters it through Forget. Present copies dirty regions into a private
 * surface, which PixelAt and WritePng read.
 */
#include "platform/ui/headless_backend.h"

#include "platform/ui/work_area.h"

#include <algorithm>

namespace DuiLib {

namespace {

std::unique_ptr<IDisplayBackend>& BackendSlot() {
    // Created at first use as a function-local static; it holds whichever backend is current.
    static std::unique_ptr<IDisplayBackend> backend;
    return backend;
}

bool IsInput(BackendEventType type) {
    switch (type) {
        case BackendEventType::MouseMove:
        case BackendEventType::ButtonDown:
        case BackendEventType::ButtonUp:
        case BackendEventType::Wheel:
        case BackendEventType::KeyDown:
        case BackendEventType::KeyUp:
        case BackendEventType::Char:
            return true;
        default:
            return false;
    }
}

}  // namespace

IDisplayBackend& GetDisplayBackend() {
    auto& slot = BackendSlot();
    // A HeadlessBackend is created on first use if no backend has been installed.
    if (!slot) slot = std::make_unique<HeadlessBackend>();
    return *slot;
}

// Installing a backend destroys the previous one held in the slot.
void SetDisplayBackend(std::unique_ptr<IDisplayBackend> backend) { BackendSlot() = std::move(backend); }

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<IBackendWindow> HeadlessBackend::CreateWindow(const BackendWindowParams& params,
                                                              IBackendWindowSink* sink) {
    auto window = std::make_unique<HeadlessWindow>(this, params, sink);
    // The backend keeps only a raw pointer; the caller owns the window. A new window goes on top
    // of the order.
    windows_.push_back(window.get());
    return window;
}

std::unique_ptr<IBackendTrayIcon> HeadlessBackend::CreateTrayIcon(IBackendWindowSink* sink) {
    auto tray = std::make_unique<HeadlessTrayIcon>(this, sink);
    trays_.push_back(tray.get());
    return tray;
}

void HeadlessBackend::SetScreen(int width, int height, int dpi) {
    screen_ = {0, 0, width, height};
    dpi_ = dpi;
}

BackendRect HeadlessBackend::GetWorkAreaAt(int x, int y) const {
    // With no monitors listed, the single work area is returned.
    if (monitors_.empty()) return GetWorkArea();
    return WorkAreaAt(monitors_, workArea_, x, y);
}

void HeadlessBackend::ChangeDisplay(int width, int height, int dpi, int bitsPerPixel) {
    SetScreen(width, height, dpi);
    BackendEvent e;
    e.type = BackendEventType::DisplayChanged;
    e.width = width;
    e.height = height;
    e.bitsPerPixel = bitsPerPixel;
    // A window may close while it handles the change: deliver only to those
    // still here.
    const std::vector<HeadlessWindow*> all = windows_;
    // Iterates a copy, and checks each window is still registered before delivering, because a
    // handler may destroy windows.
    for (HeadlessWindow* w : all)
        if (std::find(windows_.begin(), windows_.end(), w) != windows_.end() && w->Sink()) w->Sink()->OnBackendEvent(e);
}

HeadlessWindow* HeadlessBackend::TopVisibleWindow() const {
    // The scan runs from the end because the last window in the list is the topmost.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->IsVisible()) return *it;
    return nullptr;
}

HeadlessWindow* HeadlessBackend::WindowAt(int x, int y) const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        const BackendRect r = (*it)->GetRect();
        // Edges are half-open: a window at left 0 with right 100 does not contain x = 100.
        if ((*it)->IsVisible() && x >= r.left && x < r.right && y >= r.top && y < r.bottom) return *it;
    }
    return nullptr;
}

IBackendWindow* HeadlessBackend::OwnWindowAt(int x, int y) { return WindowAt(x, y); }

IBackendWindow* HeadlessBackend::FocusedWindow() { return ActiveWindow(); }

void HeadlessBackend::SetModal(HeadlessWindow* window, bool modal) { modal_.Set(window, modal); }

// Only the backend's own windows are set modal.
HeadlessWindow* HeadlessBackend::ModalHolding(const HeadlessWindow* window) const {
    return static_cast<HeadlessWindow*>(modal_.Holding(window));
}

void HeadlessBackend::Inject(HeadlessWindow* window, const BackendEvent& event) {
    // Windows that are not registered, such as ones already destroyed, receive nothing.
    if (!window || std::find(windows_.begin(), windows_.end(), window) == windows_.end()) return;
    if (event.type == BackendEventType::KeyDown || event.type == BackendEventType::KeyUp ||
        event.type == BackendEventType::Char) {
        // Only keyboard events are redirected to an enabled modal window that holds the target;
        // mouse events are not.
        if (HeadlessWindow* modal = ModalHolding(window); modal && modal->IsEnabled()) window = modal;
    }
    // The enabled and visible test runs after redirection, so a modal window can receive keys
    // aimed at a disabled owner.
    if (IsInput(event.type) && (!window->IsEnabled() || !window->IsVisible())) return;
    if (window->IsResizing() && (event.type == BackendEventType::MouseMove ||
                                 (event.type == BackendEventType::ButtonUp && event.button == BackendButton::Left))) {
        // A resize drag holds the pointer, as a window manager's does.
        BackendRect r = window->GetRect();
        // Event coordinates are window-relative: a window at (100, 200) and an event at (10, 5)
        // put the cursor at (110, 205). The resize drag consumes the event, so the sink never sees
        // it.
        SetCursorPos(r.left + event.x, r.top + event.y);
        if (event.type == BackendEventType::MouseMove)
            window->ResizeMotion(cursorX_, cursorY_);
        else
            window->EndResize();
        return;
    }
    if (event.type == BackendEventType::MouseMove || event.type == BackendEventType::ButtonDown ||
        event.type == BackendEventType::ButtonUp) {
        BackendRect r = window->GetRect();
        // Only pointer events move the tracked cursor.
        SetCursorPos(r.left + event.x, r.top + event.y);
    }
    if (window->Sink()) window->Sink()->OnBackendEvent(event);
}

void HeadlessBackend::Click(HeadlessWindow* window, int x, int y, uint32_t modifiers) {
    // Sends a move, a press and a release at one point, each through Inject, so the modal and
    // enabled rules apply to all three.
    BackendEvent e;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    e.button = BackendButton::Left;
    e.type = BackendEventType::MouseMove;
    Inject(window, e);
    e.type = BackendEventType::ButtonDown;
    Inject(window, e);
    e.type = BackendEventType::ButtonUp;
    Inject(window, e);
}

void HeadlessBackend::Raise(HeadlessWindow* window) {
    auto it = std::find(windows_.begin(), windows_.end(), window);
    // Unknown windows are ignored.
    if (it == windows_.end()) return;
    windows_.erase(it);
    windows_.push_back(window);
}

void HeadlessBackend::Forget(HeadlessWindow* window) {
    // Removes the window from the order, the modal record and the other windows' owner links. A
    // pending deferred activation that targets it is dropped, and one that waits on it as the
    // popup runs now.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    modal_.Forget(window);
    for (HeadlessWindow* owned : windows_) owned->ForgetOwner(window);
    if (window == deferredTarget_) deferredTarget_ = deferredFor_ = nullptr;
    PopupGone(window);
}

HeadlessWindow* HeadlessBackend::ActiveWindow() const {
    for (HeadlessWindow* w : windows_)
        if (w->IsActive()) return w;
    return nullptr;
}

void HeadlessBackend::PopupGone(HeadlessWindow* popup) {
    // Reacts only to the popup a deferred activation waits on. The target is activated only if it
    // is still visible.
    if (popup == nullptr || popup != deferredFor_) return;
    HeadlessWindow* target = deferredTarget_;
    deferredTarget_ = deferredFor_ = nullptr;
    if (target && target->IsVisible()) target->Activate();
}

void HeadlessBackend::ForgetTray(HeadlessTrayIcon* tray) {
    trays_.erase(std::remove(trays_.begin(), trays_.end(), tray), trays_.end());
}

// restoreRect_ starts as the initial rect, so Restore without an earlier Maximize keeps the
// current geometry.
HeadlessWindow::HeadlessWindow(HeadlessBackend* backend, const BackendWindowParams& params, IBackendWindowSink* sink)
    : backend_(backend),
      sink_(sink),
      rect_(params.rect),
      restoreRect_(params.rect),
      title_(params.title),
      owner_(params.owner),
      popup_(params.popup),
      topMost_(params.topMost) {}

HeadlessWindow::~HeadlessWindow() {
    // Unregisters first, so the backend never keeps a pointer to a destroyed window.
    backend_->Forget(this);
    if (picture_) cairo_surface_destroy(picture_);
}

void HeadlessWindow::SetState(BackendShowState state) {
    // An unchanged state sends no event, and leaving Normal cancels any resize drag.
    if (state == state_) return;
    state_ = state;
    if (state != BackendShowState::Normal) resizing_ = false;
    BackendEvent e;
    e.type = BackendEventType::StateChanged;
    e.state = state;
    if (sink_) sink_->OnBackendEvent(e);
}

void HeadlessWindow::Show(BackendShowCommand command) {
    switch (command) {
        case BackendShowCommand::Hide:
            SetState(BackendShowState::Hidden);
            // Hiding a popup also lets a deferred activation finish.
            backend_->PopupGone(this);
            break;
        case BackendShowCommand::Show:
            // A minimized window keeps its state here but is still activated.
            if (state_ == BackendShowState::Hidden) SetState(BackendShowState::Normal);
            Activate();
            break;
        case BackendShowCommand::ShowNoActivate:
            if (state_ == BackendShowState::Hidden) SetState(BackendShowState::Normal);
            break;
        case BackendShowCommand::Minimize:
            SetState(BackendShowState::Minimized);
            break;
        case BackendShowCommand::Maximize:
            // The pre-maximize rect is saved only on the first Maximize, so repeating it does not
            // overwrite the rect that Restore brings back.
            if (state_ != BackendShowState::Maximized) restoreRect_ = rect_;
            SetState(BackendShowState::Maximized);
            SetRect(backend_->GetWorkArea());
            Activate();
            break;
        case BackendShowCommand::Restore:
            if (state_ == BackendShowState::Maximized) {
                SetState(BackendShowState::Normal);
                SetRect(restoreRect_);
            } else {
                SetState(BackendShowState::Normal);
            }
            Activate();
            break;
    }
}

void HeadlessWindow::BeginResize(BackendResizeEdge edge) {
    // The request is counted even when a maximized or minimized window refuses to start a drag.
    ++resizeRequests_;
    if (state_ == BackendShowState::Maximized || state_ == BackendShowState::Minimized) return;
    resizing_ = true;
    resizeEdge_ = edge;
    resizeStart_ = rect_;
    // Records the start rect and cursor; each motion is applied to these rather than to the
    // previous step, so rounding never accumulates.
    backend_->GetCursorPos(resizeFromX_, resizeFromY_);
}

void HeadlessWindow::ResizeMotion(int screenX, int screenY) {
    // For example, a drag started at (500, 300) with the cursor now at (520, 290) resizes the
    // start rect by dx 20 and dy -10.
    SetRect(
        ResizeByEdge(resizeStart_, resizeEdge_, screenX - resizeFromX_, screenY - resizeFromY_, minSize_, maxSize_));
}

void HeadlessWindow::SetSizeLimits(BackendSize minimum, BackendSize maximum) {
    minSize_ = minimum;
    maxSize_ = maximum;
    const BackendRect clamped = ClampToSizeLimits(rect_, minSize_, maxSize_);
    // The rect is re-set only when clamping changed its size.
    if (clamped.Width() != rect_.Width() || clamped.Height() != rect_.Height()) SetRect(clamped);
}

void HeadlessWindow::SetRect(const BackendRect& rect) {
    BackendRect old = rect_;
    rect_ = ClampToSizeLimits(rect, minSize_, maxSize_);
    // After clamping, a negative width or height is raised to zero.
    if (rect_.right < rect_.left) rect_.right = rect_.left;
    if (rect_.bottom < rect_.top) rect_.bottom = rect_.top;
    // Without a sink, the rect changes silently.
    if (!sink_) return;
    // A change can send both a Moved and a Resized event, in that order.
    if (old.left != rect_.left || old.top != rect_.top) {
        BackendEvent e;
        e.type = BackendEventType::Moved;
        e.x = rect_.left;
        e.y = rect_.top;
        sink_->OnBackendEvent(e);
    }
    if (old.Width() != rect_.Width() || old.Height() != rect_.Height()) {
        BackendEvent e;
        e.type = BackendEventType::Resized;
        e.width = rect_.Width();
        e.height = rect_.Height();
        sink_->OnBackendEvent(e);
    }
}

bool HeadlessWindow::PointerOver(int& x, int& y) const {
    int cx = 0, cy = 0;
    backend_->GetCursorPos(cx, cy);
    // Returns true only when this window is the topmost visible one under the cursor; the output
    // coordinates are window-relative.
    if (backend_->WindowAt(cx, cy) != this) return false;
    x = cx - rect_.left;
    y = cy - rect_.top;
    return true;
}

void HeadlessWindow::Activate() {
    // Raising happens before the modal check, so the owner sits just under its modal window.
    backend_->Raise(this);
    // A modal window that holds it comes above it and is activated instead.
    if (HeadlessWindow* modal = backend_->ModalHolding(this)) {
        modal->Activate();
        return;
    }
    HeadlessWindow* previous = backend_->ActiveWindow();
    // A window that is already active sends no Deactivated event to itself, and no second
    // Activated event.
    if (previous == this) previous = nullptr;
    // The program raising its own window does not take the activation from
    // the window's open drop list or menu, which would close it; as on a
    // real display, the popup stays in front and the window is activated
    // once the popup goes.
    if (previous && previous->popup_ && previous->IsVisible() && IsOwnedBy(previous, this)) {
        backend_->Raise(previous);
        backend_->DeferActivation(this, previous);
        return;
    }
    if (previous) {
        previous->active_ = false;
        BackendEvent e;
        e.type = BackendEventType::Deactivated;
        if (previous->sink_) previous->sink_->OnBackendEvent(e);
    }
    if (!active_) {
        active_ = true;
        BackendEvent e;
        e.type = BackendEventType::Activated;
        if (sink_) sink_->OnBackendEvent(e);
    }
}

void HeadlessWindow::Present(cairo_surface_t* picture, const std::vector<BackendRect>& dirty) {
    // A null picture is ignored and does not count as a present.
    if (!picture) return;
    ++presents_;
    lastPresented_ = dirty;
    int w = cairo_image_surface_get_width(picture);
    int h = cairo_image_surface_get_height(picture);
    // The private surface is recreated whenever the size changes; only the dirty regions are then
    // copied into it.
    if (!picture_ || cairo_image_surface_get_width(picture_) != w || cairo_image_surface_get_height(picture_) != h) {
        if (picture_) cairo_surface_destroy(picture_);
        picture_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    cairo_t* cr = cairo_create(picture_);
    for (const BackendRect& r : dirty) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    // The clip is the union of the dirty rects, so an empty list copies nothing.
    cairo_clip(cr);
    // SOURCE replaces destination pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

uint32_t HeadlessWindow::PixelAt(int x, int y) const {
    if (!picture_) return 0;
    // The surface is flushed before its raw bytes are read. The result is cairo's native-endian,
    // premultiplied ARGB32 word, and 0 outside the surface or before any present.
    cairo_surface_flush(picture_);
    int w = cairo_image_surface_get_width(picture_);
    int h = cairo_image_surface_get_height(picture_);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    const unsigned char* data = cairo_image_surface_get_data(picture_);
    int stride = cairo_image_surface_get_stride(picture_);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

bool HeadlessWindow::WritePng(const std::string& path) const {
    if (!picture_) return false;
    // Returns false when nothing has been presented or the write fails.
    return cairo_surface_write_to_png(picture_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace DuiLib
