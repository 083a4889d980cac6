// PNG through libpng, decoded straight into the texture's BGRA rows. libpng reports
// errors with longjmp, so everything that must survive one lives in a state object
// outside the function that calls setjmp.
#include <png.h>

#include <cstring>

#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// position counts the bytes already handed to libpng.
struct MemoryReader {
    ByteSpan data;
    std::size_t position = 0;
};

// A request larger than what remains calls png_error, which jumps out through JumpOnError instead
// of reading past the data. position never exceeds the size, so the subtraction cannot wrap.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->data.size() - reader->position) {
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->data.data() + reader->position, count);
    reader->position += count;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng requires its error callback never to return. png_longjmp goes back to the setjmp in
// DecodeInto or EncodeInto.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// The texture and the row pointer table live outside DecodeInto, so they survive a longjmp and are
// freed by this state's destructor.
struct PngDecodeState {
    std::unique_ptr<Texture> texture;
    std::vector<png_bytep> rows;
};

// Every transform must be requested before png_read_update_info. Together they make each output
// row 4 bytes per pixel in B,G,R,A order.
bool DecodeInto(png_structp png, png_infop info, PngDecodeState& state) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    // 16-bit channels are reduced to 8 bits.
    if (png_get_bit_depth(png, info) == 16) {
        png_set_strip_16(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // The test uses the original colour type: gray images below 8 bits are widened to 8.
    if (png_get_bit_depth(png, info) < 8 && colourType == PNG_COLOR_TYPE_GRAY) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // A transparency chunk becomes a real alpha channel. Pixels still lacking alpha get the 0xFF
    // filler added after them.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // This is needed for png_read_image to assemble interlaced images into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // If the transforms did not produce exactly 4 bytes per pixel, the image is refused rather
    // than rows of the wrong size being written into the texture.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) {
        return false;
    }
    state.texture = Texture::Create(width, height);
    if (!state.texture) {
        return false;
    }
    // The row pointers point into the texture itself, so libpng decodes without an intermediate
    // copy.
    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        state.rows[y] = reinterpret_cast<png_bytep>(state.texture->Row(int(y)));
    }
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr);
    return true;
}

struct MemoryWriter {
    std::vector<std::uint8_t> bytes;
};

// Appends each chunk libpng emits to the growing byte vector.
void WriteToMemory(png_structp png, png_bytep in, png_size_t count) {
    auto* writer = static_cast<MemoryWriter*>(png_get_io_ptr(png));
    writer->bytes.insert(writer->bytes.end(), in, in + count);
}

void FlushNothing(png_structp) {}

// The writer and the row scratch live outside EncodeInto so they survive a longjmp.
struct PngEncodeState {
    MemoryWriter writer;
    std::vector<std::uint8_t> row;
};

bool EncodeInto(png_structp png, png_infop info, const Texture& texture, PngEncodeState& state) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &state.writer, WriteToMemory, FlushNothing);
    // Output is 8-bit RGB, non-interlaced, with no alpha channel.
    png_set_IHDR(png, info, png_uint_32(texture.Width()), png_uint_32(texture.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    state.row.resize(std::size_t(texture.Width()) * 3);
    for (int y = 0; y < texture.Height(); ++y) {
        const std::uint32_t* in = texture.Row(y);
        for (int x = 0; x < texture.Width(); ++x) {
            // Each 0xAARRGGBB word is split into R, G and B; alpha is dropped.
            state.row[3 * x] = std::uint8_t(in[x] >> 16);
            state.row[3 * x + 1] = std::uint8_t(in[x] >> 8);
            state.row[3 * x + 2] = std::uint8_t(in[x]);
        }
        png_write_row(png, state.row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Returns null on any failure, including truncated data and images over the size limits.
std::unique_ptr<Texture> DecodePng(ByteSpan data) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (!png) {
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Images wider or taller than kMaxDimension, and single chunk allocations above 8 MiB (8u <<
    // 20), make libpng fail before it allocates.
    png_set_user_limits(png, Texture::kMaxDimension, Texture::kMaxDimension);
    png_set_chunk_malloc_max(png, 8u << 20);
    MemoryReader reader{data};
    png_set_read_fn(png, &reader, ReadFromMemory);
    PngDecodeState state;
    const bool ok = DecodeInto(png, info, state);
    // Runs after both outcomes; info is passed so it is freed too.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok ? std::move(state.texture) : nullptr;
}

// Returns an empty vector on any failure.
std::vector<std::uint8_t> EncodePng24(const Texture& texture) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (!png) {
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    PngEncodeState state;
    const bool ok = EncodeInto(png, info, texture, state);
    png_destroy_write_struct(&png, &info);
    return ok ? std::move(state.writer.bytes) : std::vector<std::uint8_t>{};
}

} // namespace engine
