/*
 * Validates the size, three header words and the proxy type of the fixed 276-byte proxy file. It
 * then cuts the host, port, user and password out of 64-byte fields and parses the port.
 * ReadRoomProxyFile rejects a file of the wrong size before decoding it.
 */
#include "room/core/proxy_file.h"

#include "platform/file_io.h"

#include <cstring>

namespace room {
namespace {

constexpr std::size_t kFileSize = 276;
constexpr std::uint32_t kMagic = 0x59585089;
constexpr std::uint32_t kStamp = 0x20090615;
constexpr std::size_t kFieldWidth = 64;

// Reads little-endian: the byte at at + 3 ends up highest and the byte at at ends up lowest. The
// caller must leave 4 bytes from at.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// A field runs up to its first NUL, up to 64 bytes. The four fields start 64 apart, at 18, 82, 146
// and 210, so the last ends at 274, inside the 276 bytes.
std::string Field(const std::string& bytes, std::size_t at) {
    const char* start = bytes.data() + at;
    return std::string(start, strnlen(start, kFieldWidth));
}

} // namespace

std::optional<ProxySetting> DecodeRoomProxyFile(const std::string& bytes) {
    if (bytes.size() != kFileSize || Word(bytes, 0) != kMagic || Word(bytes, 4) != kStamp ||
        Word(bytes, 8) != kFileSize) {
        return std::nullopt;
    }
    ProxySetting proxy;
    // The type is a 16-bit little-endian value at bytes 16 and 17.
    proxy.type = static_cast<std::uint8_t>(bytes[16]) | (static_cast<std::uint8_t>(bytes[17]) << 8);
    if (proxy.type == 0) {
        return std::nullopt;
    }
    proxy.host = Field(bytes, 18);
    proxy.port_text = Field(bytes, 82);
    proxy.user = Field(bytes, 146);
    proxy.password = Field(bytes, 210);
    long port = std::strtol(proxy.port_text.c_str(), nullptr, 10);
    // A port outside 1 to 65535, or with no leading digits, becomes 0; port_text keeps the file's
    // text either way.
    proxy.port = port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
    return proxy;
}

std::optional<ProxySetting> ReadRoomProxyFile(const std::string& path) {
    auto bytes = platform::ReadWholeFile(path);
    if (!bytes || bytes->size() != kFileSize) {
        return std::nullopt;
    }
    return DecodeRoomProxyFile(*bytes);
}

} // namespace room
