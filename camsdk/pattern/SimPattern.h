#pragma once

// The simulated cameras' test patterns, one per pixel format, so that a host
// can check every byte it receives. Column x, row y:
//   Mono8            (x + 2y) mod 256
//   Mono10/12/16     (x + 2y) mod 2^N, 16-bit little-endian
//   Mono10p/Mono12p  the MonoN values as one continuous little-endian bit
//                    stream, least significant bit first, no padding at row ends
//   Mono12Packed     the Mono12 values, two in three bytes, the older GigE Vision
//                    way (high 8 bits of each in bytes 0 and 2, low 4 bits of the
//                    first and second in the low and high half of byte 1)
//   RGB8             R, G, B = x mod 256, y mod 256, (x + y) mod 256
//   BGR8             the RGB8 pattern in blue, green, red order
//   BayerXY8         the RGB8 value of the colour the layout puts at (x, y); the
//                    name gives the top-left 2x2 sites read row by row
//   BayerXY10/12/16  that value times 2^(N-8), 16-bit little-endian
//   YUV422_8 (Y0 U Y1 V) and YUV422_8_UYVY (U Y0 V Y1): the RGB8 pattern in
//                    full-range BT.601, U and V averaged over each pixel pair
//                    (width must be even)
// Depends on nothing but the pixel-format codes and the standard library.

#include <cstdint>

namespace camsdk::sim {

// Bytes of one frame of `pixelType` at this size; 0 for a format without a
// pattern, a zero size, or an odd width in a YUV 4:2:2 format.
std::uint64_t patternBytes(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height);

// Writes exactly patternBytes(pixelType, width, height) bytes to `out`; false
// (nothing written) when that is 0 or `out` is null.
bool renderPattern(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height, std::uint8_t* out);

}  // namespace camsdk::sim
