#pragma once

// The red-blue exchange of RGB8 frames: reads the library's buffer and writes
// the image alone. The buffer is handed back right after, so writing it as
// well would only double the stores.

#include <cstddef>
#include <cstdint>

namespace tevra {

// Writes `pixels` 3-byte pixels of `from` to `to` with the first and third
// byte of each exchanged (RGB to BGR). The two ranges must not overlap. Uses
// swapRedBlueAvx2 where the processor has AVX2, else swapRedBluePortable.
void swapRedBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels);

// The two kernels, for the tests: the portable one (the compiler's vector
// extension, any target) and the AVX2 one (x86 only, call only when
// __builtin_cpu_supports("avx2")).
void swapRedBluePortable(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels);
#if defined(__x86_64__) || defined(__i386__)
void swapRedBlueAvx2(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels);
#endif

namespace {

// One pixel at a time, for the ends of the kernels (internal linkage, so the
// copy compiled with -mavx2 never stands in for the portable one).
inline void swapPixels(const std::uint8_t* from, std::uint8_t* to, std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at < end; at += 3) {
        to[at] = from[at + 2];
        to[at + 1] = from[at + 1];
        to[at + 2] = from[at];
    }
}

}  // namespace
}  // namespace tevra
