// Windows bitmaps: 24 and 32 bits per pixel, uncompressed, bottom-up or top-down.
#include <cstring>
#include <limits>

#include "engine/resources/little_endian.h"
#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// The 14-byte file header ("BM", file size, pixel offset) comes before the 40-byte info header,
// and both must be present before any field is read.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

} // namespace

std::unique_ptr<Texture> DecodeBmp(ByteSpan data) {
    if (data.size() < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M') {
        return nullptr;
    }
    const std::uint8_t* h = data.data();
    // Offsets are taken from the start of the combined headers: 10 is the pixel offset, 14 the
    // info header size, 18 the width, 22 the height, 28 the bits per pixel, 30 the compression and
    // 34 the image size.
    const std::uint32_t pixelOffset = le::Load32(h + 10);
    const std::uint32_t infoSize = le::Load32(h + 14);
    const std::int32_t width = le::LoadI32(h + 18);
    const std::int32_t height = le::LoadI32(h + 22);
    const std::uint16_t bitsPerPixel = le::Load16(h + 28);
    const std::uint32_t compression = le::Load32(h + 30);
    const std::uint32_t imageSize = le::Load32(h + 34);
    // Only uncompressed 24- or 32-bit images are accepted. A longer info header is allowed; the
    // pixel offset skips past it.
    if (infoSize < kInfoHeaderSize || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        compression != 0) {
        return nullptr;
    }
    // A negative height marks a top-down image. INT32_MIN is refused because its negation does not
    // fit in an int32.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return nullptr;
    }
    // The pixels must start after both headers and run exactly to the end of the data, so the
    // image size field must equal the remaining byte count.
    if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > data.size() ||
        data.size() - pixelOffset != imageSize) {
        return nullptr;
    }
    const bool topDown = height < 0;
    // The negation is done in 64 bits: a height of -10 gives 10 rows, stored top-down.
    const std::uint32_t rows = std::uint32_t(topDown ? -std::int64_t(height) : height);
    if (std::uint32_t(width) > Texture::kMaxDimension || rows > Texture::kMaxDimension) {
        return nullptr;
    }
    const std::size_t bytesPerPixel = bitsPerPixel / 8;
    // Each row is padded to a multiple of 4 bytes. A width of 5 at 24 bits is 15 bytes, which
    // gives a stride of 16.
    const std::size_t stride = (std::size_t(width) * bytesPerPixel + 3) & ~std::size_t{3};
    // The size field must really cover every row, or the rows would be read past the end.
    if (stride * rows > imageSize) {
        return nullptr;
    }

    auto texture = Texture::Create(std::uint32_t(width), rows);
    if (!texture) {
        return nullptr;
    }
    const std::uint8_t* pixels = h + pixelOffset;
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::uint8_t* in = pixels + stride * row;
        // A bottom-up file stores the last image row first, so file row 0 becomes texture row
        // rows-1.
        std::uint32_t* out = texture->Row(int(topDown ? row : rows - 1 - row));
        // 32-bit pixels are copied byte for byte, including the fourth byte. 24-bit B,G,R triples
        // are packed into 0xAARRGGBB words with an opaque alpha.
        if (bytesPerPixel == 4) {
            std::memcpy(out, in, std::size_t(width) * 4);
        } else {
            for (std::int32_t x = 0; x < width; ++x, in += 3) {
                out[x] = 0xFF000000u | (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[1]) << 8) |
                         in[0];
            }
        }
    }
    return texture;
}

// Writes a bottom-up 24-bit file with 54 bytes of headers and drops alpha. Padding bytes and
// unwritten header fields keep the zeros from the vector's initialisation.
std::vector<std::uint8_t> EncodeBmp24(const Texture& texture) {
    const std::size_t width = std::size_t(texture.Width());
    const std::size_t rows = std::size_t(texture.Height());
    const std::size_t stride = (width * 3 + 3) & ~std::size_t{3};
    const std::size_t headers = kFileHeaderSize + kInfoHeaderSize;
    std::vector<std::uint8_t> file(headers + stride * rows, 0);
    std::uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    le::Store32(h + 2, std::uint32_t(file.size()));
    le::Store32(h + 10, std::uint32_t(headers));
    le::Store32(h + 14, kInfoHeaderSize);
    le::Store32(h + 18, std::uint32_t(width));
    le::Store32(h + 22, std::uint32_t(rows));
    le::Store16(h + 26, 1);
    le::Store16(h + 28, 24);
    le::Store32(h + 34, std::uint32_t(stride * rows));
    for (std::size_t row = 0; row < rows; ++row) {
        // Texture row 0 goes to the last stored row, following bottom-up order.
        std::uint8_t* out = h + headers + stride * (rows - 1 - row);
        const std::uint32_t* in = texture.Row(int(row));
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            // Bytes are written B,G,R, starting from the low end of each 0xAARRGGBB word.
            out[0] = std::uint8_t(in[x]);
            out[1] = std::uint8_t(in[x] >> 8);
            out[2] = std::uint8_t(in[x] >> 16);
        }
    }
    return file;
}

} // namespace engine
