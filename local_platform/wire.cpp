/*
 * Encodes and decodes payloads made of little-endian integers and length-prefixed texts.
 * PayloadWriter appends to its own byte string. PayloadReader consumes a string_view from the
 * front, so each successful read shortens rest_ and a failed read returns nullopt. Every
 * fixed-width read goes through Little, and both Text methods share the same three-tier length
 * prefix.
 */
#include "local_platform/wire.h"

namespace local_platform {

void PayloadWriter::Text(std::string_view text) {
    // Example: a 10-byte text gets the single prefix byte 0x0A. A 300-byte text gets 0xFF, then
    // 0x2C 0x01 (300 as a little-endian u16), then the bytes.
    if (text.size() <= 254) {
        U8(static_cast<uint8_t>(text.size()));
    } else if (text.size() <= 65533) {
        U8(0xFF);
        U16(static_cast<uint16_t>(text.size()));
    } else {
        U8(0xFF);
        U16(0xFFFF);
        U32(static_cast<uint32_t>(text.size()));
    }
    bytes_.append(text);
}

std::optional<uint64_t> PayloadReader::Little(size_t width) {
    // Nothing is consumed on failure, so a short payload leaves rest_ as it was.
    if (rest_.size() < width) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // Byte i lands at bits 8*i, so bytes 01 02 give 0x0201. The unsigned char cast stops bytes
        // above 0x7F from sign-extending into the high bits.
        value |= static_cast<uint64_t>(static_cast<unsigned char>(rest_[i])) << (8 * i);
    }
    rest_.remove_prefix(width);
    return value;
}

std::optional<uint8_t> PayloadReader::U8() {
    auto v = Little(1);
    return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
}

std::optional<uint16_t> PayloadReader::U16() {
    auto v = Little(2);
    return v ? std::optional<uint16_t>(static_cast<uint16_t>(*v)) : std::nullopt;
}

std::optional<int32_t> PayloadReader::I32() {
    auto v = Little(4);
    // The unsigned-to-signed cast wraps, so bytes FF FF FF FF read as -1.
    return v ? std::optional<int32_t>(static_cast<int32_t>(static_cast<uint32_t>(*v)))
             : std::nullopt;
}

std::optional<int64_t> PayloadReader::I64() {
    auto v = Little(8);
    return v ? std::optional<int64_t>(static_cast<int64_t>(*v)) : std::nullopt;
}

std::optional<std::string> PayloadReader::Bytes(size_t count) {
    if (count > rest_.size()) {
        return std::nullopt;
    }
    std::string out(rest_.substr(0, count));
    rest_.remove_prefix(count);
    return out;
}

std::optional<std::string> PayloadReader::Text(size_t longest) {
    auto first = U8();
    if (!first) {
        return std::nullopt;
    }
    uint64_t length = *first;
    if (length == 0xFF) {
        auto second = U16();
        if (!second) {
            return std::nullopt;
        }
        length = *second;
        if (length == 0xFFFF) {
            auto third = Little(4);
            if (!third) {
                return std::nullopt;
            }
            length = *third;
        }
    }
    // Both limits are checked before any text is copied. On refusal the prefix bytes have already
    // been consumed.
    if (length > longest || length > rest_.size()) {
        return std::nullopt;
    }
    std::string text(rest_.substr(0, static_cast<size_t>(length)));
    rest_.remove_prefix(static_cast<size_t>(length));
    return text;
}

} // namespace local_platform
