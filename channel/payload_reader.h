#pragma once

// The one bounded reader of message payloads. Every decoder of the project reads its
// fields through it, so the bounds are checked in exactly one place.

#include "channel/payload_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace channel {

// Reads little-endian fields from a payload it does not own. Any read past the end
// throws PayloadError(kTruncated) and leaves the output untouched; the caller drops
// the whole message.
class PayloadReader {
  public:
    explicit PayloadReader(std::span<const std::uint8_t> payload) : data_(payload) {}

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::uint64_t ReadU64();
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }

    // Copies `out.size()` raw bytes.
    void ReadBytes(std::span<std::uint8_t> out);
    // Returns a view of the next `count` bytes and moves past them.
    std::span<const std::uint8_t> TakeBytes(std::size_t count);
    void Skip(std::size_t count) { TakeBytes(count); }

    // A PackedString's length prefix alone (1, 3 or 7 bytes).
    std::uint32_t ReadPackedLength();

    // A PackedString into a fixed local field of `width` bytes, the terminator included:
    // a text of `width` bytes or more throws PayloadError(kTextTooLong). The field is
    // NUL-terminated and the rest of it zeroed.
    void ReadPackedString(char* field, std::size_t width);
    template <std::size_t Width> void ReadPackedString(char (&field)[Width]) {
        ReadPackedString(field, Width);
    }

    // A PackedString of at most `max_length` bytes (no terminator counted).
    std::string ReadPackedString(std::size_t max_length);

    std::size_t Remaining() const { return data_.size() - offset_; }
    std::size_t Offset() const { return offset_; }
    bool AtEnd() const { return offset_ == data_.size(); }

  private:
    const std::uint8_t* Need(std::size_t count);

    std::span<const std::uint8_t> data_;
    std::size_t offset_ = 0;
};

} // namespace channel
