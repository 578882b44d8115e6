#pragma once

// YUV 4:2:2 frames (8 bits, full-range BT.601, U and V centred on 128, one U
// and one V per pixel pair) into blue-green-red pixels.

#include <cstddef>
#include <cstdint>

namespace tevra {

enum class Yuv422Order {
    Yuyv,  // YUV422_8: Y0 U Y1 V
    Uyvy,  // YUV422_8_UYVY: U Y0 V Y1
};

// Converts `pairs` pixel pairs (4 bytes each in `from`, 6 bytes each in `to`).
void convertYuv422(const std::uint8_t* from, std::uint8_t* to, std::size_t pairs, Yuv422Order order);

}  // namespace tevra
