// Bilinear demosaicing of one 8-bit Bayer row for x86 processors with AVX2
// (BayerBilinear.h gives the rule); this file alone is compiled with -mavx2
// and is called only after a run-time check.
//
// 32 pixels a step: nine loads (the three rows at x - 1, x, x + 1), six pavgb
// for the means, three blends that pick each channel by the site's colour,
// and the planar-to-BGR interleave: per 128-bit lane a byte shuffle of each
// channel into each 16-byte third of the lane's 48 output bytes, regrouped
// into three 32-byte stores.

#include <immintrin.h>

#include "haikang/conversion/BayerBilinear.h"

namespace tevra {
namespace {

inline __m256i load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

// The shuffle that puts channel `channel` (0 blue, 1 green, 2 red) of pixels
// 0-15 into output bytes 16 * third .. 16 * third + 15 of 48; -1 elsewhere.
inline __m256i interleaveMask(int channel, int third) {
    alignas(16) std::int8_t bytes[16];
    for (int j = 0; j < 16; ++j) {
        const int at = 16 * third + j;
        bytes[j] = static_cast<std::int8_t>(at % 3 == channel ? at / 3 : -1);
    }
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

}  // namespace

void demosaicRowAvx2(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, std::uint8_t* out,
                     int width, BayerRowKind kind) {
    // Byte j of a step stands for column x + j with x odd: a green site when
    // x + j is even and greens sit at even columns, or odd and they sit at odd.
    alignas(32) std::uint8_t green[32];
    for (int j = 0; j < 32; ++j) green[j] = ((j % 2 == 1) == kind.greenAtEven) ? 0xFF : 0x00;
    const __m256i greenSite = _mm256_load_si256(reinterpret_cast<const __m256i*>(green));
    __m256i masks[3][3];
    for (int channel = 0; channel < 3; ++channel) {
        for (int third = 0; third < 3; ++third) masks[channel][third] = interleaveMask(channel, third);
    }

    int x = 1;
    for (; x + 33 <= width; x += 32) {
        const __m256i c = load(mid + x);
        const __m256i h = _mm256_avg_epu8(load(mid + x - 1), load(mid + x + 1));
        const __m256i v = _mm256_avg_epu8(load(up + x), load(down + x));
        const __m256i cross = _mm256_avg_epu8(h, v);
        const __m256i diag = _mm256_avg_epu8(_mm256_avg_epu8(load(up + x - 1), load(up + x + 1)),
                                             _mm256_avg_epu8(load(down + x - 1), load(down + x + 1)));
        // The site's own colour (red or blue), green, and the other colour.
        const __m256i own = _mm256_blendv_epi8(c, h, greenSite);
        const __m256i greens = _mm256_blendv_epi8(cross, c, greenSite);
        const __m256i other = _mm256_blendv_epi8(diag, v, greenSite);
        const __m256i channels[3] = {kind.blueRow ? own : other, greens, kind.blueRow ? other : own};

        __m256i thirds[3];
        for (int third = 0; third < 3; ++third) {
            thirds[third] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(channels[0], masks[0][third]),
                                                            _mm256_shuffle_epi8(channels[1], masks[1][third])),
                                            _mm256_shuffle_epi8(channels[2], masks[2][third]));
        }
        // Lane 0 holds output bytes 0-47 of the step as three thirds, lane 1
        // bytes 48-95.
        __m256i* pixels = reinterpret_cast<__m256i*>(out + 3 * x);
        _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(thirds[0], thirds[1], 0x20));
        _mm256_storeu_si256(pixels + 1, _mm256_blend_epi32(thirds[2], thirds[0], 0xF0));
        _mm256_storeu_si256(pixels + 2, _mm256_permute2x128_si256(thirds[1], thirds[2], 0x31));
    }
    demosaicPixels(up, mid, down, out, x, width - 1, kind);
}

}  // namespace tevra
