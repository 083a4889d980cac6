#pragma once

// The one bounded writer of message payloads. It builds the payload behind room for the
// frame header, so sealing a frame (header, cipher) needs no copy.

#include "channel/frame.h"
#include "channel/payload_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace channel {

class ChannelCipher;

class PayloadWriter {
  public:
    // `capacity` bounds the payload; a write past it throws PayloadError(kOverflow) and
    // writes nothing. Frames never exceed kMaxPayloadSize; a larger capacity is for the
    // other records that use the same field forms.
    explicit PayloadWriter(std::size_t capacity = kMaxPayloadSize);

    void WriteU8(std::uint8_t value);
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteI8(std::int8_t value) { WriteU8(static_cast<std::uint8_t>(value)); }
    void WriteI16(std::int16_t value) { WriteU16(static_cast<std::uint16_t>(value)); }
    void WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }
    void WriteU64(std::uint64_t value);
    void WriteI64(std::int64_t value) { WriteU64(static_cast<std::uint64_t>(value)); }
    void WriteBytes(std::span<const std::uint8_t> bytes);

    // Length prefix in the shortest of its three forms, then the bytes, no terminator.
    void WritePackedString(std::string_view text);
    // A NUL-terminated local field: the text up to its first NUL (or the whole width).
    void WritePackedField(const char* field, std::size_t width);

    std::span<const std::uint8_t> Payload() const;
    std::size_t PayloadSize() const { return buffer_.size() - kFrameHeaderSize; }

    // Writes the header for `message_id`, enciphers the payload in place with `cipher`
    // (none: left in clear) and returns the whole frame, valid until the next write or
    // Reset. Sealing twice enciphers twice: Reset between messages.
    std::span<const std::uint8_t> SealFrame(std::uint16_t message_id, ChannelCipher* cipher);

    // Empties the payload, keeping the allocation.
    void Reset();

  private:
    std::uint8_t* Grow(std::size_t count);

    std::vector<std::uint8_t> buffer_;
    std::size_t capacity_;
};

} // namespace channel
