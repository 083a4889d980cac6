// Eight pixels per step in 16-bit lanes: C * E + D * (255 - E) never exceeds 65025, so the
// SIMD arithmetic is exact and equals the scalar reference byte for byte.
//
// Every blend has the same shape: a weight E = (K * (A + 1)) / 256 per pixel, where K is
// the frame alpha (no tint) or the tint's alpha (tinted, the frame alpha being folded into
// it), and a colour C that is the source pixel or the tint colour. With K = 255 the weight
// is A itself, which saves the multiply in the most common case.
#include <immintrin.h>

#include "engine/graphics/pixel_blend.h"

// Only these functions use AVX2; BlendRow calls them after checking the processor.
#define LOBBY_AVX2 __attribute__((target("avx2")))

namespace engine::blend {

namespace {

struct Constants {
    __m256i weight;      // K in every 16-bit lane
    __m256i colour_lo;   // the tint colour widened to 16-bit lanes (tinted blends)
    __m256i colour_hi;   // the same, for the high half
    __m256i opaque;      // what an opaque pixel becomes when it replaces (tinted blends)
    __m256i transparent; // the highest source alpha whose weight leaves D unchanged
};

// Byte indexes that spread each pixel's alpha over its blue, green and red 16-bit lanes,
// with 0 in its alpha lane, for the low and high pair of pixels of each 128-bit half.
LOBBY_AVX2 inline __m256i AlphaSpreadLo() {
    return _mm256_setr_epi8(3, -1, 3, -1, 3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1, 3, -1, 3, -1,
                            3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1);
}
LOBBY_AVX2 inline __m256i AlphaSpreadHi() {
    return _mm256_setr_epi8(11, -1, 11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1, 11, -1,
                            11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1);
}

template <bool FullWeight>
LOBBY_AVX2 inline __m256i Weight(__m256i spreadAlpha, const Constants& c) {
    if constexpr (FullWeight) {
        return spreadAlpha;
    }
    const __m256i plusOne = _mm256_add_epi16(spreadAlpha, _mm256_set1_epi16(1));
    // The alpha lane holds 0 and stays 0: (0 + 1) * K < 256.
    return _mm256_srli_epi16(_mm256_mullo_epi16(plusOne, c.weight), 8);
}

template <Mode M, bool Tinted, bool FullWeight>
LOBBY_AVX2 inline __m256i Blend8(__m256i d, __m256i s, const Constants& c) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i eLo = Weight<FullWeight>(_mm256_shuffle_epi8(s, AlphaSpreadLo()), c);
    const __m256i eHi = Weight<FullWeight>(_mm256_shuffle_epi8(s, AlphaSpreadHi()), c);
    const __m256i cLo = Tinted ? c.colour_lo : _mm256_unpacklo_epi8(s, zero);
    const __m256i cHi = Tinted ? c.colour_hi : _mm256_unpackhi_epi8(s, zero);
    if constexpr (M == Mode::Normal) {
        const __m256i c255 = _mm256_set1_epi16(255);
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        const __m256i rLo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(cLo, eLo),
                             _mm256_mullo_epi16(dLo, _mm256_sub_epi16(c255, eLo))),
            8);
        const __m256i rHi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(cHi, eHi),
                             _mm256_mullo_epi16(dHi, _mm256_sub_epi16(c255, eHi))),
            8);
        const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
        // A partial weight keeps the destination's alpha byte.
        __m256i r = _mm256_blendv_epi8(_mm256_packus_epi16(rLo, rHi), d, alphaMask);
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        if constexpr (FullWeight) {
            // Weight 255: the pixel is replaced, alpha included.
            const __m256i opaque = Tinted ? c.opaque : s;
            r = _mm256_blendv_epi8(r, opaque, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));
        }
        // A source alpha (tinted: a weight) of 0 leaves the pixel as it was.
        return _mm256_blendv_epi8(d, r, _mm256_cmpgt_epi32(alpha, c.transparent));
    } else {
        // The alpha lane of E is 0, so the destination's alpha passes unchanged.
        const __m256i tLo = _mm256_srli_epi16(_mm256_mullo_epi16(cLo, eLo), 8);
        const __m256i tHi = _mm256_srli_epi16(_mm256_mullo_epi16(cHi, eHi), 8);
        const __m256i t = _mm256_packus_epi16(tLo, tHi);
        if constexpr (M == Mode::Additive) {
            return _mm256_adds_epu8(d, t);
        } else {
            return _mm256_subs_epu8(d, t);
        }
    }
}

