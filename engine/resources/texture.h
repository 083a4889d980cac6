#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A 32-bit image: blue, green, red, alpha bytes in memory (a pixel read as uint32_t is
// ARGB). Rows hold (width rounded up to 4) + 4 pixels, so blends may read a little past
// the visible width without leaving the row.
class Texture {
  public:
    // Textures larger than this are refused: no file we ship or write comes near it, and
    // it keeps every size computation far from overflow.
    static constexpr std::uint32_t kMaxDimension = 16384;
    static constexpr std::size_t kMaxPixels = std::size_t{32} << 20;

    // A cleared texture, or null when a dimension is 0 or the texture would be too large.
    static std::unique_ptr<Texture> Create(std::uint32_t width, std::uint32_t height);

    // The row pitch in pixels for a width (no checks beyond the arithmetic).
    static constexpr std::size_t PitchFor(std::uint32_t width) {
        return ((std::size_t{width} + 3) & ~std::size_t{3}) + 4;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    std::size_t PitchBytes() const { return std::size_t(pitch_) * 4; }
    std::size_t ByteSize() const { return pixels_.size() * 4; }

    std::uint32_t* Pixels() { return pixels_.data(); }
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    std::uint32_t* Row(int y) { return pixels_.data() + std::size_t(y) * pitch_; }
    const std::uint32_t* Row(int y) const { return pixels_.data() + std::size_t(y) * pitch_; }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }

  private:
    Texture(int width, int height, int pitch);

    int width_;
    int height_;
    int pitch_;
    std::vector<std::uint32_t> pixels_;
};

} // namespace engine
