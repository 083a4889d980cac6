/*
 * Checks that every blend path gives the same bytes. A hand-worked table pins BlendPixel and runs
 * the SSE2 and AVX2 row functions on the same cells. Randomized rows and a sweep over every source
 * alpha compare the SIMD rows with BlendRowScalar across the three modes and several frame alphas
 * and tints. A block test checks each block function, the dispatcher included, against the scalar
 * block with padded pitches. AVX2 checks run only when ProcessorHasAvx2 reports support, and fixed
 * seeds keep every run on the same inputs.
 */
#include "engine/graphics/pixel_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace engine::blend {
namespace {

// One hand-checked case: the blend inputs, the destination expected after blending, and a note.
struct Cell {
    Mode mode;
    std::uint32_t tint; // effective tint (frame alpha folded in); 0 = none
    std::uint8_t frame_alpha;
    std::uint32_t source;
    std::uint32_t destination;
    std::uint32_t expected;
    // Printed when the cell fails; it carries the arithmetic behind expected, such as 200*101/256
    // = 78 for a frame alpha of 200 over source alpha 0x64.
    const char* why;
};

// Every value worked out by hand from the blend rules.
const Cell kCells[] = {
    {Mode::Normal, 0, 255, 0x00123456, 0x80FFFFFF, 0x80FFFFFF, "alpha 0 never changes D"},
    {Mode::Normal, 0, 255, 0xFF102030, 0x80FFFFFF, 0xFF102030, "opaque replaces, alpha included"},
    {Mode::Normal, 0, 255, 0x80000000, 0x80FFFFFF, 0x807E7E7E, "A 128: (0*128+255*127)/256"},
    {Mode::Normal, 0, 128, 0xFF000000, 0x80FFFFFF, 0x807E7E7E, "F 128 over white: half grey"},
    {Mode::Normal, 0, 128, 0x00000000, 0x80FFFFFF, 0x80FFFFFF, "F 128, alpha 0 leaves white"},
    {Mode::Normal, 0, 1, 0x64000000, 0x80FFFFFF, 0x80FEFEFE, "weight 0 still scales D by 255/256"},
    {Mode::Normal, 0, 200, 0x64FF0000, 0x80204060, 0x80632C42, "E = 200*101/256 = 78"},
    {Mode::Normal, 0, 255, 0xFF102030, 0x00000000, 0xFF102030, "opaque sets the alpha byte"},
    {Mode::Normal, 0, 255, 0xFE102030, 0x33000000, 0x330F1F2F, "partial keeps D's alpha"},
    {Mode::Additive, 0, 255, 0xFF404040, 0x80102030, 0x804F5F6F, "D + 64*255/256"},
    {Mode::Additive, 0, 255, 0xFF404040, 0x80F0F0F0, 0x80FFFFFF, "saturates at 255"},
    {Mode::Additive, 0, 255, 0x00FFFFFF, 0x80101010, 0x80101010, "alpha 0 adds nothing"},
    {Mode::Subtractive, 0, 255, 0xFF404040, 0x80808080, 0x80414141, "D - 63"},
    {Mode::Subtractive, 0, 255, 0xFF404040, 0x80102030, 0x80000000, "saturates at 0"},
    {Mode::Subtractive, 0, 128, 0xFF808080, 0x80FFFFFF, 0x80BFBFBF, "E 128: D - 64"},
    {Mode::Normal, 0xFF0000FF, 255, 0xFF000000, 0x80FFFFFF, 0xFF0000FF, "opaque tint replaces"},
    {Mode::Normal, 0x800000FF, 255, 0xFF000000, 0x80FFFFFF, 0x807E7EFE, "tint alpha 128"},
    {Mode::Normal, 0xFF0000FF, 255, 0x00FFFFFF, 0x80FFFFFF, 0x80FFFFFF, "mask alpha 0"},
    {Mode::Normal, 0xFF00FF00, 255, 0x80FF0000, 0x80000000, 0x80007F00, "mask alpha 128"},
    {Mode::Additive, 0xFF000080, 255, 0xFF000000, 0x80101010, 0x8010108F, "tinted additive"},
    {Mode::Subtractive, 0x80FFFFFF, 255, 0xFF000000, 0x80FFFFFF, 0x80808080, "tinted subtract"},
    {Mode::Additive, 0, 255, 0x80404040, 0x80102030, 0x80304050, "E 128: D + 32"},
    {Mode::Additive, 0, 128, 0xFF808080, 0x80101010, 0x80505050, "F 128: D + 64"},
    {Mode::Subtractive, 0, 255, 0x00FFFFFF, 0x80808080, 0x80808080, "alpha 0 takes nothing"},
    {Mode::Normal, 0, 255, 0x01FFFFFF, 0x80FFFFFF, 0x80FEFEFE, "A 1: E 1, (255+255*254)/256"},
    {Mode::Subtractive, 0xFF404040, 255, 0x80000000, 0x80FFFFFF, 0x80DFDFDF, "mask 128: D - 32"},
};

TEST(BlendTable, EveryCellMatchesTheRules) {
    for (const Cell& cell : kCells) {
        // Params is built in field order: mode, frame alpha, then the tint already in effective
        // form.
        const Params params{cell.mode, cell.frame_alpha, cell.tint};
        // On failure the message prints the note and the value actually produced, in hex.
        EXPECT_EQ(BlendPixel(cell.destination, cell.source, params), cell.expected)
            << cell.why << std::hex << " got 0x"
            << BlendPixel(cell.destination, cell.source, params);
        // The row paths agree cell by cell too (4 and 8 copies reach the SIMD body).
        for (std::size_t count : {1u, 4u, 8u, 9u}) {
            std::vector<std::uint32_t> dst(count, cell.destination), src(count, cell.source);
            BlendRowSse2(dst.data(), src.data(), count, params);
            EXPECT_EQ(dst.back(), cell.expected) << "sse2 " << cell.why;
            if (ProcessorHasAvx2()) {
                // The SSE2 pass blended dst in place, so it is reset before the AVX2 pass.
                std::fill(dst.begin(), dst.end(), cell.destination);
                BlendRowAvx2(dst.data(), src.data(), count, params);
                EXPECT_EQ(dst.front(), cell.expected) << "avx2 " << cell.why;
            }
        }
    }
}

TEST(BlendTable, EffectiveTintFoldsTheFrameAlpha) {
    // (255 + 1) * 128 >> 8 = 128 gives alpha 0x80; with F 255, 256 * 255 >> 8 = 255 keeps the
    // alpha.
    EXPECT_EQ(EffectiveTint(0xFF112233, 128), 0x80112233u);
    EXPECT_EQ(EffectiveTint(0xFF112233, 255), 0xFF112233u);
    // (0 + 1) * 255 >> 8 = 0, so a zero tint stays zero.
    EXPECT_EQ(EffectiveTint(0, 255), 0u);                   // no tint
    EXPECT_EQ(EffectiveTint(0x00FFFFFF, 255), 0x00FFFFFFu); // alpha 0: no tint either
    // Tinted looks only at the alpha byte, so RGB left in place does not turn tinting on.
    EXPECT_FALSE(Params({Mode::Normal, 255, EffectiveTint(0x00FFFFFF, 255)}).Tinted());
}

// Alpha values that reach every branch: transparent, opaque, and everything between.
std::uint32_t RandomPixel(std::mt19937& random) {
    // mt19937 yields 32-bit values; the mask keeps only the colour channels.
    const std::uint32_t colour = random() & 0x00FFFFFFu;
    // A quarter of the pixels are transparent and a quarter opaque; half take the low byte of
    // another draw as alpha, which may itself be 0 or 255.
    switch (random() % 4) {
    case 0:
        return colour;
    case 1:
        return colour | 0xFF000000u;
    default:
        return colour | (random() << 24);
    }
}

TEST(BlendSimd, EqualsTheScalarReferenceOnRandomRows) {
    // A fixed seed makes failures reproduce on every run.
    std::mt19937 random(20261213);
    const std::uint8_t frameAlphas[] = {1, 77, 128, 254, 255};
    const std::uint32_t tints[] = {0, 0xFF3366CC, 0x01FFFFFF, 0x80102030, 0xFEFFFFFF};
    for (Mode mode : {Mode::Normal, Mode::Additive, Mode::Subtractive}) {
        for (std::uint8_t frame_alpha : frameAlphas) {
            for (std::uint32_t tint : tints) {
                for (int round = 0; round < 8; ++round) {
                    // Lengths 0 to 69 cover the empty row, rows shorter than one SIMD step, and
                    // several steps with tails.
                    const std::size_t count = random() % 70;
                    std::vector<std::uint32_t> src(count), dst(count);
                    for (auto& p : src) {
                        p = RandomPixel(random);
                    }
                    // Runs of equal alpha exercise the whole-group shortcuts.
                    if (round % 2 == 0) {
                        for (auto& p : src) {
                            // Rounds 0 and 4 make the row all opaque and rounds 2 and 6 all
                            // transparent; odd rounds stay mixed.
                            p = (p & 0x00FFFFFFu) | (round % 4 == 0 ? 0xFF000000u : 0u);
                        }
                    }
                    for (auto& p : dst) {
                        // The destination gets random alpha too, which a partial Normal blend
                        // keeps and an opaque source overwrites.
                        p = random();
                    }
                    const Params params{mode, frame_alpha, tint};
                    // Each path starts from its own copy of dst, so all of them blend onto the
                    // same pixels.
                    std::vector<std::uint32_t> reference = dst;
                    BlendRowScalar(reference.data(), src.data(), count, params);
                    std::vector<std::uint32_t> sse2 = dst;
                    BlendRowSse2(sse2.data(), src.data(), count, params);
                    // ASSERT stops at the first mismatching row and prints its mode and frame
                    // alpha.
                    ASSERT_EQ(sse2, reference) << "mode " << int(mode) << " F " << int(frame_alpha);
                    if (ProcessorHasAvx2()) {
                        std::vector<std::uint32_t> avx2 = dst;
                        BlendRowAvx2(avx2.data(), src.data(), count, params);
                        ASSERT_EQ(avx2, reference) << "mode " << int(mode);
                    }
                }
            }
        }
    }
}

// Every source alpha against every kind of weight: the SIMD paths decide "leave", "blend"
// and "replace" per pixel from the alpha, the frame alpha and the tint's alpha.
TEST(BlendSimd, EqualsTheScalarReferenceForEverySourceAlpha) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> src(256), dst(256);
    // Index a holds alpha a, so one row passes every source alpha through each path.
    for (std::uint32_t a = 0; a < 256; ++a) {
        src[a] = (a << 24) | (random() & 0x00FFFFFFu);
    }
    for (auto& p : dst) {
        p = random();
    }
    // Frame and tint alphas sit near both ends and the midpoint, covering each combination of
    // weights for every source alpha.
    const std::uint8_t frameAlphas[] = {1, 2, 127, 128, 200, 254, 255};
    const std::uint32_t tints[] = {0,          0x01102030, 0x02FFFFFF, 0x7F00FF00,
                                   0x80FF0000, 0xFE123456, 0xFF654321};
    // Three modes, seven frame alphas and seven tints make 147 rows of 256 pixels.
    for (Mode mode : {Mode::Normal, Mode::Additive, Mode::Subtractive}) {
        for (std::uint8_t frame_alpha : frameAlphas) {
            for (std::uint32_t tint : tints) {
                const Params params{mode, frame_alpha, tint};
                std::vector<std::uint32_t> reference = dst;
                BlendRowScalar(reference.data(), src.data(), src.size(), params);
                std::vector<std::uint32_t> sse2 = dst;
                BlendRowSse2(sse2.data(), src.data(), src.size(), params);
                ASSERT_EQ(sse2, reference) << "mode " << int(mode) << " F " << int(frame_alpha)
                                           << " tint " << std::hex << tint;
                if (ProcessorHasAvx2()) {
                    std::vector<std::uint32_t> avx2 = dst;
                    BlendRowAvx2(avx2.data(), src.data(), src.size(), params);
                    ASSERT_EQ(avx2, reference) << "mode " << int(mode) << " F " << int(frame_alpha)
                                               << " tint " << std::hex << tint;
                }
            }
        }
    }
}

