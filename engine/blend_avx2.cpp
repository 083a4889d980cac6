// Eight pixels per step in 16-bit lanes: S * E + D * (255 - E) never exceeds 65025, so the
// SIMD arithmetic is exact and equals the scalar reference byte for byte.
#include <immintrin.h>

#include "engine/pixel_blend.h"

// Only these functions use AVX2; BlendRow calls them after checking the processor.
#define LOBBY_AVX2 __attribute__((target("avx2")))

namespace engine::blend {

namespace {

// Per-call factors, each broadcast to every 32-bit lane: the frame alpha, the tint's alpha byte,
// and the tint's RGB with a zero alpha byte.
struct Constants {
    __m256i frameAlpha;
    __m256i tintAlpha;
    __m256i tintColour;
};

// Picks whenSet where mask bits are set; masks come from 32-bit compares, so whole pixels are
// chosen.
LOBBY_AVX2 inline __m256i Select(__m256i mask, __m256i whenSet, __m256i otherwise) {
    return _mm256_or_si256(_mm256_and_si256(mask, whenSet), _mm256_andnot_si256(mask, otherwise));
}

// The weight is e = ((a + 1) * factor) >> 8. For example, a = 128 with frame alpha 128 gives 129 *
// 128 >> 8 = 64, and a = 255 with 255 gives 255. A 16-bit multiply suffices: the product stays
// within 65280, and the upper half of each 32-bit lane is zero.
template <Mode M, bool Tinted>
LOBBY_AVX2 inline __m256i Blend8(__m256i d, __m256i s, const Constants& c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    __m256i a = _mm256_srli_epi32(s, 24);
    if constexpr (Tinted) {
        // Tinting takes the tint's RGB as the source colour and scales the source alpha by the
        // tint's alpha the same way.
        a = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(a, one), c.tintAlpha), 8);
        s = _mm256_or_si256(c.tintColour, _mm256_slli_epi32(a, 24));
    }
    const __m256i e =
        _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(a, one), c.frameAlpha), 8);
    const __m256i e3 =
        _mm256_or_si256(_mm256_or_si256(e, _mm256_slli_epi32(e, 8)), _mm256_slli_epi32(e, 16));
    // The unpacks and the final pack both stay within each 128-bit half, so every pixel returns to
    // its own position.
    const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
    const __m256i eLo = _mm256_unpacklo_epi8(e3, zero), eHi = _mm256_unpackhi_epi8(e3, zero);
    if constexpr (M == Mode::Normal) {
        const __m256i c255 = _mm256_set1_epi16(255);
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        // Per channel, (s * e + d * (255 - e)) >> 8: with s = 200, d = 100 and e = 128, (25600 +
        // 12700) >> 8 = 149.
        const __m256i rLo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(sLo, eLo),
                             _mm256_mullo_epi16(dLo, _mm256_sub_epi16(c255, eLo))),
            8);
        const __m256i rHi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(sHi, eHi),
                             _mm256_mullo_epi16(dHi, _mm256_sub_epi16(c255, eHi))),
            8);
        const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
        __m256i r = _mm256_or_si256(_mm256_andnot_si256(alphaMask, _mm256_packus_epi16(rLo, rHi)),
                                    _mm256_and_si256(alphaMask, d));
        // x * 255 >> 8 loses one (255 * 255 >> 8 = 254), so a full weight copies the source whole,
        // alpha included. A zero alpha keeps the destination.
        r = Select(_mm256_cmpeq_epi32(e, _mm256_set1_epi32(255)), s, r);
        return Select(_mm256_cmpeq_epi32(a, zero), d, r);
    } else {
        // The alpha lane of E is 0, so the destination's alpha passes unchanged.
        const __m256i tLo = _mm256_srli_epi16(_mm256_mullo_epi16(sLo, eLo), 8);
        const __m256i tHi = _mm256_srli_epi16(_mm256_mullo_epi16(sHi, eHi), 8);
        const __m256i t = _mm256_packus_epi16(tLo, tHi);
        if constexpr (M == Mode::Additive)
            return _mm256_adds_epu8(d, t);
        else
            return _mm256_subs_epu8(d, t);
    }
}

// Groups of eight go through Blend8, and the last zero to seven pixels go through the scalar
// BlendPixel; dst and src need no alignment. A group whose source alphas are all zero is skipped.
// With untinted Normal at full frame alpha, a fully opaque group is stored directly, the same
// result Blend8 gives.
template <Mode M, bool Tinted>
LOBBY_AVX2 void BlendRowImpl(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                             const Params& params) {
    // Tinted rows use a frame factor of 255, so e depends only on the tinted alpha.
    const Constants c{_mm256_set1_epi32(Tinted ? 255 : params.frameAlpha),
                      _mm256_set1_epi32(int(params.tint >> 24)),
                      _mm256_set1_epi32(int(params.tint & 0x00FFFFFFu))};
    const bool opaqueCopies = M == Mode::Normal && !Tinted && params.frameAlpha == 255;
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        // movemask is -1 only when all 32 bytes compared equal.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1)
            continue;
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        if (opaqueCopies && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, Blend8<M, Tinted>(_mm256_loadu_si256(out), s, c));
    }
    for (; i < count; ++i)
        dst[i] = BlendPixel(dst[i], src[i], params);
}

} // namespace

// Maps the runtime mode and tint flag to one of six instantiations, so the blend code has no
// branches on them.
LOBBY_AVX2 void BlendRowAvx2(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                             const Params& params) {
    const bool tinted = params.Tinted();
    switch (params.mode) {
    case Mode::Normal:
        return tinted ? BlendRowImpl<Mode::Normal, true>(dst, src, count, params)
                      : BlendRowImpl<Mode::Normal, false>(dst, src, count, params);
    case Mode::Additive:
        return tinted ? BlendRowImpl<Mode::Additive, true>(dst, src, count, params)
                      : BlendRowImpl<Mode::Additive, false>(dst, src, count, params);
    case Mode::Subtractive:
        return tinted ? BlendRowImpl<Mode::Subtractive, true>(dst, src, count, params)
                      : BlendRowImpl<Mode::Subtractive, false>(dst, src, count, params);
    }
}

} // namespace engine::blend
