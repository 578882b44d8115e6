// The red-blue exchange for x86 processors with AVX2; this file alone is
// compiled with -mavx2 and is called only after a run-time check.
//
// Byte shuffles rather than the portable kernel's selects: 48 bytes (16
// pixels) are three 16-byte loads a, b, c, and each 16-byte output is a
// shuffle of one of them, or'ed with the one or two bytes that come from its
// neighbour across a pixel that straddles two loads (byte 15 takes byte 17,
// byte 17 byte 15, byte 30 byte 32, byte 32 byte 30). The two 128-bit lanes of
// a 256-bit register carry two such 48-byte blocks side by side, and the six
// 16-byte results are regrouped into three 32-byte stores, aligned on the
// image. Measured on an AMD EPYC host, this runs at the speed of a plain
// 32-byte vector copy of the same bytes, where the selects took 15 to 40 % more.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "haikang/conversion/RedBlueSwap.h"

namespace tevra {
namespace {

// The same 16-byte shuffle in both lanes; -1 writes a zero.
inline __m256i laneShuffle(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8, char b9,
                           char b10, char b11, char b12, char b13, char b14, char b15) {
    return _mm256_broadcastsi128_si256(
        _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15));
}

inline __m256i loadLanes(const std::uint8_t* low, const std::uint8_t* high) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high), reinterpret_cast<const __m128i*>(low));
}

}  // namespace

void swapRedBlueAvx2(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
    constexpr std::size_t kBlock = 96;  // two 48-byte blocks, one per lane
    const std::size_t bytes = pixels * 3;
    std::size_t at = 0;
    while (at < bytes && reinterpret_cast<std::uintptr_t>(to + at) % 32 != 0) at += 3;
    if (at + kBlock > bytes) {
        swapPixels(from, to, 0, bytes);
        return;
    }
    swapPixels(from, to, 0, at);

    // Output bytes 0-15 from a (byte 15 from b's byte 1).
    const __m256i fromA0 = laneShuffle(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
    const __m256i fromB0 = laneShuffle(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    // Output bytes 16-31 from b (byte 17 from a's byte 15, byte 30 from c's byte 0).
    const __m256i fromB1 = laneShuffle(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
    const __m256i fromA1 = laneShuffle(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i fromC1 = laneShuffle(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    // Output bytes 32-47 from c (byte 32 from b's byte 14).
    const __m256i fromC2 = laneShuffle(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    const __m256i fromB2 = laneShuffle(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);

    for (; at + kBlock <= bytes; at += kBlock) {
        const std::uint8_t* in = from + at;
        const __m256i a = loadLanes(in, in + 48);
        const __m256i b = loadLanes(in + 16, in + 64);
        const __m256i c = loadLanes(in + 32, in + 80);
        const __m256i out0 = _mm256_or_si256(_mm256_shuffle_epi8(a, fromA0), _mm256_shuffle_epi8(b, fromB0));
        const __m256i out1Ab = _mm256_or_si256(_mm256_shuffle_epi8(b, fromB1), _mm256_shuffle_epi8(a, fromA1));
        const __m256i out1 = _mm256_or_si256(out1Ab, _mm256_shuffle_epi8(c, fromC1));
        const __m256i out2 = _mm256_or_si256(_mm256_shuffle_epi8(c, fromC2), _mm256_shuffle_epi8(b, fromB2));
        // Lane 0 holds output bytes 0-15, 16-31, 32-47 in out0, out1, out2;
        // lane 1 bytes 48-63, 64-79, 80-95.
        __m256i* image = reinterpret_cast<__m256i*>(to + at);
        _mm256_store_si256(image, _mm256_permute2x128_si256(out0, out1, 0x20));
        _mm256_store_si256(image + 1, _mm256_blend_epi32(out2, out0, 0xF0));
        _mm256_store_si256(image + 2, _mm256_permute2x128_si256(out1, out2, 0x31));
    }
    swapPixels(from, to, at, bytes);
}

}  // namespace tevra
