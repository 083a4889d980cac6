#pragma once

#include <cstdint>

namespace lobby {

// The colours (ARGB) the frame's texts share.
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kDarkOutline = 0xFF010101;
inline constexpr std::uint32_t kNoOutline = 0x00000000;
inline constexpr std::uint32_t kDarkText = 0xFF1F2328;
inline constexpr std::uint32_t kGreyText = 0xFF57606A;

} // namespace lobby
