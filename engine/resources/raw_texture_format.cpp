// The engine's own texture file: a 48-byte little-endian header followed by the pixel
// rows exactly as a Texture holds them (pitch included), raw or zlib-compressed.
#include <zlib.h>

#include <cstring>

#include "engine/resources/little_endian.h"
#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// The header size is also stored at offset 16, and decoding requires that stored value to match.
constexpr std::size_t kHeaderSize = 48;
// Written at offset 4; decoding requires this exact value there.
constexpr std::uint32_t kFormatTag = 0x020004B8;
// deflate never shrinks data by more than about 1:1032, so a smaller stream cannot fill
// the texture and is refused before the texture is allocated.
constexpr std::size_t kMaxInflateRatio = 1040;

// Succeeds only when the stream reaches Z_STREAM_END having produced exactly outputSize bytes. A
// stream that is short, needs more room than the buffer, or is corrupt gives false.
bool InflateExactly(ByteSpan input, std::uint8_t* output, std::size_t outputSize) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = output;
    stream.avail_out = uInt(outputSize);
    const int result = inflate(&stream, Z_FINISH);
    const bool filled = result == Z_STREAM_END && stream.total_out == outputSize;
    inflateEnd(&stream);
    return filled;
}

} // namespace

// Header layout: magic at 0, tag at 4, version 1 at 8, header size at 16, width at 20, height at
// 24, pitch in bytes at 28, storage byte at 34, payload length at 36.
std::unique_ptr<Texture> DecodeRawTexture(ByteSpan data) {
    if (data.size() <= kHeaderSize) {
        return nullptr;
    }
    const std::uint8_t* h = data.data();
    if (std::memcmp(h, "\x89QIM", 4) != 0 || le::Load32(h + 4) != kFormatTag ||
        le::Load32(h + 8) != 1 || le::Load32(h + 16) != kHeaderSize) {
        return nullptr;
    }
    const std::uint32_t width = le::Load32(h + 20);
    const std::uint32_t height = le::Load32(h + 24);
    const std::uint32_t pitchBytes = le::Load32(h + 28);
    const std::uint8_t storage = h[34];
    const std::uint32_t length = le::Load32(h + 36);
    if (width == 0 || height == 0 || width > Texture::kMaxDimension ||
        height > Texture::kMaxDimension) {
        return nullptr;
    }
    // The rows are stored with the engine's own pitch; any other pitch would decode skewed.
    if (pitchBytes != Texture::PitchFor(width) * 4) {
        return nullptr;
    }
    // The payload must fit in the bytes after the header. The subtraction cannot wrap because the
    // size already exceeds 48.
    if (length > data.size() - kHeaderSize) {
        return nullptr;
    }
    const ByteSpan payload = data.subspan(kHeaderSize, length);
    const std::size_t imageBytes = std::size_t(pitchBytes) * height;
    // With imageBytes 4194304, 4194304 / 1040 = 4032, so a zlib payload shorter than 4032 bytes is
    // refused.
    if (storage == std::uint8_t(RawStorage::Zlib) && imageBytes / kMaxInflateRatio > length) {
        return nullptr;
    }
    // Any storage value other than Zlib or Empty is copied raw, so its payload may not exceed the
    // image. A shorter payload leaves the later pixel bytes unwritten.
    if (storage != std::uint8_t(RawStorage::Zlib) && storage != std::uint8_t(RawStorage::Empty) &&
        length > imageBytes) {
        return nullptr;
    }

    auto texture = Texture::Create(width, height);
    if (!texture) {
        return nullptr;
    }
    // Pixels are written as raw bytes in the stored layout, pitch padding included.
    auto* pixels = reinterpret_cast<std::uint8_t*>(texture->Pixels());
    if (storage == std::uint8_t(RawStorage::Zlib)) {
        if (!InflateExactly(payload, pixels, texture->ByteSize())) {
            return nullptr;
        }
    } else if (storage != std::uint8_t(RawStorage::Empty)) {
        std::memcpy(pixels, payload.data(), payload.size());
    }
    return texture;
}

// Empty storage writes only the header, with length 0. A compression failure gives an empty
// vector.
std::vector<std::uint8_t> EncodeRawTexture(const Texture& texture, RawStorage storage) {
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(texture.Pixels());
    std::vector<std::uint8_t> body;
    if (storage == RawStorage::Zlib) {
        // compressBound gives the worst-case size; the body is trimmed to the real size
        // afterwards.
        uLongf size = compressBound(uLong(texture.ByteSize()));
        body.resize(size);
        if (compress2(body.data(), &size, pixels, uLong(texture.ByteSize()),
                      Z_DEFAULT_COMPRESSION) != Z_OK) {
            return {};
        }
        body.resize(size);
    } else if (storage == RawStorage::Plain) {
        body.assign(pixels, pixels + texture.ByteSize());
    }
    std::vector<std::uint8_t> file(kHeaderSize, 0);
    std::uint8_t* h = file.data();
    std::memcpy(h, "\x89QIM", 4);
    le::Store32(h + 4, kFormatTag);
    le::Store32(h + 8, 1);
    le::Store32(h + 16, kHeaderSize);
    le::Store32(h + 20, std::uint32_t(texture.Width()));
    le::Store32(h + 24, std::uint32_t(texture.Height()));
    // Decoding requires this to equal PitchFor(width) * 4.
    le::Store32(h + 28, std::uint32_t(texture.PitchBytes()));
    // Bytes 32 and 33 are written as 4 and 32 and are not checked on decoding.
    h[32] = 4;
    h[33] = 32;
    h[34] = std::uint8_t(storage);
    le::Store32(h + 36, std::uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace engine
