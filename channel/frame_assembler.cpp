/*
 * Accumulates received bytes in one vector and hands out frames as views into it, moving
 * read_offset_ past each one. Append compacts consumed bytes before adding more, which is why a
 * payload from Next is invalid after the following Append. An oversize header latches oversize_
 * until Clear.
 */
#include "channel/frame_assembler.h"

#include <cstring>

namespace channel {

bool FrameAssembler::Append(std::span<const std::uint8_t> bytes) {
    if (oversize_) {
        return false;
    }
    // Consumed frames are dropped lazily, so a burst of small frames costs one move.
    if (read_offset_ > 0 && read_offset_ == buffer_.size()) {
        buffer_.clear();
        read_offset_ = 0;
    } else if (read_offset_ > buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(read_offset_));
        read_offset_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return true;
}

FrameAssembler::Status FrameAssembler::Next(FrameView& out) {
    if (oversize_) {
        return Status::kOversize;
    }
    const std::size_t available = buffer_.size() - read_offset_;
    if (available < kFrameHeaderSize) {
        return Status::kNeedMore;
    }
    const FrameHeader header = DecodeFrameHeader(buffer_.data() + read_offset_);
    if (header.payload_length > kMaxPayloadSize) {
        oversize_ = true;
        buffer_.clear();
        read_offset_ = 0;
        return Status::kOversize;
    }
    // A partial frame leaves read_offset_ unchanged, so the same header is decoded again once more
    // bytes arrive.
    if (available < kFrameHeaderSize + header.payload_length) {
        return Status::kNeedMore;
    }
    out.message_id = header.message_id;
    out.payload = std::span<std::uint8_t>(buffer_.data() + read_offset_ + kFrameHeaderSize,
                                          header.payload_length);
    read_offset_ += kFrameHeaderSize + header.payload_length;
    return Status::kFrame;
}

void FrameAssembler::Clear() {
    buffer_.clear();
    read_offset_ = 0;
    oversize_ = false;
}

} // namespace channel
