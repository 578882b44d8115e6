// Packed monochrome unpacking. The bulk of a Mono10p or Mono12p frame goes
// through the AVX2 kernel where the processor has it, else four values at a
// time through one unaligned 64-bit load (the bit stream is little-endian, so a
// load puts the values side by side) and one 64-bit store of four 16-bit
// values; the last values, whose 8-byte load would pass the end of the frame,
// go one by one.

#include "haikang/conversion/MonoUnpack.h"

#include <cstring>

#include "haikang/conversion/KernelChoice.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the unpacking reads the bit stream through little-endian loads"
#endif

namespace tevra {
namespace {

inline std::uint64_t load64(const std::uint8_t* from) {
    std::uint64_t value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

inline void store64(std::uint16_t* to, std::uint64_t value) { std::memcpy(to, &value, sizeof value); }

// Value `index` of a stream of `Bits`-bit values, read a byte pair at a time.
template <unsigned Bits>
inline std::uint16_t streamValue(const std::uint8_t* from, std::size_t index) {
    const std::size_t bit = index * Bits;
    const std::size_t byte = bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    // Bits + shift <= 12 + 7 < 24: at most three bytes, the third only if needed.
    std::uint32_t window = from[byte] | std::uint32_t{from[byte + 1]} << 8;
    if (shift + Bits > 16) window |= std::uint32_t{from[byte + 2]} << 16;
    return static_cast<std::uint16_t>((window >> shift) & ((1u << Bits) - 1));
}

using BulkFunction = std::size_t (*)(const std::uint8_t*, std::uint16_t*, std::size_t);

std::size_t noBulk(const std::uint8_t*, std::uint16_t*, std::size_t) { return 0; }

template <unsigned Bits>
BulkFunction chooseBulk() {
#if defined(__x86_64__) || defined(__i386__)
    if (vectorKernels()) return Bits == 10 ? unpackMono10pAvx2 : unpackMono12pAvx2;
#endif
    return noBulk;
}

// Groups of four values occupy 4 * Bits / 8 bytes (5 or 6), whole bytes for
// both widths, so every group starts on a byte boundary; so does the bulk's
// multiple of 16 values.
template <unsigned Bits>
void unpackStream(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    constexpr std::size_t groupBytes = 4 * Bits / 8;
    constexpr std::uint64_t mask = (std::uint64_t{1} << Bits) - 1;
    const BulkFunction bulk = chooseBulk<Bits>();
    const std::size_t bytes = (pixels * Bits + 7) / 8;
    std::size_t group = bulk(from, to, pixels) / 4;
    // A group's 8-byte load stays inside the frame.
    for (; group * groupBytes + 8 <= bytes && group * 4 + 4 <= pixels; ++group) {
        const std::uint64_t bits = load64(from + group * groupBytes);
        store64(to + group * 4, (bits & mask) | ((bits >> Bits) & mask) << 16 | ((bits >> (2 * Bits)) & mask) << 32 |
                                    ((bits >> (3 * Bits)) & mask) << 48);
    }
    for (std::size_t index = group * 4; index < pixels; ++index) {
        // The last value's third byte is read only when its bits reach it.
        to[index] = streamValue<Bits>(from, index);
    }
}

}  // namespace

void unpackMono10p(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    unpackStream<10>(from, to, pixels);
}

void unpackMono12p(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    unpackStream<12>(from, to, pixels);
}

void unpackMono12Packed(const std::uint8_t* from, std::uint16_t* to, std::size_t pixels) {
    std::size_t index = 0;
    for (; index + 2 <= pixels; index += 2, from += 3) {
        to[index] = static_cast<std::uint16_t>(from[0] << 4 | (from[1] & 0x0F));
        to[index + 1] = static_cast<std::uint16_t>(from[2] << 4 | from[1] >> 4);
    }
    if (index < pixels) to[index] = static_cast<std::uint16_t>(from[0] << 4 | (from[1] & 0x0F));
}

}  // namespace tevra
