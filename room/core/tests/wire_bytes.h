#pragma once

// Spelling out payloads by hand in tests: each helper appends one field exactly as the
// protocol tables lay it out, so fixtures never come from the codec under test.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace room_test {

using Bytes = std::vector<std::uint8_t>;

class Wire {
  public:
    Wire& u8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    Wire& u16(std::uint16_t v) { return le(v, 2); }
    Wire& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
    Wire& i64(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 8); }
    // A text with the one-byte length form (0 to 254 bytes).
    Wire& text(std::string_view t) {
        bytes_.push_back(static_cast<std::uint8_t>(t.size()));
        return raw(t);
    }
    Wire& raw(std::string_view t) {
        bytes_.insert(bytes_.end(), t.begin(), t.end());
        return *this;
    }
    Wire& zeros(std::size_t n) {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    // A notice record: kind, title, text, number A, seconds, colour, address, action.
    Wire& notice(std::string_view title, std::string_view text, std::int32_t seconds,
                 std::int32_t colour, std::string_view address, std::uint8_t action) {
        return u8(0).text(title).text(text).i32(48).i32(seconds).i32(colour).text(address).u8(
            action);
    }
    const Bytes& bytes() const { return bytes_; }
    operator const Bytes&() const { return bytes_; }
    operator std::span<const std::uint8_t>() const { return bytes_; }
    std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

  private:
    Wire& le(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    Bytes bytes_;
};

} // namespace room_test
