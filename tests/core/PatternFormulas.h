#pragma once

// The simulated cameras' documented patterns, computed from their formulas
// alone: the expected side of the ground-truth tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tevracamsdk/PixelFormats.h"

// The RGB pattern's red, green and blue at (x, y), before the mod 256.
inline int rgbAt(int x, int y, char colour) { return colour == 'R' ? x : colour == 'G' ? y : x + y; }

// (x + 2y) mod 2^bits, row by row.
inline std::vector<unsigned> monoValues(int width, int height, unsigned bits) {
    std::vector<unsigned> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) values.push_back(static_cast<unsigned>(x + 2 * y) % (1u << bits));
    }
    return values;
}

inline void putLittleEndian16(std::vector<std::uint8_t>& bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// `values` as one little-endian bit stream, least significant bit first, one
// bit at a time.
inline std::vector<std::uint8_t> packBits(const std::vector<unsigned>& values, unsigned bits) {
    std::vector<std::uint8_t> bytes((values.size() * bits + 7) / 8, 0);
    std::size_t at = 0;
    for (unsigned value : values) {
        for (unsigned bit = 0; bit < bits; ++bit, ++at) {
            if ((value >> bit) & 1) bytes[at / 8] = static_cast<std::uint8_t>(bytes[at / 8] | 1u << (at % 8));
        }
    }
    return bytes;
}

// Whether a bilinear estimate at (x, y) is exact: the neighbourhood's red
// (x - 1 .. x + 1) and blue (x + y - 2 .. x + y + 2) stay on one side of the
// pattern's mod 256 wrap.
inline bool awayFromWrap(int x, int y) {
    return (x - 1) / 256 == (x + 1) / 256 && (x + y - 2) / 256 == (x + y + 2) / 256;
}

inline void expectMono16(const cv::Mat& image, const std::vector<unsigned>& values, const std::string& what) {
    ASSERT_EQ(image.type(), CV_16UC1) << what;
    ASSERT_EQ(image.total(), values.size()) << what;
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(image.ptr<std::uint16_t>()[i], values[i]) << what << ", value " << i;
    }
}

struct BayerCase {
    std::uint32_t type;
    const char* sites;  // the top-left 2x2, row by row
    unsigned bits;
};

inline const BayerCase kBayerCases[] = {
    {CAM_PIXEL_BAYERRG8, "RGGB", 8},   {CAM_PIXEL_BAYERGR8, "GRBG", 8},   {CAM_PIXEL_BAYERGB8, "GBRG", 8},
    {CAM_PIXEL_BAYERBG8, "BGGR", 8},   {CAM_PIXEL_BAYERRG10, "RGGB", 10}, {CAM_PIXEL_BAYERGR10, "GRBG", 10},
    {CAM_PIXEL_BAYERGB10, "GBRG", 10}, {CAM_PIXEL_BAYERBG10, "BGGR", 10}, {CAM_PIXEL_BAYERRG12, "RGGB", 12},
    {CAM_PIXEL_BAYERGR12, "GRBG", 12}, {CAM_PIXEL_BAYERGB12, "GBRG", 12}, {CAM_PIXEL_BAYERBG12, "BGGR", 12},
    {CAM_PIXEL_BAYERRG16, "RGGB", 16}, {CAM_PIXEL_BAYERGR16, "GRBG", 16}, {CAM_PIXEL_BAYERGB16, "GBRG", 16},
    {CAM_PIXEL_BAYERBG16, "BGGR", 16},
};

// A demosaiced image of the RGB pattern (CV_8UC3, or CV_16UC3 of `bits`-bit
// sites): every interior pixel away from the wrap lines is the pattern in
// blue-green-red order times 2^(bits-8), exactly.
inline void expectBayerInterior(const cv::Mat& image, unsigned bits, const std::string& what) {
    ASSERT_EQ(image.type(), bits == 8 ? CV_8UC3 : CV_16UC3) << what;
    cv::Mat deep;
    image.convertTo(deep, CV_32SC3);
    const int scale = 1 << (bits - 8);
    int checked = 0;
    for (int y = 1; y + 1 < image.rows; ++y) {
        for (int x = 1; x + 1 < image.cols; ++x) {
            if (!awayFromWrap(x, y)) continue;
            const cv::Vec3i expected(rgbAt(x, y, 'B') % 256 * scale, rgbAt(x, y, 'G') % 256 * scale,
                                     rgbAt(x, y, 'R') % 256 * scale);
            ASSERT_EQ(deep.at<cv::Vec3i>(y, x), expected) << what << " at " << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, (image.cols - 2) * (image.rows - 2) * 9 / 10) << what;
}
