/*
 * Decodes images through gdk-pixbuf into heap IconTag blocks whose 32-bit pixels hold alpha, red,
 * green and blue from the high byte to the low one. Both loaders pass their pixbuf to
 * IconFromPixbuf, which makes a four-channel copy and converts it. The caller owns the returned
 * handle and frees it with DestroyIcon.
 */
#include "platform/window/icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace platform {

namespace {

struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufUnref>;

IconHandle IconFromPixbuf(GdkPixbuf* source) {
    if (!source) {
        return nullptr;
    }
    // add_alpha returns a new pixbuf with an alpha channel added if the source lacks one, so the
    // loop below can step 4 bytes per pixel; the source stays owned by the caller.
    PixbufPtr pixbuf(gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0));
    if (!pixbuf) {
        return nullptr;
    }
    auto icon = std::make_unique<IconTag>();
    icon->width = gdk_pixbuf_get_width(pixbuf.get());
    icon->height = gdk_pixbuf_get_height(pixbuf.get());
    int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf.get());
    icon->pixels.resize(static_cast<std::size_t>(icon->width) * icon->height);
    for (int y = 0; y < icon->height; ++y) {
        const guchar* row = rows + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < icon->width; ++x) {
            const guchar* p = row + x * 4; // R G B A
            // Rows are rowstride bytes apart, which may exceed width * 4. R 0x10, G 0x20, B 0x30,
            // A 0xFF become 0xFF102030.
            icon->pixels[static_cast<std::size_t>(y) * icon->width + x] =
                (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) |
                (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    return icon.release();
}

} // namespace

IconHandle LoadIconFromMemory(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0) {
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, data, size, &error) &&
              gdk_pixbuf_loader_close(loader, &error);
    // The error is only freed; success is judged by ok alone.
    if (error) {
        g_error_free(error);
    }
    IconHandle icon = nullptr;
    if (ok) {
        // The loader owns this pixbuf; IconFromPixbuf copies it before the loader is released.
        icon = IconFromPixbuf(gdk_pixbuf_loader_get_pixbuf(loader));
    } else {
        // Closes the failed loader, ignoring any error, before it is released.
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return icon;
}

IconHandle LoadIconFromFile(const std::string& utf8_path) {
    GError* error = nullptr;
    PixbufPtr pixbuf(gdk_pixbuf_new_from_file(utf8_path.c_str(), &error));
    if (error) {
        g_error_free(error);
    }
    return IconFromPixbuf(pixbuf.get());
}

void DestroyIcon(IconHandle icon) {
    delete icon;
}

bool IconPixels(IconHandle icon, int* width, int* height, std::vector<std::uint32_t>* pixels) {
    if (!icon) {
        return false;
    }
    *width = icon->width;
    *height = icon->height;
    *pixels = icon->pixels;
    return true;
}

} // namespace platform
