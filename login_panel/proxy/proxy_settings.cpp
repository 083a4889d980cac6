/*
 * Reads, writes and checks a fixed-size binary proxy record. DecodeProxyFile and EncodeProxyFile
 * convert between a ProxyRecord and its 276 bytes: a 16-byte header of four little-endian words, a
 * two-byte type at offset 16, then four 64-byte text fields. ReadProxyFile and WriteProxyFile wrap
 * those two with file input and output. SetProxyField fills a field from user text, and
 * ProxyPortNumber and IsProxyComplete judge whether a record can be used.
 */
#include "login_panel/proxy/proxy_settings.h"

#include "platform/file_io.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace login_panel {
namespace {

// The fields follow the header and type: 18 + 4 × 64 = 274, so host is 18–81, port 82–145, user
// 146–209 and password 210–273, and the last two of the 276 bytes stay zero.
constexpr size_t kTypeOffset = 16;
constexpr size_t kHostOffset = 18;
constexpr size_t kPortOffset = 82;
constexpr size_t kUserOffset = 146;
constexpr size_t kPasswordOffset = 210;

// Little-endian: byte 3 is shifted in first and ends up most significant, so bytes 01 02 03 04
// read as 0x04030201. The caller must keep offset + 4 within bytes.
uint32_t U32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void ReadField(char (&field)[64], const std::string& bytes, size_t offset) {
    std::memcpy(field, bytes.data() + offset, sizeof field);
    field[sizeof field - 1] = '\0'; // a field without its terminator is cut, never overrun
}

// Copies at most 63 bytes and no terminator; the NUL and the rest of the field come from the
// zero-filled buffer that EncodeProxyFile starts with.
void PutField(std::string& bytes, size_t offset, const char (&field)[64]) {
    size_t length = strnlen(field, sizeof field - 1);
    std::memcpy(bytes.data() + offset, field, length);
}

} // namespace

ProxyRecord DecodeProxyFile(const std::string& bytes) {
    ProxyRecord record;
    // Only the first two header words are compared; the size and zero words at offsets 8 and 12
    // are not read. Any mismatch returns the default record: type none and empty fields.
    if (bytes.size() != kProxyFileSize || U32At(bytes, 0) != kProxyMagic ||
        U32At(bytes, 4) != kProxyStamp) {
        return record;
    }
    // The type is stored low byte first, the same order EncodeProxyFile writes.
    record.type = static_cast<uint16_t>(static_cast<unsigned char>(bytes[kTypeOffset]) |
                                        (static_cast<unsigned char>(bytes[kTypeOffset + 1]) << 8));
    ReadField(record.host, bytes, kHostOffset);
    ReadField(record.port, bytes, kPortOffset);
    ReadField(record.user, bytes, kUserOffset);
    ReadField(record.password, bytes, kPasswordOffset);
    return record;
}

ProxyRecord ReadProxyFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::string bytes;
    char buffer[kProxyFileSize + 1];
    file.read(buffer, sizeof buffer); // one byte more than a valid file tells a long file
    // A 300-byte file yields 277 bytes here, so the size check in DecodeProxyFile refuses it, just
    // as it refuses a short file.
    bytes.assign(buffer, static_cast<size_t>(file.gcount()));
    return DecodeProxyFile(bytes);
}

std::string EncodeProxyFile(const ProxyRecord& record) {
    std::string bytes(kProxyFileSize, '\0');
    PutU32(bytes, 0, kProxyMagic);
    PutU32(bytes, 4, kProxyStamp);
    PutU32(bytes, 8, kProxyFileSize);
    PutU32(bytes, 12, 0);
    bytes[kTypeOffset] = static_cast<char>(record.type & 0xFF);
    bytes[kTypeOffset + 1] = static_cast<char>(record.type >> 8);
    PutField(bytes, kHostOffset, record.host);
    PutField(bytes, kPortOffset, record.port);
    PutField(bytes, kUserOffset, record.user);
    PutField(bytes, kPasswordOffset, record.password);
    return bytes;
}

bool WriteProxyFile(const std::string& path, const ProxyRecord& record) {
    return platform::WriteFileAtomic(path, EncodeProxyFile(record), 0600);
}

// Counts the bytes to keep. A byte from 0x81 to 0xFE that has a following byte counts as one
// two-byte character, and a lone lead byte at the end counts as one. It stops before any character
// that would pass 63 bytes, or at an embedded NUL. Example: 62 ASCII bytes and then a GBK pair
// give 62 + 2 > 63, so 62 bytes are kept.
void SetProxyField(char (&field)[64], const std::string& textGbk) {
    size_t length = 0;
    while (length < textGbk.size()) {
        unsigned char c = static_cast<unsigned char>(textGbk[length]);
        size_t width = (c >= 0x81 && c <= 0xFE && length + 1 < textGbk.size()) ? 2 : 1;
        if (length + width > sizeof field - 1 || c == '\0') {
            break;
        }
        length += width;
    }
    // Clearing the whole field terminates the copy and drops any bytes left by an older, longer
    // text.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, textGbk.data(), length);
}

std::optional<uint16_t> ProxyPortNumber(const ProxyRecord& record) {
    const char* begin = record.port;
    const char* end = begin + strnlen(record.port, sizeof record.port);
    unsigned value = 0;
    // Only plain digits parse: "8080" gives 8080, while "", " 80", "+80" and "80x" fail. "70000"
    // parses but is above 65535, and a number past the unsigned range reports an error.
    auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || error != std::errc() || stop != end || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

bool IsProxyComplete(const ProxyRecord& record) {
    // With no proxy the fields are not needed, so even an empty host passes. Any other type value,
    // including an unknown one, needs a host and a valid port.
    if (record.type == kProxyNone) {
        return true;
    }
    return record.host[0] != '\0' && ProxyPortNumber(record).has_value();
}

} // namespace login_panel
