// JPEG through libjpeg-turbo, decoded straight into BGRA rows (alpha set to 255). The
// library's error exit longjmps back, so the state that must survive lives outside the
// function that calls setjmp.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// manager must be the first member. libjpeg holds a pointer to it, and ExitByJump casts that
// pointer back to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Installed as error_exit, which libjpeg requires never to return. It jumps back to the setjmp in
// DecodeInto or EncodeInto.
void ExitByJump(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Drops every warning and trace message the library would print.
void Silence(j_common_ptr) {}

// Any library error lands at the setjmp and returns false. The texture is the caller's unique_ptr,
// so one allocated before the jump is still released by the caller.
bool DecodeInto(jpeg_decompress_struct& info, JpegError& error, ByteSpan data,
                std::unique_ptr<Texture>& texture) {
    if (setjmp(error.jump)) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // These colour spaces are refused before any texture is allocated.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        return false;
    }
    // libjpeg-turbo writes each pixel as B,G,R,A with A set to 255, which matches the texture's
    // 32-bit words.
    info.out_color_space = JCS_EXT_BGRA;
    texture = Texture::Create(info.image_width, info.image_height);
    if (!texture) {
        return false;
    }
    jpeg_start_decompress(&info);
    // Scanlines are decoded straight into texture rows, so the output must have exactly the
    // header's size and 4 bytes per pixel.
    if (info.output_width != std::uint32_t(texture->Width()) ||
        info.output_height != std::uint32_t(texture->Height()) || info.output_components != 4) {
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(texture->Row(int(info.output_scanline)));
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The library-allocated output buffer and the row scratch live outside EncodeInto, so the caller
// can still free the buffer after a jump.
struct JpegEncodeState {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPLE> row;
};

bool EncodeInto(jpeg_compress_struct& info, JpegError& error, const Texture& texture, int quality,
                JpegEncodeState& state) {
    if (setjmp(error.jump)) {
        return false;
    }
    jpeg_create_compress(&info);
    // jpeg_mem_dest allocates and grows state.buffer itself and records the final length in
    // state.size.
    jpeg_mem_dest(&info, &state.buffer, &state.size);
    info.image_width = JDIMENSION(texture.Width());
    info.image_height = JDIMENSION(texture.Height());
    // Encoding takes 3-component RGB, so alpha is dropped.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    state.row.resize(std::size_t(texture.Width()) * 3);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* in = texture.Row(int(info.next_scanline));
        for (int x = 0; x < texture.Width(); ++x) {
            // Each 0xAARRGGBB word is split into R, G and B samples, in that order.
            state.row[3 * x] = JSAMPLE(in[x] >> 16);
            state.row[3 * x + 1] = JSAMPLE(in[x] >> 8);
            state.row[3 * x + 2] = JSAMPLE(in[x]);
        }
        JSAMPROW row = state.row.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

// Empty input gives null without calling into the library.
std::unique_ptr<Texture> DecodeJpeg(ByteSpan data) {
    if (data.empty()) {
        return nullptr;
    }
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = ExitByJump;
    error.manager.output_message = Silence;
    std::unique_ptr<Texture> texture;
    const bool ok = DecodeInto(info, error, data, texture);
    // Destroy runs after success and after a jump alike, and frees whatever the decompressor
    // allocated.
    jpeg_destroy_decompress(&info);
    return ok ? std::move(texture) : nullptr;
}

// Returns an empty vector on any failure. quality goes to jpeg_set_quality with baseline tables
// forced.
std::vector<std::uint8_t> EncodeJpeg24(const Texture& texture, int quality) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = ExitByJump;
    error.manager.output_message = Silence;
    JpegEncodeState state;
    const bool ok = EncodeInto(info, error, texture, quality, state);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes;
    if (ok && state.buffer) {
        bytes.assign(state.buffer, state.buffer + state.size);
    }
    // The buffer came from jpeg_mem_dest's malloc and is freed on every path; free of null does
    // nothing.
    std::free(state.buffer);
    return bytes;
}

} // namespace engine