// Blocks give the bytes of their rows blended one by one, whatever the pitches and widths
// (widths below and around the SIMD step reach the partial-step tails).
TEST(BlendSimd, BlocksEqualTheirRowsBlendedByTheReference) {
    std::mt19937 random(99);
    // The kinds are plain, faded, tinted, additive with frame alpha, and tinted subtractive.
    const Params kinds[] = {{Mode::Normal, 255, 0},
                            {Mode::Normal, 130, 0},
                            {Mode::Normal, 255, 0xFF203040},
                            {Mode::Additive, 90, 0},
                            {Mode::Subtractive, 255, 0x60FFFFFF}};
    for (const Params& params : kinds) {
        for (std::size_t width : {1u, 3u, 4u, 7u, 8u, 9u, 12u, 15u, 17u, 33u}) {
            // Pitches wider than the width leave 3 source and 6 destination padding pixels after
            // each row; comparing whole vectors checks that the destination padding stays
            // untouched.
            const std::size_t height = 5, source_pitch = width + 3, destination_pitch = width + 6;
            std::vector<std::uint32_t> src(source_pitch * height), dst(destination_pitch * height);
            for (auto& p : src) {
                p = RandomPixel(random);
            }
            for (auto& p : dst) {
                p = random();
            }
            std::vector<std::uint32_t> reference = dst;
            // The scalar block is the reference that the other paths must match.
            BlendBlockScalar(
                {reference.data(), destination_pitch, src.data(), source_pitch, width, height},
                params);
            using BlockBlend = void (*)(const Block&, const Params&);
            // BlendBlock, the run-time choice, is checked alongside the fixed paths.
            std::vector<BlockBlend> paths{BlendBlockSse2, BlendBlock};
            if (ProcessorHasAvx2()) {
                paths.push_back(BlendBlockAvx2);
            }
            for (BlockBlend path : paths) {
                std::vector<std::uint32_t> out = dst;
                path({out.data(), destination_pitch, src.data(), source_pitch, width, height},
                     params);
                // Pixels between the rows (past the width) are left alone as well.
                ASSERT_EQ(out, reference) << "width " << width << " mode " << int(params.mode);
            }
        }
    }
}

} // namespace
} // namespace engine::blend
