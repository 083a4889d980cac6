/*
 * Fills an image list's fixed kSize x kSize slots: files and icons are scaled to that square, and
 * AddPixels appends a block of exactly that size.
 */
#include "platform/window/controls.h"
#include "platform/window/icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform {

namespace {

// Nearest-neighbour scaling to the list's size; list images are small and crisp.
std::vector<std::uint32_t> ToListSize(const IconTag& icon) {
    // Starts fully transparent, which is also what an icon with no pixels yields.
    std::vector<std::uint32_t> out(ImageList::kSize * ImageList::kSize, 0);
    if (icon.width <= 0 || icon.height <= 0) {
        return out;
    }
    for (int y = 0; y < ImageList::kSize; ++y) {
        for (int x = 0; x < ImageList::kSize; ++x) {
            // Source index is floor(x * width / kSize); with kSize 16, a 32-wide icon samples
            // every second column, so x 5 reads column 10.
            int sx = x * icon.width / ImageList::kSize;
            int sy = y * icon.height / ImageList::kSize;
            out[y * ImageList::kSize + x] =
                icon.pixels[static_cast<std::size_t>(sy) * icon.width + sx];
        }
    }
    return out;
}

} // namespace

int ImageList::AddBitmapFile(const std::string& utf8_path) {
    IconHandle icon = LoadIconFromFile(utf8_path);
    if (!icon) {
        return -1;
    }
    std::vector<std::uint32_t> pixels = ToListSize(*icon);
    DestroyIcon(icon);
    // Bitmaps carry no alpha: black is the transparent colour.
    for (std::uint32_t& pixel : pixels) {
        // Any pixel whose RGB bits are zero becomes fully transparent, whatever its alpha.
        if ((pixel & 0x00FFFFFF) == 0) {
            pixel = 0;
        }
    }
    return AddPixels(pixels);
}

int ImageList::AddIcon(IconHandle icon) {
    if (!icon) {
        return -1;
    }
    return AddPixels(ToListSize(*icon));
}

int ImageList::AddPixels(const std::vector<std::uint32_t>& pixels) {
    // Rejects a block of any other size with -1 and leaves the list unchanged.
    if (pixels.size() != static_cast<std::size_t>(kSize * kSize)) {
        return -1;
    }
    images_.push_back(pixels);
    // Returns Count() - 1 taken after the push.
    return Count() - 1;
}

} // namespace platform
