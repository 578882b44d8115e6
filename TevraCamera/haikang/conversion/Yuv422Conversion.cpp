// YUV 4:2:2 to BGR in 16.16 fixed point:
//   R = Y + 1.402 (V - 128)
//   G = Y - 0.344136 (U - 128) - 0.714136 (V - 128)
//   B = Y + 1.772 (U - 128)
// rounded to nearest and clamped to 0..255. A frame's rows are whole pairs
// (even width), so the frame is one run of pairs.

#include "haikang/conversion/Yuv422Conversion.h"

#include <algorithm>

namespace tevra {
namespace {

constexpr int kShift = 16;
constexpr int kHalf = 1 << (kShift - 1);
constexpr int kRedFromV = 91881;    // 1.402 * 2^16
constexpr int kGreenFromU = 22554;  // 0.344136 * 2^16
constexpr int kGreenFromV = 46802;  // 0.714136 * 2^16
constexpr int kBlueFromU = 116130;  // 1.772 * 2^16

inline std::uint8_t clampByte(int scaled) {
    // Floor division by 2^16 of a rounded value; negative values clamp to 0.
    return static_cast<std::uint8_t>(std::clamp(scaled >= 0 ? scaled >> kShift : -1, 0, 255));
}

inline void putPixel(std::uint8_t* to, int luma, int redOffset, int greenOffset, int blueOffset) {
    const int scaled = (luma << kShift) + kHalf;
    to[0] = clampByte(scaled + blueOffset);
    to[1] = clampByte(scaled + greenOffset);
    to[2] = clampByte(scaled + redOffset);
}

}  // namespace

void convertYuv422(const std::uint8_t* from, std::uint8_t* to, std::size_t pairs, Yuv422Order order) {
    const bool chromaFirst = order == Yuv422Order::Uyvy;
    const int lumaAt = chromaFirst ? 1 : 0;
    const int chromaAt = chromaFirst ? 0 : 1;
    for (std::size_t pair = 0; pair < pairs; ++pair, from += 4, to += 6) {
        const int u = from[chromaAt] - 128;
        const int v = from[chromaAt + 2] - 128;
        const int redOffset = kRedFromV * v;
        const int greenOffset = -kGreenFromU * u - kGreenFromV * v;
        const int blueOffset = kBlueFromU * u;
        putPixel(to, from[lumaAt], redOffset, greenOffset, blueOffset);
        putPixel(to + 3, from[lumaAt + 2], redOffset, greenOffset, blueOffset);
    }
}

}  // namespace tevra
