#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Case and length helpers for GBK texts. A trail byte may look like ASCII ('A'..'Z',
// '\\'), so every helper walks characters (platform::GbkCharLength), never single bytes.

// Length of `text` without a lead byte left dangling at its end (a text cut mid-character).
std::size_t GbkCompleteLength(std::string_view text);

// `text.size()` when it fits in `limit` bytes, else the longest prefix not longer than
// `limit` that ends on a character boundary.
std::size_t GbkCutLength(std::string_view text, std::size_t limit);

// ASCII letters upper-cased; the bytes of double-byte characters left as they are.
std::string GbkUpperAscii(std::string_view text);

// Three-way comparison ignoring the case of ASCII letters only.
int GbkCompareNoCase(std::string_view left, std::string_view right);

inline bool GbkEqualsNoCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() && GbkCompareNoCase(left, right) == 0;
}

// Every '/' turned into '\\' (never touches a trail byte, which is never '/').
std::string SlashesToBackslashes(std::string_view text);

} // namespace engine
