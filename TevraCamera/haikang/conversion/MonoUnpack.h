#pragma once

// Packed monochrome frames into 16-bit values, as sent (no scaling). Each
// treats the frame as one stream of `pixels` values, with no padding at row
// ends, and reads exactly the bytes those values occupy: (pixels * bits + 7) / 8.

#include <cstddef>
#include <cstdint>

namespace tevra {

// Mono10p / Mono12p: one continuous little-endian bit stream, least
// significant bit first (Mono10p: 4 values in 5 bytes; Mono12p: 2 in 3).
void unpackMono10p(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels);
void unpackMono12p(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels);

// Mono12Packed, the older GigE Vision packing: 2 values in 3 bytes, byte 0 the
// first value's high 8 bits, byte 2 the second's, byte 1 their low 4 bits (the
// first's in its low half). A last unpaired value takes 2 bytes.
void unpackMono12Packed(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels);

#if defined(__x86_64__) || defined(__i386__)
// The AVX2 bulk of the two above, for the tests: unpacks a prefix of the
// frame, a multiple of 16 values, and returns its length. Call only when
// __builtin_cpu_supports("avx2").
std::size_t unpackMono10pAvx2(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels);
std::size_t unpackMono12pAvx2(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels);
#endif

}  // namespace tevra
