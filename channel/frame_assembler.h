#pragma once

#include "channel/frame.h"

#include <cstdint>
#include <span>
#include <vector>

namespace channel {

// One complete frame cut from the stream. `payload` points into the assembler and stays
// valid until the next call to Append or Next.
struct FrameView {
    std::uint16_t message_id = 0;
    std::span<std::uint8_t> payload;
};

// Cuts a received byte stream into frames, however the stream was split or coalesced
// by the transport. Payloads are left enciphered; they may be deciphered in place.
class FrameAssembler {
  public:
    enum class Status {
        kFrame,    // `out` holds the next frame
        kNeedMore, // no complete frame is buffered
        kOversize, // the peer announced a payload above kMaxPayloadSize: end the link
    };

    // Adds received bytes. Refuses (returns false) once the stream is known to be bad.
    bool Append(std::span<const std::uint8_t> bytes);

    // Takes the next complete frame. After kOversize every call answers kOversize.
    Status Next(FrameView& out);

    // Forgets everything buffered (a new connection starts clean).
    void Clear();

    std::size_t BufferedBytes() const { return buffer_.size() - read_offset_; }

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t read_offset_ = 0;
    bool oversize_ = false;
};

} // namespace channel
