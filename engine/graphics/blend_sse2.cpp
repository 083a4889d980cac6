// Four pixels per step in 16-bit lanes: C * E + D * (255 - E) never exceeds 65025, so the
// SIMD arithmetic is exact and equals the scalar reference byte for byte.
//
// Every blend has the same shape: a weight E = (K * (A + 1)) / 256 per pixel, where K is
// the frame alpha (no tint) or the tint's alpha (tinted, the frame alpha being folded into
// it), and a colour C that is the source pixel or the tint colour. With K = 255 the weight
// is A itself, which saves the multiply in the most common case.
#include <emmintrin.h>

#include "engine/graphics/pixel_blend.h"

namespace engine::blend {

namespace {

struct Constants {
    __m128i weight;      // K in every 16-bit lane
    __m128i colour_lo;   // the tint colour widened to 16-bit lanes (tinted blends)
    __m128i colour_hi;   // the same, for the high half
    __m128i opaque;      // what an opaque pixel becomes when it replaces (tinted blends)
    __m128i transparent; // the highest source alpha whose weight leaves D unchanged
};

inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// Each pixel's alpha in all four 16-bit lanes of its widened form, for the low and high
// pair of pixels; the alpha lane's weight is never used, since the destination's alpha
// byte is put back afterwards. Shifts rather than shuffles: the unpacks already keep the
// shuffle unit busy.
inline void SpreadAlpha(__m128i s, __m128i& lo, __m128i& hi) {
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i twice = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    lo = _mm_unpacklo_epi32(twice, twice);
    hi = _mm_unpackhi_epi32(twice, twice);
}

template <bool FullWeight> inline __m128i Weight(__m128i spreadAlpha, const Constants& c) {
    if constexpr (FullWeight) {
        return spreadAlpha;
    }
    const __m128i plusOne = _mm_add_epi16(spreadAlpha, _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_mullo_epi16(plusOne, c.weight), 8);
}

template <Mode M, bool Tinted, bool FullWeight>
inline __m128i Blend4(__m128i d, __m128i s, const Constants& c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    __m128i aLo, aHi;
    SpreadAlpha(s, aLo, aHi);
    __m128i eLo = Weight<FullWeight>(aLo, c);
    __m128i eHi = Weight<FullWeight>(aHi, c);
    const __m128i cLo = Tinted ? c.colour_lo : sLo;
    const __m128i cHi = Tinted ? c.colour_hi : sHi;
    if constexpr (M == Mode::Normal) {
        const __m128i c255 = _mm_set1_epi16(255);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i rLo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(cLo, eLo),
                                         _mm_mullo_epi16(dLo, _mm_sub_epi16(c255, eLo))),
                           8);
        const __m128i rHi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(cHi, eHi),
                                         _mm_mullo_epi16(dHi, _mm_sub_epi16(c255, eHi))),
                           8);
        const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
        // A partial weight keeps the destination's alpha byte.
        __m128i r = Select(alphaMask, d, _mm_packus_epi16(rLo, rHi));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        if constexpr (FullWeight) {
            // Weight 255: the pixel is replaced, alpha included.
            const __m128i opaque = Tinted ? c.opaque : s;
            r = Select(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)), opaque, r);
        }
        // A source alpha (tinted: a weight) of 0 leaves the pixel as it was.
        return Select(_mm_cmpgt_epi32(alpha, c.transparent), r, d);
    } else {
        // Clear the alpha lanes' weight so the destination's alpha passes unchanged.
        const __m128i colourOnly = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        eLo = _mm_and_si128(eLo, colourOnly);
        eHi = _mm_and_si128(eHi, colourOnly);
        const __m128i tLo = _mm_srli_epi16(_mm_mullo_epi16(cLo, eLo), 8);
        const __m128i tHi = _mm_srli_epi16(_mm_mullo_epi16(cHi, eHi), 8);
        const __m128i t = _mm_packus_epi16(tLo, tHi);
        if constexpr (M == Mode::Additive) {
            return _mm_adds_epu8(d, t);
        } else {
            return _mm_subs_epu8(d, t);
        }
    }
}

Constants MakeConstants(const Params& params) {
    const bool tinted = params.Tinted();
    const std::uint32_t k = tinted ? params.tint >> 24 : params.frame_alpha;
    const __m128i colour = _mm_set1_epi32(int(params.tint & 0x00FFFFFFu));
    const __m128i zero = _mm_setzero_si128();
    // Tinted, the weight itself decides: (K * (A + 1)) / 256 is 0 up to A = 255 / K - 1.
    const int transparent = tinted ? int(255 / k) - 1 : 0;
    return {_mm_set1_epi16(short(k)), _mm_unpacklo_epi8(colour, zero),
            _mm_unpackhi_epi8(colour, zero), _mm_or_si128(colour, _mm_set1_epi32(int(0xFF000000u))),
            _mm_set1_epi32(transparent)};
}

template <Mode M, bool Tinted, bool FullWeight>
void BlendRowImpl(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                  const Constants& c, const Params& params) {
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    constexpr bool kOpaqueReplaces = M == Mode::Normal && FullWeight;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
            continue; // four transparent pixels
        }
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (kOpaqueReplaces && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(out, Tinted ? c.opaque : s);
            continue;
        }
        _mm_storeu_si128(out, Blend4<M, Tinted, FullWeight>(_mm_loadu_si128(out), s, c));
    }
    for (; i < count; ++i) {
        dst[i] = BlendPixel(dst[i], src[i], params);
    }
}

template <Mode M, bool Tinted, bool FullWeight>
void BlendBlockImpl(const Block& block, const Params& params) {
    const Constants c = MakeConstants(params);
    for (std::size_t row = 0; row < block.height; ++row) {
        BlendRowImpl<M, Tinted, FullWeight>(block.destination + row * block.destination_pitch,
                                            block.source + row * block.source_pitch, block.width, c,
                                            params);
    }
}

template <Mode M> void BlendBlockOfMode(const Block& block, const Params& params) {
    if (params.Tinted()) {
        if ((params.tint >> 24) == 255) {
            return BlendBlockImpl<M, true, true>(block, params);
        }
        return BlendBlockImpl<M, true, false>(block, params);
    }
    if (params.frame_alpha == 255) {
        return BlendBlockImpl<M, false, true>(block, params);
    }
    return BlendBlockImpl<M, false, false>(block, params);
}

} // namespace

void BlendBlockSse2(const Block& block, const Params& params) {
    switch (params.mode) {
    case Mode::Normal:
        return BlendBlockOfMode<Mode::Normal>(block, params);
    case Mode::Additive:
        return BlendBlockOfMode<Mode::Additive>(block, params);
    case Mode::Subtractive:
        return BlendBlockOfMode<Mode::Subtractive>(block, params);
    }
}

void BlendRowSse2(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                  const Params& params) {
    BlendBlockSse2({dst, 0, src, 0, count, 1}, params);
}

} // namespace engine::blend
