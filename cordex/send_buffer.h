#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cordex {

// Bytes a link still owes its peer, in order. The part already sent is dropped once it is
// at least half of the buffer, so a link whose queue never quite drains keeps memory in
// proportion to what it still has to send, not to everything it ever sent.
class SendBuffer {
  public:
    bool Empty() const { return sent_ == bytes_.size(); }
    std::size_t Unsent() const { return bytes_.size() - sent_; }
    const std::uint8_t* UnsentData() const { return bytes_.data() + sent_; }
    // Bytes held, sent or not: what the buffer costs.
    std::size_t Held() const { return bytes_.size(); }

    void Append(const std::uint8_t* data, std::size_t size) {
        if (Empty()) {
            Clear();
        }
        bytes_.insert(bytes_.end(), data, data + size);
    }
    void MarkSent(std::size_t count) {
        sent_ += count;
        if (Empty()) {
            Clear();
        } else if (sent_ >= kCompactAfter && sent_ >= bytes_.size() / 2) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(sent_));
            sent_ = 0;
        }
    }
    void Clear() {
        bytes_.clear();
        sent_ = 0;
    }
    // The handshake writes its requests straight into the buffer.
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

  private:
    // Small sent parts are not worth moving the rest for.
    static constexpr std::size_t kCompactAfter = 64 * 1024;

    std::vector<std::uint8_t> bytes_;
    std::size_t sent_ = 0;
};

} // namespace cordex
