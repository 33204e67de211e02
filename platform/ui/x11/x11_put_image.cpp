/*
 * Copies Cairo image surfaces to X drawables through XPutImage. When the default visual already
 * stores pixels as Cairo's 32-bit words, the surface's own memory is lent to an XImage and sent as
 * it is. Otherwise each pixel is rescaled into the visual's channel masks in a temporary buffer.
 * Translucent pictures for windows without alpha are split into straight colours and a 1-bit clip
 * mask from MaskFromAlpha, so only pixels at least half opaque are drawn. Each XImage here borrows
 * its data, and the data pointer is cleared before XDestroyImage so that Xlib frees nothing it
 * does not own.
 */
#include "platform/ui/x11/x11_put_image.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tavrik::x11 {

// Only depth and channel masks are compared: red in bits 16 to 23, green in 8 to 15 and blue in 0
// to 7 is where Cairo's ARGB32 and RGB24 words keep them.
bool HasCairoPixelLayout(Display* d, int screen) {
    const Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    return (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF;
}

// Cairo keeps each pixel as a native 32-bit word, so a little-endian host stores blue first in
// memory and reports LSBFirst.
int HostByteOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

void PutImageRect(Display* d, int screen, Drawable target, GC gc, cairo_surface_t* image, int x, int y, int width,
                  int height) {
    cairo_surface_flush(image);
    const int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The rectangle is clipped to the surface: with iw 100, x 90 and width 20, width becomes 10,
    // and a rectangle wholly outside returns below.
    width = std::min(width, iw - x);
    height = std::min(height, ih - y);
    if (width <= 0 || height <= 0) return;
    const int stride = cairo_image_surface_get_stride(image);
    auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(image));
    if (!data) return;
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    if (HasCairoPixelLayout(d, screen)) {
        // The XImage spans the whole surface with Cairo's stride, so the source offset x, y in
        // XPutImage picks out the rectangle without copying a pixel.
        XImage* xi = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, static_cast<unsigned>(iw),
                                  static_cast<unsigned>(ih), 32, stride);
        if (!xi) return;
        // Cairo's pixels are host-order words.
        xi->byte_order = HostByteOrder();
        XPutImage(d, target, gc, xi, x, y, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // The pixels belong to Cairo; clearing the pointer keeps XDestroyImage from freeing them.
        xi->data = nullptr;
        XDestroyImage(xi);
        return;
    }
    // Zero bytes per line lets Xlib compute the row length for the visual's pixel size, and that
    // length sizes the buffer below.
    XImage* xi = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!xi) return;
    std::vector<char> buffer(static_cast<std::size_t>(xi->bytes_per_line) * height);
    xi->data = buffer.data();
    // Scales an 8-bit value into a mask's run of bits: for the mask 0xF800, shift is 11 and bits
    // is 5, so 255 gives 31 and 128 gives 15, each placed at bit 11.
    auto channel = [](std::uint32_t v, unsigned long mask) -> unsigned long {
        if (!mask) return 0;
        int shift = 0, bits = 0;
        while (!((mask >> shift) & 1)) ++shift;
        while ((mask >> (shift + bits)) & 1) ++bits;
        return ((static_cast<unsigned long>(v) * ((1ul << bits) - 1) / 255) << shift) & mask;
    };
    for (int row = 0; row < height; ++row) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y + row) * stride);
        for (int col = 0; col < width; ++col) {
            const std::uint32_t p = src[x + col];
            XPutPixel(xi, col, row,
                      channel((p >> 16) & 0xFF, visual->red_mask) | channel((p >> 8) & 0xFF, visual->green_mask) |
                          channel(p & 0xFF, visual->blue_mask));
        }
    }
    // This image holds only the rectangle, so its source is 0, 0 while its destination is the
    // clipped x, y.
    XPutImage(d, target, gc, xi, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    xi->data = nullptr;
    XDestroyImage(xi);
}

void PutArgbImage(Display* d, Visual* visual, Drawable target, GC gc, cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(image));
    if (!data || w <= 0 || h <= 0) return;
    XImage* xi = XCreateImage(d, visual, 32, ZPixmap, 0, data, static_cast<unsigned>(w), static_cast<unsigned>(h), 32,
                              cairo_image_surface_get_stride(image));
    if (!xi) return;
    // Cairo's pixels are host-order words.
    xi->byte_order = HostByteOrder();
    XPutImage(d, target, gc, xi, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    xi->data = nullptr;
    XDestroyImage(xi);
}

