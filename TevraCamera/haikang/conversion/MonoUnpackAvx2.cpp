// The bulk of Mono10p and Mono12p unpacking for x86 processors with AVX2; this
// file alone is compiled with -mavx2 and is called only after a run-time check.
//
// Sixteen values a step, eight in each 128-bit lane: a lane loads the Bits
// bytes of its eight values, a byte shuffle gives each value the 16-bit word
// that starts at its first byte, a multiply by 2^(16 - Bits - s) moves its bits
// (at bit s of that word) to the top of the word, dropping the next value's,
// and a shift by 16 - Bits brings them down.

#include <immintrin.h>

#include "haikang/conversion/MonoUnpack.h"

namespace tevra {
namespace {

template <unsigned Bits>
std::size_t unpackBulk(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    constexpr std::size_t kLaneBytes = Bits;  // 8 values of Bits bits
    alignas(16) std::int8_t shuffle[16];
    alignas(16) std::int16_t multiplier[8];
    for (unsigned k = 0; k < 8; ++k) {
        const unsigned bit = k * Bits;
        shuffle[2 * k] = static_cast<std::int8_t>(bit / 8);
        shuffle[2 * k + 1] = static_cast<std::int8_t>(bit / 8 + 1);
        multiplier[k] = static_cast<std::int16_t>(1u << (16 - Bits - bit % 8));
    }
    const __m256i words = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(shuffle)));
    const __m256i scale = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(multiplier)));

    const std::size_t bytes = (pixels * Bits + 7) / 8;
    std::size_t done = 0;
    // Each lane loads 16 bytes for its Bits: the second lane's load must end
    // inside the frame.
    for (; done + 16 <= pixels && done * Bits / 8 + kLaneBytes + 16 <= bytes; done += 16) {
        const std::uint8_t* in = from + done * Bits / 8;
        const __m256i packed = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + kLaneBytes),
                                                   reinterpret_cast<const __m128i*>(in));
        const __m256i topAligned = _mm256_mullo_epi16(_mm256_shuffle_epi8(packed, words), scale);
        const __m256i values = _mm256_srli_epi16(topAligned, 16 - Bits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + done), values);
    }
    return done;
}

}  // namespace

std::size_t unpackMono10pAvx2(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    return unpackBulk<10>(from, to, pixels);
}

std::size_t unpackMono12pAvx2(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    return unpackBulk<12>(from, to, pixels);
}

}  // namespace tevra
