/*
 * Picks a texture decoder from the data's leading bytes and hands the whole span to it. Signatures
 * are tested in a fixed order and the first match wins. Data that matches none yields null without
 * any decoding.
 */
#include <cstring>

#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// False for data shorter than the prefix, so memcmp never reads past the span; an empty span
// matches nothing.
bool StartsWith(ByteSpan data, std::initializer_list<std::uint8_t> prefix) {
    return data.size() >= prefix.size() &&
           std::memcmp(data.data(), prefix.begin(), prefix.size()) == 0;
}

} // namespace

TextureFileFormat SniffTextureFormat(ByteSpan data) {
    if (StartsWith(data, {0x89, 'Q', 'I', 'M'})) {
        return TextureFileFormat::Raw;
    }
    if (StartsWith(data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        return TextureFileFormat::Png;
    }
    if (StartsWith(data, {0xFF, 0xD8})) {
        return TextureFileFormat::Jpeg;
    }
    if (StartsWith(data, {'B', 'M'})) {
        return TextureFileFormat::Bmp;
    }
    // Targa has no magic number; these bytes are a zero ID length, no colour map and uncompressed
    // true colour, so the test comes after every real signature.
    if (StartsWith(data, {0x00, 0x00, 0x02, 0x00})) {
        return TextureFileFormat::Tga;
    }
    return TextureFileFormat::Unknown;
}

std::unique_ptr<Texture> LoadTexture(ByteSpan data) {
    switch (SniffTextureFormat(data)) {
    case TextureFileFormat::Raw:
        return DecodeRawTexture(data);
    case TextureFileFormat::Png:
        return DecodePng(data);
    case TextureFileFormat::Jpeg:
        return DecodeJpeg(data);
    case TextureFileFormat::Bmp:
        return DecodeBmp(data);
    case TextureFileFormat::Tga:
        return DecodeTga(data);
    case TextureFileFormat::Unknown:
        break;
    }
    return nullptr;
}

} // namespace engine
