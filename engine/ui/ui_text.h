#pragma once

// Character stepping over GBK text for text editing: double-byte characters are always
// moved over and removed whole (platform::GbkCharLength decides what one character is).

#include <cstddef>
#include <string_view>

namespace engine {

// The start of the character that ends right before `pos`. Scans from the start of the
// text: a trail byte can look like a lead byte, so boundaries cannot be found backwards.
std::size_t GbkPreviousCharStart(std::string_view text, std::size_t pos);

// Number of characters in the text.
std::size_t GbkCharCount(std::string_view text);

// Byte position after moving `count` characters forward from `pos`.
std::size_t GbkAdvance(std::string_view text, std::size_t pos, std::size_t count);

} // namespace engine
