#pragma once

#include <cstddef>
#include <cstdint>

// The painter's pixel contract: how one source pixel S (alpha A) lands on a destination
// pixel D for each blend mode, tint and frame alpha. The scalar functions are the
// reference; the row functions pick SSE2 or AVX2 at run time and must give the same bytes.
namespace engine::blend {

enum class Mode : std::uint8_t { Normal = 0, Additive = 1, Subtractive = 2 };

struct Params {
    Mode mode = Mode::Normal;
    // Frame alpha F, 1..255 (0 draws nothing and never reaches a blend).
    std::uint8_t frame_alpha = 255;
    // Tint: ARGB with the frame alpha already folded into its alpha; alpha 0 = no tint.
    // A tinted blend paints the tint's RGB through the source alpha, as a mask.
    std::uint32_t tint = 0;

    bool Tinted() const { return (tint >> 24) != 0; }
};

// The tint a draw call records: the colour's RGB with alpha ((tint alpha + 1) * F) / 256,
// so a tint of 0 means no tint.
constexpr std::uint32_t EffectiveTint(std::uint32_t tint, std::uint8_t frame_alpha) {
    const std::uint32_t alpha = (((tint >> 24) + 1) * frame_alpha) >> 8;
    return (tint & 0x00FFFFFFu) | (alpha << 24);
}

// The reference blend of one pixel.
std::uint32_t BlendPixel(std::uint32_t destination, std::uint32_t source, const Params& params);

// Blends `count` pixels of `source` onto `destination` (scalar reference).
void BlendRowScalar(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                    const Params& params);
void BlendRowSse2(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                  const Params& params);
void BlendRowAvx2(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                  const Params& params);

// The fastest path the processor supports.
void BlendRow(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
              const Params& params);

// A block of `height` rows of `width` pixels; pitches are in pixels. The same bytes as
// BlendRow row by row, with the set-up paid once per block instead of once per row.
struct Block {
    std::uint32_t* destination;
    std::size_t destination_pitch;
    const std::uint32_t* source;
    std::size_t source_pitch;
    std::size_t width;
    std::size_t height;
};
void BlendBlockScalar(const Block& block, const Params& params);
void BlendBlockSse2(const Block& block, const Params& params);
void BlendBlockAvx2(const Block& block, const Params& params);
void BlendBlock(const Block& block, const Params& params);

// The name of the path BlendRow uses ("avx2", "sse2").
const char* BlendPathName();
bool ProcessorHasAvx2();

} // namespace engine::blend
