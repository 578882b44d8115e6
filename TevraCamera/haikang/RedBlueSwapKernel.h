#pragma once

// The fused red-blue exchange, written once over a vector type of the
// compiler's vector extension (GCC and Clang): only unaligned loads, stores
// and bitwise selects, so it compiles to plain SIMD code on every target, with
// no shuffles. Each translation unit that includes it gets its own copy
// (internal linkage), so one compiled for AVX2 never replaces the baseline one.
//
// Why it works: in a 3-byte pixel, byte 0 takes the byte 2 to its right, byte 2
// the byte 2 to its left, and byte 1 stays. So an output vector at offset p is a
// per-byte selection between the input vectors at p - 2, p and p + 2, with a
// mask pattern that repeats every three vectors.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tevra {
namespace {

template <typename Vector>
inline Vector loadVector(const std::uint8_t* from) {
    Vector value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

template <typename Vector>
inline void storeVector(std::uint8_t* to, Vector value) {
    std::memcpy(to, &value, sizeof value);
}

// Masks of the three vectors of one block: `fromRight` marks the bytes that take
// the byte at +2 (red slots), `keep` the bytes that stay (green); the rest take
// the byte at -2 (blue slots).
template <typename Vector>
inline Vector slotMask(std::size_t vectorIndex, std::size_t slot) {
    std::uint8_t bytes[sizeof(Vector)];
    for (std::size_t j = 0; j < sizeof(Vector); ++j) {
        bytes[j] = ((vectorIndex * sizeof(Vector) + j) % 3 == slot) ? 0xFF : 0x00;
    }
    return loadVector<Vector>(bytes);
}

template <typename Vector>
inline Vector selectBytes(Vector mask, Vector ifSet, Vector ifClear) {
    return ifClear ^ ((ifClear ^ ifSet) & mask);
}

inline void swapPixels(std::uint8_t* buffer, std::uint8_t* copy, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; at += 3) {
        std::swap(buffer[at], buffer[at + 2]);
        copy[at] = buffer[at];
        copy[at + 1] = buffer[at + 1];
        copy[at + 2] = buffer[at + 2];
    }
}

template <typename Vector>
void swapRedBlueCopyKernel(std::uint8_t* buffer, std::uint8_t* copy, std::size_t pixels) {
    constexpr std::size_t width = sizeof(Vector);
    constexpr std::size_t block = 3 * width;
    const std::size_t bytes = pixels * 3;
    // The first pixels go by hand, so that every vector has two bytes before it
    // and the stores into the image start on a vector boundary (stores that
    // straddle cache lines cost more than the whole selection); a block is done
    // only while the loads of the next one stay in bounds.
    std::size_t at = 3;
    while ((reinterpret_cast<std::uintptr_t>(copy + at) % width) != 0) at += 3;
    if (bytes < at + 2 * block + 2) {
        swapPixels(buffer, copy, 0, bytes);
        return;
    }
    swapPixels(buffer, copy, 0, at);

    const Vector red0 = slotMask<Vector>(0, 0), red1 = slotMask<Vector>(1, 0), red2 = slotMask<Vector>(2, 0);
    const Vector green0 = slotMask<Vector>(0, 1), green1 = slotMask<Vector>(1, 1), green2 = slotMask<Vector>(2, 1);

    // Loaded before the previous block's stores overwrite its first two bytes.
    Vector left0 = loadVector<Vector>(buffer + at - 2);
    for (; at + 2 * block + 2 <= bytes; at += block) {
        std::uint8_t* in = buffer + at;
        const Vector left1 = loadVector<Vector>(in + width - 2);
        const Vector left2 = loadVector<Vector>(in + 2 * width - 2);
        const Vector mid0 = loadVector<Vector>(in);
        const Vector mid1 = loadVector<Vector>(in + width);
        const Vector mid2 = loadVector<Vector>(in + 2 * width);
        const Vector right0 = loadVector<Vector>(in + 2);
        const Vector right1 = loadVector<Vector>(in + width + 2);
        const Vector right2 = loadVector<Vector>(in + 2 * width + 2);

        const Vector out0 = selectBytes(green0, mid0, selectBytes(red0, right0, left0));
        const Vector out1 = selectBytes(green1, mid1, selectBytes(red1, right1, left1));
        const Vector out2 = selectBytes(green2, mid2, selectBytes(red2, right2, left2));
        left0 = loadVector<Vector>(in + block - 2);

        storeVector(in, out0);
        storeVector(in + width, out1);
        storeVector(in + 2 * width, out2);
        storeVector(copy + at, out0);
        storeVector(copy + at + width, out1);
        storeVector(copy + at + 2 * width, out2);
    }
    swapPixels(buffer, copy, at, bytes);
}

}  // namespace
}  // namespace tevra
