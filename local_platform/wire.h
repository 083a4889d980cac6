#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace local_platform {

// The platform's own payload writer: little-endian integers and length-prefixed texts,
// written from the protocol tables (the client has its own, so a misreading on one side
// cannot agree with itself).
class PayloadWriter {
  public:
    void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U16(uint16_t value) { Little(value, 2); }
    void I16(int16_t value) { Little(static_cast<uint16_t>(value), 2); }
    void I32(int32_t value) { Little(static_cast<uint32_t>(value), 4); }
    void U32(uint32_t value) { Little(value, 4); }
    void I64(int64_t value) { Little(static_cast<uint64_t>(value), 8); }
    void Bytes(std::string_view data) { bytes_.append(data); }
    // Length prefix: one byte up to 254, then 0xFF + u16 up to 65533, else 0xFF FFFF + u32.
    void Text(std::string_view text);
    const std::string& bytes() const { return bytes_; }

  private:
    void Little(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
    std::string bytes_;
};

// Reads a payload and stops at the first field that runs past its end.
class PayloadReader {
  public:
    explicit PayloadReader(std::string_view payload) : rest_(payload) {}
    std::optional<uint8_t> U8();
    std::optional<uint16_t> U16();
    std::optional<int32_t> I32();
    std::optional<int64_t> I64();
    // `count` raw bytes.
    std::optional<std::string> Bytes(size_t count);
    size_t Remaining() const { return rest_.size(); }
    std::optional<std::string> Text(size_t longest);
    bool AtEnd() const { return rest_.empty(); }

  private:
    std::optional<uint64_t> Little(size_t width);
    std::string_view rest_;
};

} // namespace local_platform