LOBBY_AVX2 Constants MakeConstants(const Params& params) {
    const bool tinted = params.Tinted();
    const std::uint32_t k = tinted ? params.tint >> 24 : params.frame_alpha;
    const __m256i colour = _mm256_set1_epi32(int(params.tint & 0x00FFFFFFu));
    const __m256i zero = _mm256_setzero_si256();
    // Tinted, the weight itself decides: (K * (A + 1)) / 256 is 0 up to A = 255 / K - 1.
    const int transparent = tinted ? int(255 / k) - 1 : 0;
    return {_mm256_set1_epi16(short(k)), _mm256_unpacklo_epi8(colour, zero),
            _mm256_unpackhi_epi8(colour, zero),
            _mm256_or_si256(colour, _mm256_set1_epi32(int(0xFF000000u))),
            _mm256_set1_epi32(transparent)};
}

// The last 1 to 7 pixels of a row, through masked loads and stores: lanes past the end
// are neither read nor written.
template <Mode M, bool Tinted, bool FullWeight>
LOBBY_AVX2 void BlendTail(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                          const Constants& c) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(count)), lanes);
    auto* out = reinterpret_cast<int*>(dst);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src), mask);
    const __m256i d = _mm256_maskload_epi32(out, mask);
    _mm256_maskstore_epi32(out, mask, Blend8<M, Tinted, FullWeight>(d, s, c));
}

template <Mode M, bool Tinted, bool FullWeight>
LOBBY_AVX2 void BlendRowImpl(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                             const Constants& c) {
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    constexpr bool kOpaqueReplaces = M == Mode::Normal && FullWeight;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        if (kOpaqueReplaces && _mm256_testc_si256(s, alphaMask)) {
            _mm256_storeu_si256(out, Tinted ? c.opaque : s); // eight opaque pixels
            continue;
        }
        if (_mm256_testz_si256(s, alphaMask)) {
            continue; // eight transparent pixels
        }
        _mm256_storeu_si256(out, Blend8<M, Tinted, FullWeight>(_mm256_loadu_si256(out), s, c));
    }
    if (i < count) {
        BlendTail<M, Tinted, FullWeight>(dst + i, src + i, count - i, c);
    }
}

template <Mode M, bool Tinted, bool FullWeight>
LOBBY_AVX2 void BlendBlockImpl(const Block& block, const Params& params) {
    const Constants c = MakeConstants(params);
    for (std::size_t row = 0; row < block.height; ++row) {
        BlendRowImpl<M, Tinted, FullWeight>(block.destination + row * block.destination_pitch,
                                            block.source + row * block.source_pitch, block.width,
                                            c);
    }
}

template <Mode M> LOBBY_AVX2 void BlendBlockOfMode(const Block& block, const Params& params) {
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

LOBBY_AVX2 void BlendBlockAvx2(const Block& block, const Params& params) {
    switch (params.mode) {
    case Mode::Normal:
        return BlendBlockOfMode<Mode::Normal>(block, params);
    case Mode::Additive:
        return BlendBlockOfMode<Mode::Additive>(block, params);
    case Mode::Subtractive:
        return BlendBlockOfMode<Mode::Subtractive>(block, params);
    }
}

void BlendRowAvx2(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                  const Params& params) {
    BlendBlockAvx2({dst, 0, src, 0, count, 1}, params);
}

} // namespace engine::blend
