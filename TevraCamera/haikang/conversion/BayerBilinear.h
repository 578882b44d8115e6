#pragma once

// Bilinear demosaicing of 8-bit Bayer rows, the part shared by the scalar and
// AVX2 code. At a pixel with centre c, the mean of its left and right
// neighbours h, of those above and below v, of h and v (cross), and of the
// four diagonal neighbours (diag), every mean rounded half up as pavgb does:
//   red row, red site     R c     G cross  B diag
//   red row, green site   R h     G c      B v
//   blue row, blue site   R diag  G cross  B c
//   blue row, green site  R v     G c      B h
// On a pattern that is linear in x and y every mean is exact.

#include <cstdint>

#include "haikang/conversion/BayerDemosaic.h"

namespace tevra {

// What row y of a layout holds: blue sites (else red ones), and whether its
// green sites are at even columns.
struct BayerRowKind {
    bool blueRow;
    bool greenAtEven;
};

// Internal linkage: the copy compiled with -mavx2 never stands in for the
// baseline one.
namespace {

inline BayerRowKind rowKindOf(BayerLayout layout, int y) {
    // The top-left 2x2 of each layout, row by row: 'R', 'G' or 'B'.
    const char* sites = layout == BayerLayout::Rggb   ? "RGGB"
                        : layout == BayerLayout::Grbg ? "GRBG"
                        : layout == BayerLayout::Gbrg ? "GBRG"
                                                      : "BGGR";
    const char even = sites[(y % 2) * 2], odd = sites[(y % 2) * 2 + 1];
    return {even == 'B' || odd == 'B', even == 'G'};
}

inline std::uint8_t meanOf(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b + 1) >> 1); }

// Pixels xBegin..xEnd-1 of a row (0 < xBegin, xEnd < width) into `out`, the
// row's BGR pixels.
inline void demosaicPixels(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, std::uint8_t* out,
                           int xBegin, int xEnd, BayerRowKind kind) {
    for (int x = xBegin; x < xEnd; ++x) {
        const std::uint8_t c = mid[x];
        const std::uint8_t h = meanOf(mid[x - 1], mid[x + 1]);
        const std::uint8_t v = meanOf(up[x], down[x]);
        std::uint8_t red, green, blue;
        if ((x % 2 == 0) == kind.greenAtEven) {
            green = c;
            red = kind.blueRow ? v : h;
            blue = kind.blueRow ? h : v;
        } else {
            const std::uint8_t diag = meanOf(meanOf(up[x - 1], up[x + 1]), meanOf(down[x - 1], down[x + 1]));
            green = meanOf(h, v);
            red = kind.blueRow ? diag : c;
            blue = kind.blueRow ? c : diag;
        }
        out[3 * x] = blue;
        out[3 * x + 1] = green;
        out[3 * x + 2] = red;
    }
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// The interior of one row (columns 1 to width - 2) with AVX2, the last columns
// by demosaicPixels. Call only when __builtin_cpu_supports("avx2").
void demosaicRowAvx2(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, std::uint8_t* out,
                     int width, BayerRowKind kind);
#endif

}  // namespace tevra
