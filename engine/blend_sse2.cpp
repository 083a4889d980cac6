// Four pixels per step in 16-bit lanes: S * E + D * (255 - E) never exceeds 65025, so the
// SIMD arithmetic is exact and equals the scalar reference byte for byte.
#include <emmintrin.h>

#include "engine/pixel_blend.h"

namespace engine::blend {

namespace {

// Per-call factors in every 32-bit lane: frame alpha, tint alpha, and tint RGB with a zero alpha
// byte.
struct Constants {
    __m128i frameAlpha;
    __m128i tintAlpha;
    __m128i tintColour;
};

// Where a mask lane is all ones the result is whenSet, elsewhere otherwise; the masks are per
// pixel.
inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// Blends four ARGB pixels. The weight is e = ((a + 1) * factor) >> 8: a = 64 with factor 255 gives
// 65 * 255 >> 8 = 64, and a = 0 gives 0. The product never passes 65280, so _mm_mullo_epi16 gives
// the full 32-bit result.
template <Mode M, bool Tinted> inline __m128i Blend4(__m128i d, __m128i s, const Constants& c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    __m128i a = _mm_srli_epi32(s, 24);
    if constexpr (Tinted) {
        // A tinted source keeps only its alpha, scaled by the tint's alpha, and takes the tint's
        // RGB.
        a = _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(a, one), c.tintAlpha), 8);
        s = _mm_or_si128(c.tintColour, _mm_slli_epi32(a, 24));
    }
    const __m128i e = _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(a, one), c.frameAlpha), 8);
    const __m128i e3 = _mm_or_si128(_mm_or_si128(e, _mm_slli_epi32(e, 8)), _mm_slli_epi32(e, 16));
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i eLo = _mm_unpacklo_epi8(e3, zero), eHi = _mm_unpackhi_epi8(e3, zero);
    if constexpr (M == Mode::Normal) {
        const __m128i c255 = _mm_set1_epi16(255);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        // Each channel is (s * e + d * (255 - e)) >> 8: s = 255, d = 0 and e = 64 give 16320 >> 8
        // = 63.
        const __m128i rLo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sLo, eLo),
                                         _mm_mullo_epi16(dLo, _mm_sub_epi16(c255, eLo))),
                           8);
        const __m128i rHi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sHi, eHi),
                                         _mm_mullo_epi16(dHi, _mm_sub_epi16(c255, eHi))),
                           8);
        const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
        __m128i r = _mm_or_si128(_mm_andnot_si128(alphaMask, _mm_packus_epi16(rLo, rHi)),
                                 _mm_and_si128(alphaMask, d));
        // A full weight takes the source exactly, avoiding the 255 * 255 >> 8 = 254 shortfall; a
        // zero alpha keeps the destination.
        r = Select(_mm_cmpeq_epi32(e, _mm_set1_epi32(255)), s, r);
        return Select(_mm_cmpeq_epi32(a, zero), d, r);
    } else {
        // The alpha lane of E is 0, so the destination's alpha passes unchanged.
        const __m128i tLo = _mm_srli_epi16(_mm_mullo_epi16(sLo, eLo), 8);
        const __m128i tHi = _mm_srli_epi16(_mm_mullo_epi16(sHi, eHi), 8);
        const __m128i t = _mm_packus_epi16(tLo, tHi);
        // Saturating byte arithmetic clamps at 255 when adding and at 0 when subtracting.
        if constexpr (M == Mode::Additive)
            return _mm_adds_epu8(d, t);
        else
            return _mm_subs_epu8(d, t);
    }
}

// Handles four pixels per step and the rest with the scalar BlendPixel, so any count works without
// alignment. Groups that are fully transparent are skipped. In untinted Normal mode at frame alpha
// 255, fully opaque groups are copied unchanged.
template <Mode M, bool Tinted>
void BlendRowImpl(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                  const Params& params) {
    // A tinted row uses 255 as the frame factor, so only the tinted alpha sets e.
    const Constants c{_mm_set1_epi32(Tinted ? 255 : params.frameAlpha),
                      _mm_set1_epi32(int(params.tint >> 24)),
                      _mm_set1_epi32(int(params.tint & 0x00FFFFFFu))};
    const bool opaqueCopies = M == Mode::Normal && !Tinted && params.frameAlpha == 255;
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        // 0xFFFF means all sixteen byte compares matched.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
            continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (opaqueCopies && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(out, s);
            continue;
        }
        _mm_storeu_si128(out, Blend4<M, Tinted>(_mm_loadu_si128(out), s, c));
    }
    for (; i < count; ++i)
        dst[i] = BlendPixel(dst[i], src[i], params);
}

} // namespace

// Chooses one of six compile-time variants from the mode and tint flag.
void BlendRowSse2(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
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
