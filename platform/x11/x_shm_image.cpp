/*
 * Makes one shared-memory XImage for the connection and reuses it while visual, depth and size
 * stay the same. A new request drops the old image, has Xlib build an image header, backs it with
 * a System V segment, maps the segment and attaches it to the server under an error trap. Any
 * failure frees what was made and sets available_ false for good, so later Prepare calls return
 * null at once. The mapping is held by a shared_ptr that detaches it when the last holder lets go.
 */
#include "platform/x11/x_shm_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

#include "platform/x11/x_error_trap.h"

namespace tavrik::x11 {

XShmImage::XShmImage(Display* display) : display_(display) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // A null display, or a server that does not answer the extension query, leaves shared images
    // off from the start.
    available_ = display_ && XShmQueryVersion(display_, &major, &minor, &pixmaps);
}

XShmImage::~XShmImage() { Drop(); }

XImage* XShmImage::Prepare(Visual* visual, int depth, int width, int height) {
    if (!available_ || width <= 0 || height <= 0) return nullptr;
    if (image_ && image_->width == width && image_->height == height && visual_ == visual && depth_ == depth)
        return image_;
    Drop();
    info_ = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info_,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) {
        available_ = false;
        return nullptr;
    }
    info_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (info_.shmid < 0) {
        XDestroyImage(image);
        available_ = false;
        return nullptr;
    }
    info_.shmaddr = image->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
    info_.readOnly = False;
    bool attached = false;
    if (info_.shmaddr != reinterpret_cast<char*>(-1)) {
        XErrorTrap trap(display_);
        // Failed syncs the connection, so an attach the server refuses is caught inside this trap
        // rather than ignored later by the handler.
        attached = XShmAttach(display_, &info_) && !trap.Failed();
    }
    // Marked for removal now, so the segment goes when both sides detach
    // even if this process ends abruptly.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        // A server on another machine cannot see our memory.
        if (info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
        // Data is cleared before XDestroyImage so that the mapped segment is not freed as heap
        // memory.
        image->data = nullptr;
        XDestroyImage(image);
        info_ = XShmSegmentInfo{};
        available_ = false;
        return nullptr;
    }
    memory_ = std::shared_ptr<char>(info_.shmaddr, [](char* address) { shmdt(address); });
    image_ = image;
    visual_ = visual;
    depth_ = depth;
    return image_;
}

void XShmImage::Drop() {
    if (!image_) return;
    {
        // The detach waits for the server: it is done with the pixels then.
        XErrorTrap trap(display_);
        XShmDetach(display_, &info_);
    }
    // Only this object's hold is released: callers still holding Memory keep the mapping until
    // they let go.
    memory_.reset();
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    info_ = XShmSegmentInfo{};
}

}  // namespace tavrik::x11