void PutImageMasked(Display* d, int screen, Drawable target, GC gc, cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    if (!data || w <= 0 || h <= 0) return;
    // RGB24 holds the straight colours and A8 one alpha byte per pixel, each with rows padded to
    // its own stride.
    cairo_surface_t* colours = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    const int colourStride = cairo_image_surface_get_stride(colours),
              alphaStride = cairo_image_surface_get_stride(alpha);
    unsigned char* colourData = cairo_image_surface_get_data(colours);
    unsigned char* alphaData = cairo_image_surface_get_data(alpha);
    for (int row = 0; row < h; ++row) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        auto* dst = reinterpret_cast<std::uint32_t*>(colourData + static_cast<std::ptrdiff_t>(row) * colourStride);
        for (int col = 0; col < w; ++col) {
            const std::uint32_t p = src[col];
            const std::uint32_t a = p >> 24;
            // Premultiplied back to the colour itself.
            auto channel = [&](int shift) {
                // Dividing by alpha undoes premultiplication: a channel of 64 at alpha 128 becomes
                // 127. The min keeps a channel above its alpha within 255, and fully clear pixels
                // become black, which the mask hides.
                return a ? std::min<std::uint32_t>(255, ((p >> shift) & 0xFF) * 255 / a) : 0;
            };
            dst[col] = channel(16) << 16 | channel(8) << 8 | channel(0);
            alphaData[static_cast<std::ptrdiff_t>(row) * alphaStride + col] = static_cast<unsigned char>(a);
        }
    }
    // Their memory was written directly, so Cairo is told before MaskFromAlpha and PutImageRect
    // flush and read them.
    cairo_surface_mark_dirty(colours);
    cairo_surface_mark_dirty(alpha);
    const Pixmap mask = MaskFromAlpha(d, target, alpha);
    // The mask limits the next XPutImage to its set bits, with its origin at the drawable's
    // corner; it is removed afterwards so later drawing with this GC is not clipped.
    XSetClipMask(d, gc, mask);
    XSetClipOrigin(d, gc, 0, 0);
    PutImageRect(d, screen, target, gc, colours, 0, 0, w, h);
    XSetClipMask(d, gc, None);
    XFreePixmap(d, mask);
    cairo_surface_destroy(alpha);
    cairo_surface_destroy(colours);
}

Pixmap MaskFromAlpha(Display* d, Drawable any, cairo_surface_t* alpha) {
    cairo_surface_flush(alpha);
    const int w = cairo_image_surface_get_width(alpha), h = cairo_image_surface_get_height(alpha);
    const int stride = cairo_image_surface_get_stride(alpha);
    const unsigned char* data = cairo_image_surface_get_data(alpha);
    Pixmap mask = XCreatePixmap(d, any, static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
    // The bits are packed here a byte at a time, the first pixel in the
    // lowest bit, and the image says so: Xlib reorders them for the server
    // when it wants another order. A window-sized mask is a million pixels,
    // too many to set one call at a time.
    const int bytesPerLine = (w + 7) / 8;
    // The vector starts zero-filled, which the |= below relies on to leave the bits of clear
    // pixels at 0.
    std::vector<char> buffer(static_cast<std::size_t>(bytesPerLine) * h);
    XImage* xi = XCreateImage(d, nullptr, 1, XYBitmap, 0, buffer.data(), static_cast<unsigned>(w),
                              static_cast<unsigned>(h), 8, bytesPerLine);
    xi->bitmap_unit = 8;
    xi->bitmap_bit_order = LSBFirst;
    xi->byte_order = LSBFirst;
    // Each alpha row becomes bytesPerLine packed bytes: column 10 lands in byte 1, bit 2, and is
    // set when its alpha is 128 or more.
    for (int row = 0; row < h; ++row) {
        const unsigned char* src = data + static_cast<std::ptrdiff_t>(row) * stride;
        auto* dst = reinterpret_cast<unsigned char*>(buffer.data()) + static_cast<std::ptrdiff_t>(row) * bytesPerLine;
        // At least half is the alpha's top bit.
        for (int col = 0; col < w; ++col) dst[col >> 3] |= static_cast<unsigned char>((src[col] >> 7) << (col & 7));
    }
    // For an XYBitmap image, set bits are drawn in the foreground and clear bits in the
    // background, so 1 and 0 copy the bits unchanged into the depth-1 pixmap.
    GC gc = XCreateGC(d, mask, 0, nullptr);
    XSetForeground(d, gc, 1);
    XSetBackground(d, gc, 0);
    XPutImage(d, mask, gc, xi, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(d, gc);
    xi->data = nullptr;
    XDestroyImage(xi);
    return mask;
}

}  // namespace tavrik::x11
