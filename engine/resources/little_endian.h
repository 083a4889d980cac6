/*
 * Reads and writes 16- and 32-bit little-endian integers byte by byte, so the result does not
 * depend on host byte order or alignment.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Fixed-width little-endian fields of the engine's file formats.
namespace engine::le {

inline std::uint16_t Load16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t Load32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
// The unsigned value is reinterpreted: bytes FF FF FF FF read as -1.
inline std::int32_t LoadI32(const std::uint8_t* p) {
    return std::int32_t(Load32(p));
}

inline void Store16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void Store32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = std::uint8_t(v >> (8 * i));
    }
}

} // namespace engine::le
