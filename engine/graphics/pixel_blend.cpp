/*
 * Blends 32-bit ARGB pixels in normal, additive or subtractive mode. Each mode scales the source
 * by a weight built from the frame alpha and the pixel alpha. With a tint set, the source texture
 * only supplies a mask. The scalar row and block loops apply BlendPixel one pixel at a time.
 * BlendRow and BlendBlock pick the AVX2 or SSE2 version after one processor check that is then
 * cached.
 */
#include "engine/graphics/pixel_blend.h"

namespace engine::blend {

namespace {

// Per-pixel weight E = (F * A + F) / 256, the source's share of 255.
inline std::uint32_t Weight(std::uint32_t frame_alpha, std::uint32_t sourceAlpha) {
    // For example, F = 255 and A = 255 give (255 * 256) >> 8 = 255, while F = 128 and A = 255 give
    // 128.
    return (frame_alpha * (sourceAlpha + 1)) >> 8;
}

inline std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

} // namespace

std::uint32_t BlendPixel(std::uint32_t d, std::uint32_t s, const Params& params) {
    std::uint32_t alpha = s >> 24;
    std::uint32_t frame_alpha = params.frame_alpha;
    if (params.Tinted()) {
        // The texture is a mask: its alpha scales the tint's, its colour is dropped.
        alpha = ((params.tint >> 24) * (alpha + 1)) >> 8;
        s = (alpha << 24) | (params.tint & 0x00FFFFFFu);
        frame_alpha = 255;
    }
    // A fully transparent source leaves the pixel unchanged in every mode.
    if (alpha == 0) {
        return d;
    }
    const std::uint32_t e = Weight(frame_alpha, alpha);
    // Every path below, except an opaque normal blend, keeps the destination's alpha byte.
    std::uint32_t result = d & 0xFF000000u;
    switch (params.mode) {
    case Mode::Normal:
        // A fully opaque source replaces the pixel, alpha included; every other weight keeps
        // the destination's alpha.
        if (e == 255) {
            return s;
        }
        for (int shift = 0; shift < 24; shift += 8) {
            // For example, source 200, destination 100 and e = 128 give (25600 + 12700) >> 8 =
            // 149.
            result |= ((Channel(s, shift) * e + Channel(d, shift) * (255 - e)) >> 8) << shift;
        }
        return result;
    case Mode::Additive:
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t sum = Channel(d, shift) + ((Channel(s, shift) * e) >> 8);
            // The sum is clamped at 255 so it cannot carry into the next channel.
            result |= (sum > 255 ? 255 : sum) << shift;
        }
        return result;
    case Mode::Subtractive:
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t take = (Channel(s, shift) * e) >> 8;
            const std::uint32_t dc = Channel(d, shift);
            // The result floors at 0 instead of wrapping below zero.
            result |= (dc > take ? dc - take : 0) << shift;
        }
        return result;
    }
    return d;
}

void BlendRowScalar(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                    const Params& params) {
    for (std::size_t i = 0; i < count; ++i) {
        destination[i] = BlendPixel(destination[i], source[i], params);
    }
}

void BlendBlockScalar(const Block& block, const Params& params) {
    for (std::size_t row = 0; row < block.height; ++row) {
        // The pitches count pixels, not bytes, because the pointers are to uint32_t.
        BlendRowScalar(block.destination + row * block.destination_pitch,
                       block.source + row * block.source_pitch, block.width, params);
    }
}

bool ProcessorHasAvx2() {
    // The static local is set once, on first call, so later calls do not query the processor
    // again.
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
}

void BlendRow(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
              const Params& params) {
    if (ProcessorHasAvx2()) {
        BlendRowAvx2(destination, source, count, params);
    } else {
        BlendRowSse2(destination, source, count, params);
    }
}

void BlendBlock(const Block& block, const Params& params) {
    if (ProcessorHasAvx2()) {
        BlendBlockAvx2(block, params);
    } else {
        BlendBlockSse2(block, params);
    }
}

const char* BlendPathName() {
    return ProcessorHasAvx2() ? "avx2" : "sse2";
}

} // namespace engine::blend
