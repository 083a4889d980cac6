/*
 * Builds one frame in a single vector. The first four bytes are held back for the header, and
 * fields are appended little-endian behind them through Grow, which enforces capacity_. SealFrame
 * fills in the header and, if given a cipher, enciphers the payload in place. Packed strings use
 * the prefix scheme that PayloadReader reads. Reset drops the payload but keeps the header room,
 * so one writer can build frame after frame.
 */
#include "channel/payload_writer.h"

#include "channel/channel_cipher.h"

#include <cstring>

namespace channel {

PayloadWriter::PayloadWriter(std::size_t capacity) : capacity_(capacity) {
    // Reserves at most 1024 payload bytes up front; larger payloads grow the vector as they are
    // written.
    buffer_.reserve(kFrameHeaderSize + (capacity < 1024 ? capacity : 1024));
    buffer_.resize(kFrameHeaderSize);
}

std::uint8_t* PayloadWriter::Grow(std::size_t count) {
    // Comparing count with the room left, instead of adding it to the size, cannot overflow.
    if (count > capacity_ - PayloadSize()) {
        throw PayloadError(PayloadError::Kind::kOverflow, "payload would exceed its capacity");
    }
    const std::size_t at = buffer_.size();
    buffer_.resize(at + count);
    return buffer_.data() + at;
}

void PayloadWriter::WriteU8(std::uint8_t value) {
    *Grow(1) = value;
}

void PayloadWriter::WriteU16(std::uint16_t value) {
    std::uint8_t* p = Grow(2);
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void PayloadWriter::WriteU32(std::uint32_t value) {
    std::uint8_t* p = Grow(4);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void PayloadWriter::WriteU64(std::uint64_t value) {
    std::uint8_t* p = Grow(8);
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void PayloadWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
}

void PayloadWriter::WritePackedString(std::string_view text) {
    const std::size_t length = text.size();
    // For example, 300 bytes take the 3-byte form FF 2C 01. Lengths of 65534 and above take FF FF
    // FF plus a u32, because FF FF after the marker tells the reader a u32 follows.
    const std::size_t prefix = length < 255 ? 1 : (length < 65534 ? 3 : 7);
    // The whole prefix and text are checked first, so a failure writes nothing.
    if (length > 0xFFFFFFFFu || prefix + length > capacity_ - PayloadSize()) {
        throw PayloadError(PayloadError::Kind::kOverflow, "text would exceed the payload");
    }
    if (prefix == 1) {
        WriteU8(static_cast<std::uint8_t>(length));
    } else if (prefix == 3) {
        WriteU8(0xFF);
        WriteU16(static_cast<std::uint16_t>(length));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<std::uint32_t>(length));
    }
    WriteBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
}

void PayloadWriter::WritePackedField(const char* field, std::size_t width) {
    const void* end = std::memchr(field, 0, width);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : width;
    WritePackedString(std::string_view(field, length));
}

std::span<const std::uint8_t> PayloadWriter::Payload() const {
    return std::span<const std::uint8_t>(buffer_.data() + kFrameHeaderSize, PayloadSize());
}

std::span<const std::uint8_t> PayloadWriter::SealFrame(std::uint16_t message_id,
                                                       ChannelCipher* cipher) {
    // The header's u16 length and the receiving FrameAssembler both limit a payload to
    // kMaxPayloadSize.
    if (PayloadSize() > kMaxPayloadSize) {
        throw PayloadError(PayloadError::Kind::kOverflow, "payload too large for a frame");
    }
    EncodeFrameHeader(FrameHeader{static_cast<std::uint16_t>(PayloadSize()), message_id},
                      buffer_.data());
    if (cipher != nullptr) {
        cipher->Encipher(std::span<std::uint8_t>(buffer_.data() + kFrameHeaderSize, PayloadSize()));
    }
    // The span points into buffer_ and holds the enciphered payload, so it lasts only until the
    // next write or Reset.
    return std::span<const std::uint8_t>(buffer_.data(), buffer_.size());
}

void PayloadWriter::Reset() {
    buffer_.resize(kFrameHeaderSize);
}

} // namespace channel
