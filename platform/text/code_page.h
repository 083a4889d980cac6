#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one place where texts change between the GBK bytes used inside the program and the
// UTF-8 that GTK, the web engine, font look-ups and file names on disk expect.
namespace platform {

// Converts GBK (code page 936) to UTF-8. A byte that does not start a valid GBK character
// becomes U+FFFD and conversion goes on with the next byte, so a damaged text still shows.
std::string GbkToUtf8(std::string_view gbk);

// Converts UTF-8 to GBK. An invalid UTF-8 byte, or a character that GBK cannot hold,
// becomes one '?' and conversion goes on after it.
std::string Utf8ToGbk(std::string_view utf8);

// Strict forms: no value when any part of the input cannot be converted.
std::optional<std::string> TryGbkToUtf8(std::string_view gbk);
std::optional<std::string> TryUtf8ToGbk(std::string_view utf8);

// GBK structure: a lead byte 0x81-0xFE followed by a trail byte 0x40-0xFE other than 0x7F
// forms one character. A trail byte can be '\\' (0x5C) or an ASCII letter, so a GBK text
// must be walked character by character, never searched byte by byte.
inline bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}
inline bool IsGbkTrailByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Length in bytes (1 or 2) of the character that starts at `position`; a lead byte without
// a valid trail byte counts as a single byte.
std::size_t GbkCharLength(std::string_view gbk, std::size_t position);

} // namespace platform
