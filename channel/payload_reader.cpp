/*
 * Implements the bounded reads on top of Need, which checks the remaining length and advances
 * offset_ only when the whole field is present. Fixed-width integers are assembled byte by byte in
 * little-endian order. Packed strings read a 1-, 3- or 7-byte length prefix before their text.
 */
#include "channel/payload_reader.h"

#include <cstring>

namespace channel {

const std::uint8_t* PayloadReader::Need(std::size_t count) {
    if (count > Remaining()) {
        throw PayloadError(PayloadError::Kind::kTruncated, "payload ends before the field");
    }
    const std::uint8_t* at = data_.data() + offset_;
    offset_ += count;
    return at;
}

std::uint8_t PayloadReader::ReadU8() {
    return *Need(1);
}

std::uint16_t PayloadReader::ReadU16() {
    const std::uint8_t* p = Need(2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t PayloadReader::ReadU32() {
    const std::uint8_t* p = Need(4);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t PayloadReader::ReadU64() {
    const std::uint8_t* p = Need(8);
    std::uint64_t value = 0;
    // Runs from the last byte to the first, so p[0] ends up in the low eight bits.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

void PayloadReader::ReadBytes(std::span<std::uint8_t> out) {
    if (out.empty()) {
        return;
    }
    std::memcpy(out.data(), Need(out.size()), out.size());
}

std::span<const std::uint8_t> PayloadReader::TakeBytes(std::size_t count) {
    return std::span<const std::uint8_t>(Need(count), count);
}

// 0xFF in the first byte means a u16 follows, and 0xFFFF there means a u32 follows; for example,
// FF 2C 01 gives 300.
std::uint32_t PayloadReader::ReadPackedLength() {
    const std::uint8_t first = ReadU8();
    if (first != 0xFF) {
        return first;
    }
    const std::uint16_t middle = ReadU16();
    if (middle != 0xFFFF) {
        return middle;
    }
    return ReadU32();
}

void PayloadReader::ReadPackedString(char* field, std::size_t width) {
    const std::size_t start = offset_;
    const std::uint32_t length = ReadPackedLength();
    // A width of 0 leaves no room for the terminator, and the length must be below the width, so a
    // 16-byte field takes at most 15 bytes of text. Both failures rewind to before the prefix.
    if (width == 0 || length >= width) {
        offset_ = start;
        throw PayloadError(PayloadError::Kind::kTextTooLong, "text longer than its field");
    }
    if (length > Remaining()) {
        offset_ = start;
        throw PayloadError(PayloadError::Kind::kTruncated, "payload ends inside a text");
    }
    std::memcpy(field, Need(length), length);
    // Zeroes the terminator and every byte after it.
    std::memset(field + length, 0, width - length);
}

std::string PayloadReader::ReadPackedString(std::size_t max_length) {
    const std::size_t start = offset_;
    const std::uint32_t length = ReadPackedLength();
    if (length > max_length) {
        offset_ = start;
        throw PayloadError(PayloadError::Kind::kTextTooLong, "text longer than allowed");
    }
    const std::uint8_t* bytes = Need(length);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

} // namespace channel
