#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/resources/texture.h"

// Decoders of the texture file formats into the engine's BGRA rows, and the writers used
// for screenshots. Every decoder takes outside bytes: it bounds every read and gives null
// for anything it cannot decode whole.
namespace engine {

using ByteSpan = std::span<const std::uint8_t>;

enum class TextureFileFormat { Unknown, Raw, Png, Jpeg, Bmp, Tga };

// Chooses the format from the leading bytes, in the engine's order of tests.
TextureFileFormat SniffTextureFormat(ByteSpan data);

// Decodes any supported format; null when the format is unknown or the data is bad.
std::unique_ptr<Texture> LoadTexture(ByteSpan data);

std::unique_ptr<Texture> DecodeRawTexture(ByteSpan data);
std::unique_ptr<Texture> DecodePng(ByteSpan data);
std::unique_ptr<Texture> DecodeJpeg(ByteSpan data);
std::unique_ptr<Texture> DecodeBmp(ByteSpan data);
std::unique_ptr<Texture> DecodeTga(ByteSpan data);

// Storage byte of the raw format.
enum class RawStorage : std::uint8_t { Plain = 0, Zlib = 1, Empty = 2 };

// Writers: the whole file as bytes, empty on failure. The raw format keeps all 32 bits;
// the others write 24-bit colour, dropping alpha.
std::vector<std::uint8_t> EncodeRawTexture(const Texture& texture,
                                           RawStorage storage = RawStorage::Zlib);
std::vector<std::uint8_t> EncodeBmp24(const Texture& texture);
std::vector<std::uint8_t> EncodePng24(const Texture& texture);
std::vector<std::uint8_t> EncodeJpeg24(const Texture& texture, int quality = 90);
std::vector<std::uint8_t> EncodeTga24(const Texture& texture);

} // namespace engine
