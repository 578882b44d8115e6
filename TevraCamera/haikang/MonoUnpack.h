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

}  // namespace tevra
