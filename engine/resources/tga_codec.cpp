// Targa: uncompressed true colour. Reading takes 32 bits per pixel only; screenshots are
// written with 24.
#include <cstring>

#include "engine/resources/little_endian.h"
#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// Pixel data follows this fixed header directly, because the decoder accepts only a zero ID length
// and no colour map.
constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kTopDown = 0x20;

} // namespace

std::unique_ptr<Texture> DecodeTga(ByteSpan data) {
    if (data.size() < kHeaderSize) {
        return nullptr;
    }
    const std::uint8_t* h = data.data();
    // Bytes 0, 1, 2 and 16 are ID length, colour-map type, image type and bits per pixel; only
    // 32-bit uncompressed true colour passes.
    if (h[0] != 0 || h[1] != 0 || h[2] != kTrueColour || h[16] != 32) {
        return nullptr;
    }
    const std::uint32_t width = le::Load16(h + 12);
    const std::uint32_t height = le::Load16(h + 14);
    if (width == 0 || height == 0) {
        return nullptr;
    }
    // Dividing avoids multiplying width by height; e.g. 100 bytes after the header with width 5
    // allow at most 5 rows.
    if ((data.size() - kHeaderSize) / 4 / width < height) {
        return nullptr;
    }
    auto texture = Texture::Create(width, height);
    if (!texture) {
        return nullptr;
    }
    // Targa rows run bottom-up unless bit 5 of the descriptor is set, so otherwise the file's
    // first row lands in the texture's last row.
    const bool topDown = (h[17] & kTopDown) != 0;
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* in = h + kHeaderSize + std::size_t(row) * width * 4;
        std::memcpy(texture->Row(int(topDown ? row : height - 1 - row)), in,
                    std::size_t(width) * 4);
    }
    return texture;
}

std::vector<std::uint8_t> EncodeTga24(const Texture& texture) {
    const std::size_t width = std::size_t(texture.Width());
    const std::size_t rows = std::size_t(texture.Height());
    std::vector<std::uint8_t> file(kHeaderSize + width * rows * 3, 0);
    std::uint8_t* h = file.data();
    h[2] = kTrueColour;
    le::Store16(h + 12, std::uint16_t(width));
    le::Store16(h + 14, std::uint16_t(rows));
    h[16] = 24;
    // Marked top-down, so rows go out in the texture's own order with no flipping.
    h[17] = kTopDown;
    std::uint8_t* out = h + kHeaderSize;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint32_t* in = texture.Row(int(row));
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            // Blue, green, red byte order, as Targa stores it; the alpha byte is dropped.
            out[0] = std::uint8_t(in[x]);
            out[1] = std::uint8_t(in[x] >> 8);
            out[2] = std::uint8_t(in[x] >> 16);
        }
    }
    return file;
}

} // namespace engine
