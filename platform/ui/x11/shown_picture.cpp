#include "platform/ui/x11/shown_picture.h"

#include "platform/ui/x11/x11_put_image.h"

namespace tavrik::x11 {

namespace {

const cairo_user_data_key_t kSharedPixelsKey{};

struct CompletionOf {
    int type;
    ShmSeg segment;
};

Bool IsCompletionOf(Display*, XEvent* event, XPointer arg) {
    const auto* wanted = reinterpret_cast<const CompletionOf*>(arg);
    return event->type == wanted->type &&
           reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == wanted->segment;
}

}  // namespace

ShownPicture::ShownPicture(Display* display, int screen, int completion)
    : display_(display), screen_(screen), completion_(completion), shm_(display) {}

ShownPicture::~ShownPicture() {
    // The surface may outlive the window (its painter lets go later): its
    // memory stays mapped while it does; the server lets go of it now.
    if (surface_) cairo_surface_destroy(surface_);
}

bool ShownPicture::Refuse() {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    image_ = nullptr;
    shm_.Drop();
    refused_ = true;
    unread_ = false;
    return false;
}

cairo_surface_t* ShownPicture::Surface(int width, int height) {
    if (refused_ || width <= 0 || height <= 0 || !HasCairoPixelLayout(display_, screen_)) return nullptr;
    if (surface_ && cairo_image_surface_get_width(surface_) == width &&
        cairo_image_surface_get_height(surface_) == height)
        return cairo_surface_reference(surface_);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    // New memory: nothing put from it is left to read.
    unread_ = false;
    image_ = shm_.Prepare(DefaultVisual(display_, screen_), DefaultDepth(display_, screen_), width, height);
    if (!image_ || image_->bits_per_pixel != 32 || image_->byte_order != HostByteOrder() ||
        image_->bytes_per_line < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) ||
        image_->bytes_per_line % 4 != 0) {
        Refuse();
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image_->data), CAIRO_FORMAT_ARGB32, width, height, image_->bytes_per_line);
    // The surface keeps its memory mapped for as long as it lives.
    auto* memory = new std::shared_ptr<char>(shm_.Memory());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kSharedPixelsKey, memory, [](void* held) {
            delete static_cast<std::shared_ptr<char>*>(held);
        }) != CAIRO_STATUS_SUCCESS) {
        delete memory;
        cairo_surface_destroy(surface);
        Refuse();
        return nullptr;
    }
    surface_ = surface;
    return cairo_surface_reference(surface_);
}

void ShownPicture::Put(Drawable target, GC gc, const DuiLib::BackendRect& r, bool last) {
    cairo_surface_flush(surface_);
    // Without a word to come, the next wait asks the server.
    const bool announce = last && completion_ >= 0;
    put_serial_ = announce ? NextRequest(display_) : ~0UL;
    unread_ = true;
    XShmPutImage(display_, target, gc, image_, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                 static_cast<unsigned>(r.Height()), announce ? True : False);
}

void ShownPicture::OnCompletion(const XShmCompletionEvent& event) {
    if (unread_ && image_ && event.shmseg == shm_.Segment() && event.serial >= put_serial_) unread_ = false;
}

void ShownPicture::WaitUntilRead() {
    if (!unread_) return;
    // The server says when it has read a put, usually long before the next
    // frame: its word may be in already.
    if (completion_ >= 0 && put_serial_ != ~0UL) {
        CompletionOf wanted{completion_, shm_.Segment()};
        XEvent event;
        while (unread_ && XCheckIfEvent(display_, &event, IsCompletionOf, reinterpret_cast<XPointer>(&wanted)))
            OnCompletion(reinterpret_cast<const XShmCompletionEvent&>(event));
    }
    if (!unread_) return;
    // The server handles requests in order: once it answers, it has read.
    XSync(display_, False);
    unread_ = false;
}

}  // namespace tavrik::x11
