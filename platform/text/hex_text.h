#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c);

// Lower-case hexadecimal, two digits a byte.
std::string EncodeHex(std::span<const std::uint8_t> bytes);

// Two digits a byte, either case; nothing for an odd length or a non-digit.
std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view hex);

} // namespace platform
