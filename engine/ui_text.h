#pragma once

// Character stepping over GBK text: a byte from 0x81 to 0xFE followed by a trail byte
// from 0x40 to 0xFE (except 0x7F) is one double-byte character; every other byte is a
// character of its own. A trail byte may be 0x5C ('\\'), so texts are never split on
// single bytes.

#include <cstddef>
#include <string_view>

namespace engine {

inline bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

inline bool IsGbkTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Length in bytes (1 or 2) of the character that starts at `pos`; 0 at the end.
std::size_t GbkCharLength(std::string_view text, std::size_t pos);

// The start of the character that ends right before `pos` (scanning from the start of the
// text, the only reliable way to find character boundaries backwards).
std::size_t GbkPreviousCharStart(std::string_view text, std::size_t pos);

// The longest prefix of at most `max_bytes` bytes that ends on a character boundary.
std::size_t GbkPrefixLength(std::string_view text, std::size_t max_bytes);

// Number of characters in the text.
std::size_t GbkCharCount(std::string_view text);

// Byte position after moving `count` characters forward from `pos`.
std::size_t GbkAdvance(std::string_view text, std::size_t pos, std::size_t count);

} // namespace engine
