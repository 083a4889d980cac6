#pragma once

// The message frame shared by the authentication link, the room link and the relay
// channel: a 4-byte header that is never enciphered, then the enciphered payload.
//
//   offset 0  u16 little-endian  payload length (header not counted)
//   offset 2  u16 little-endian  message id
//   offset 4  payload

#include <cstddef>
#include <cstdint>

namespace channel {

inline constexpr std::size_t kFrameHeaderSize = 4;

// The largest payload a peer may announce. A larger announcement ends the link: no
// decoder ever sees it and nothing is allocated for it.
inline constexpr std::size_t kMaxPayloadSize = 16384;

struct FrameHeader {
    std::uint16_t payload_length = 0;
    std::uint16_t message_id = 0;
};

inline FrameHeader DecodeFrameHeader(const std::uint8_t* bytes) {
    return FrameHeader{
        static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)),
        static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8)),
    };
}

inline void EncodeFrameHeader(const FrameHeader& header, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(header.payload_length);
    out[1] = static_cast<std::uint8_t>(header.payload_length >> 8);
    out[2] = static_cast<std::uint8_t>(header.message_id);
    out[3] = static_cast<std::uint8_t>(header.message_id >> 8);
}

} // namespace channel
