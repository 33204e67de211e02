#pragma once

// An image whose pixels lie in memory the X server shares with this process:
// putting or getting it moves no pixels through the connection. Only a
// server on this machine can share memory; elsewhere (or where the system
// refuses a segment) Prepare answers null and the caller moves the pixels
// through the connection instead.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

namespace tavrik::x11 {

class XShmImage {
public:
    explicit XShmImage(Display* display);
    ~XShmImage();
    XShmImage(const XShmImage&) = delete;
    XShmImage& operator=(const XShmImage&) = delete;

    // Whether the server offers shared images and none has failed yet.
    bool Available() const { return available_; }
    // The shared image of that size, visual and depth (kept until another
    // size is asked), or null when shared memory cannot be used: then it is
    // not tried again.
    XImage* Prepare(Visual* visual, int depth, int width, int height);
    // Frees the image (the server lets go of it first).
    void Drop();
    // The pixels' memory in this process: it stays mapped while a holder of
    // this keeps it, after the image is dropped or prepared at another size
    // (the server no longer sees it then). Null without an image.
    std::shared_ptr<char> Memory() const { return memory_; }
    // The server's name for the memory (completion events carry it); 0
    // without an image.
    ShmSeg Segment() const { return image_ ? info_.shmseg : 0; }

private:
    Display* display_;
    bool available_ = false;
    XImage* image_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    XShmSegmentInfo info_{};
    std::shared_ptr<char> memory_;
};

}  // namespace tavrik::x11
