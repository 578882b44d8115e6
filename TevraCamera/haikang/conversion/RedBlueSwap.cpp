// The portable red-blue exchange and the choice of kernel. The portable one is
// written over a vector type of the compiler's vector extension (GCC and
// Clang): only unaligned loads, stores and bitwise selects, so it compiles to
// plain SIMD code on every target, with no shuffles.
//
// Why it works: in a 3-byte pixel, byte 0 takes the byte 2 to its right, byte 2
// the byte 2 to its left, and byte 1 stays. So an output vector at offset p is a
// per-byte selection between the input vectors at p - 2, p and p + 2, with a
// mask pattern that repeats every three vectors.

#include "haikang/conversion/RedBlueSwap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "haikang/conversion/KernelChoice.h"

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

// The mask of vector `vectorIndex` of a block: set on the bytes of pixel slot
// `slot` (0 red, 1 green).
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

template <typename Vector>
void swapRedBlueKernel(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
    constexpr std::size_t width = sizeof(Vector);
    constexpr std::size_t block = 3 * width;
    const std::size_t bytes = pixels * 3;
    // The first pixels go by hand, so that every vector has two bytes before it
    // and the stores into the image start on a vector boundary (stores that
    // straddle cache lines cost more than the whole selection); a block is done
    // only while its loads at +2 stay in bounds.
    std::size_t at = 3;
    while ((reinterpret_cast<std::uintptr_t>(to + at) % width) != 0) at += 3;
    if (bytes < at + block + 2) {
        swapPixels(from, to, 0, bytes);
        return;
    }
    swapPixels(from, to, 0, at);

    const Vector red0 = slotMask<Vector>(0, 0), red1 = slotMask<Vector>(1, 0), red2 = slotMask<Vector>(2, 0);
    const Vector green0 = slotMask<Vector>(0, 1), green1 = slotMask<Vector>(1, 1), green2 = slotMask<Vector>(2, 1);
    for (; at + block + 2 <= bytes; at += block) {
        const std::uint8_t* in = from + at;
        const Vector out0 = selectBytes(green0, loadVector<Vector>(in),
                                        selectBytes(red0, loadVector<Vector>(in + 2), loadVector<Vector>(in - 2)));
        const Vector out1 =
            selectBytes(green1, loadVector<Vector>(in + width),
                        selectBytes(red1, loadVector<Vector>(in + width + 2), loadVector<Vector>(in + width - 2)));
        const Vector out2 = selectBytes(
            green2, loadVector<Vector>(in + 2 * width),
            selectBytes(red2, loadVector<Vector>(in + 2 * width + 2), loadVector<Vector>(in + 2 * width - 2)));
        storeVector(to + at, out0);
        storeVector(to + at + width, out1);
        storeVector(to + at + 2 * width, out2);
    }
    swapPixels(from, to, at, bytes);
}

typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

using SwapFunction = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

SwapFunction chooseSwap() {
#if defined(__x86_64__) || defined(__i386__)
    if (vectorKernels()) return swapRedBlueAvx2;
#endif
    return swapRedBluePortable;
}

}  // namespace

void swapRedBluePortable(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
    swapRedBlueKernel<Bytes16>(from, to, pixels);
}

void swapRedBlue(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) { chooseSwap()(from, to, pixels); }

}  // namespace tevra
