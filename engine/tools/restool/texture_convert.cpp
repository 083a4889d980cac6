/*
 * Converts texture files between formats, decoding each through the engine's loader. Load reads
 * and decodes a file; ConvertToPng then writes it with alpha through libpng's simplified API, and
 * ConvertToRaw through the engine's raw encoder. Every step reports failure as a message naming
 * the file, and the first error stops the chain, so nothing is written unless decoding and
 * encoding both succeeded.
 */
#include "engine/tools/restool/texture_convert.h"

#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
#include "platform/file_io.h"

#include <png.h>

#include <memory>
#include <vector>

namespace restool {

namespace {

std::unique_ptr<engine::Texture> Decode(const std::string& bytes) {
    return engine::LoadTexture(
        engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A 32-bit RGBA PNG with the texture's alpha (the engine's own PNG writer is for
// screenshots and writes 24 bits).
std::string EncodePngRgba(const engine::Texture& texture, std::string& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.Width());
    image.height = static_cast<png_uint_32>(texture.Height());
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The stride counts components (four per pixel), not pixels.
    const auto stride = static_cast<png_int_32>(texture.Pitch() * 4);
    // A first call with a null buffer only reports the needed size; the second writes into a
    // buffer of that size, and the final resize keeps just the bytes written. On failure libpng
    // leaves its reason in image.message.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.Pixels(), stride, nullptr)) {
        return image.message;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.Pixels(), stride,
                                   nullptr)) {
        return image.message;
    }
    out.resize(size);
    return {};
}

// On success texture holds the decoded image; callers read it only when the returned error is
// empty.
std::string Load(const std::string& input, std::unique_ptr<engine::Texture>& texture) {
    auto bytes = platform::ReadWholeFile(input);
    if (!bytes) {
        return input + ": cannot be read";
    }
    texture = Decode(*bytes);
    return texture ? std::string() : input + ": not a texture the engine can decode";
}

} // namespace

std::string TextureDecodeError(const std::string& bytes) {
    // Sniffing first separates bytes of no known format from a known format that fails to decode.
    if (engine::SniffTextureFormat(
            engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) ==
        engine::TextureFileFormat::Unknown) {
        return "unknown texture format";
    }
    return Decode(bytes) ? std::string() : "damaged or unsupported texture";
}

std::string ConvertToPng(const std::string& input, const std::string& output) {
    std::unique_ptr<engine::Texture> texture;
    std::string error = Load(input, texture);
    std::string png;
    if (error.empty()) {
        error = EncodePngRgba(*texture, png);
    }
    if (error.empty() && !platform::WriteFileAtomic(output, png)) {
        error = output + ": cannot be written";
    }
    return error;
}

std::string ConvertToRaw(const std::string& input, const std::string& output) {
    std::unique_ptr<engine::Texture> texture;
    std::string error = Load(input, texture);
    if (!error.empty()) {
        return error;
    }
    const std::vector<std::uint8_t> raw = engine::EncodeRawTexture(*texture);
    // An empty encoding counts as failure.
    if (raw.empty()) {
        return input + ": cannot be encoded";
    }
    if (!platform::WriteFileAtomic(
            output, std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()))) {
        return output + ": cannot be written";
    }
    return {};
}

} // namespace restool
