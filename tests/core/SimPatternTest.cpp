// The simulated cameras' patterns (camsdk/sim/SimPattern.cpp, compiled into
// this test on its own): their sizes, their bytes against the documented
// formulas, and what the conversion makes of each, as a host would check it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "FrameRecordOf.h"
#include "PatternFormulas.h"
#include "SimPattern.h"
#include "haikang/conversion/FrameConversion.h"

using camsdk::sim::patternBytes;
using camsdk::sim::renderPattern;

namespace {

const std::uint32_t kEveryFormat[] = {
    CAM_PIXEL_MONO8,     CAM_PIXEL_MONO10,        CAM_PIXEL_MONO12,    CAM_PIXEL_MONO16,    CAM_PIXEL_MONO10P,
    CAM_PIXEL_MONO12P,   CAM_PIXEL_MONO12PACKED,  CAM_PIXEL_RGB8,      CAM_PIXEL_BGR8,      CAM_PIXEL_BAYERRG8,
    CAM_PIXEL_BAYERGR8,  CAM_PIXEL_BAYERGB8,      CAM_PIXEL_BAYERBG8,  CAM_PIXEL_BAYERRG10, CAM_PIXEL_BAYERGR10,
    CAM_PIXEL_BAYERGB10, CAM_PIXEL_BAYERBG10,     CAM_PIXEL_BAYERRG12, CAM_PIXEL_BAYERGR12, CAM_PIXEL_BAYERGB12,
    CAM_PIXEL_BAYERBG12, CAM_PIXEL_BAYERRG16,     CAM_PIXEL_BAYERGR16, CAM_PIXEL_BAYERGB16, CAM_PIXEL_BAYERBG16,
    CAM_PIXEL_YUV422_8,  CAM_PIXEL_YUV422_8_UYVY,
};

std::vector<std::uint8_t> rendered(std::uint32_t type, int width, int height) {
    std::vector<std::uint8_t> bytes(
        patternBytes(type, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)));
    EXPECT_TRUE(
        renderPattern(type, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), bytes.data()));
    return bytes;
}

std::string nameOf(std::uint32_t type) { return camPixelFormatName(type); }

}  // namespace

// Worked out by hand for 5x3 (15 pixels): packed sizes are the bits rounded
// up to whole bytes; YUV 4:2:2 needs an even width.
TEST(SimPatternTest, BytesPerFrame) {
    struct Case {
        std::uint32_t type;
        std::uint16_t width, height;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {CAM_PIXEL_MONO8, 5, 3, 15},
        {CAM_PIXEL_MONO10, 5, 3, 30},
        {CAM_PIXEL_MONO16, 5, 3, 30},
        {CAM_PIXEL_MONO10P, 5, 3, 19},
        {CAM_PIXEL_MONO12P, 5, 3, 23},
        {CAM_PIXEL_MONO12PACKED, 5, 3, 23},
        {CAM_PIXEL_MONO12P, 1, 1, 2},
        {CAM_PIXEL_RGB8, 5, 3, 45},
        {CAM_PIXEL_BGR8, 5, 3, 45},
        {CAM_PIXEL_BAYERGB8, 5, 3, 15},
        {CAM_PIXEL_BAYERBG12, 5, 3, 30},
        {CAM_PIXEL_YUV422_8, 6, 3, 36},
        {CAM_PIXEL_YUV422_8_UYVY, 5, 3, 0},
        {CAM_PIXEL_MONO8, 0, 3, 0},
        {CAM_PIXEL_RGB8, 5, 0, 0},
        {0x01100025u, 5, 3, 0},  // Mono14: no pattern
        {CAM_PIXEL_RGB8, 65535, 65535, 12884508675ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(patternBytes(c.type, c.width, c.height), c.bytes)
            << std::hex << c.type << std::dec << " " << c.width << "x" << c.height;
    }
    std::uint8_t byte = 0x5A;
    EXPECT_FALSE(renderPattern(0x01100025u, 1, 1, &byte));
    EXPECT_FALSE(renderPattern(CAM_PIXEL_YUV422_8, 3, 1, &byte));
    EXPECT_FALSE(renderPattern(CAM_PIXEL_MONO8, 1, 1, nullptr));
    EXPECT_EQ(byte, 0x5A);
}

// Nothing is written outside the frame's bytes, for every format and an odd
// size (packed rows ending mid-byte).
TEST(SimPatternTest, WritesExactlyTheFrame) {
    for (std::uint32_t type : kEveryFormat) {
        const std::uint64_t bytes = patternBytes(type, 38, 7);
        ASSERT_GT(bytes, 0u) << nameOf(type);
        std::vector<std::uint8_t> buffer(bytes + 16, 0xEE);
        ASSERT_TRUE(renderPattern(type, 38, 7, buffer.data() + 8)) << nameOf(type);
        for (std::size_t i = 0; i < 8; ++i) {
            ASSERT_EQ(buffer[i], 0xEE) << nameOf(type);
            ASSERT_EQ(buffer[buffer.size() - 1 - i], 0xEE) << nameOf(type);
        }
    }
}

// First bytes worked out by hand from the formulas.
TEST(SimPatternTest, BytesAgainstTheFormulas) {
    struct Case {
        std::uint32_t type;
        std::uint16_t width, height;
        std::vector<std::uint8_t> bytes;
    };
    // At (10, 20) the RGB pattern is R 10, G 20, B 30; the Mono pattern 50.
    const Case cases[] = {
        {CAM_PIXEL_MONO8, 3, 2, {0, 1, 2, 2, 3, 4}},
        {CAM_PIXEL_MONO12, 2, 1, {0, 0, 1, 0}},
        {CAM_PIXEL_MONO10P, 4, 1, {0x00, 0x04, 0x20, 0xC0, 0x00}},       // 0, 1, 2, 3
        {CAM_PIXEL_MONO12P, 3, 1, {0x00, 0x10, 0x00, 0x02, 0x00}},       // 0, 1, 2
        {CAM_PIXEL_MONO12PACKED, 3, 1, {0x00, 0x10, 0x00, 0x00, 0x02}},  // 0, 1, 2
        {CAM_PIXEL_RGB8, 2, 1, {0, 0, 0, 1, 0, 1}},
        {CAM_PIXEL_BGR8, 2, 1, {0, 0, 0, 1, 0, 1}},
        {CAM_PIXEL_BGR8, 2, 2, {0, 0, 0, 1, 0, 1, 1, 1, 0, 2, 1, 1}},
        {CAM_PIXEL_BAYERRG8, 2, 2, {0, 0, 1, 2}},
        {CAM_PIXEL_BAYERGR8, 2, 2, {0, 1, 1, 1}},
        {CAM_PIXEL_BAYERGB8, 2, 2, {0, 1, 0, 1}},
        {CAM_PIXEL_BAYERBG8, 2, 2, {0, 0, 1, 1}},
        {CAM_PIXEL_BAYERRG12, 2, 1, {0x00, 0x00, 0x00, 0x00}},
        {CAM_PIXEL_BAYERGR10, 2, 1, {0x00, 0x00, 0x04, 0x00}},  // R at (1, 0) = 1, times 4
        {CAM_PIXEL_BAYERBG16, 2, 1, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rendered(c.type, c.width, c.height), c.bytes) << nameOf(c.type);
    }
    // Far from the origin: (10, 20) in a BayerRG8 frame is a red site (both
    // even), (11, 21) a blue one; Mono12Packed and Mono10p rows ending mid-byte.
    const std::vector<std::uint8_t> bayer = rendered(CAM_PIXEL_BAYERRG8, 16, 24);
    EXPECT_EQ(bayer[20 * 16 + 10], 10);
    EXPECT_EQ(bayer[20 * 16 + 11], 20);
    EXPECT_EQ(bayer[21 * 16 + 10], 21);
    EXPECT_EQ(bayer[21 * 16 + 11], 32);
    // The pair at (10, 20), (11, 20): RGB (10, 20, 30) and (11, 20, 31), so Y
    // 18.15 and 18.563; their mean (10.5, 20, 30.5) gives U 134.853, V 122.396.
    const std::vector<std::uint8_t> yuyv = rendered(CAM_PIXEL_YUV422_8, 12, 21);
    const std::vector<std::uint8_t> uyvy = rendered(CAM_PIXEL_YUV422_8_UYVY, 12, 21);
    const std::size_t pair = (20 * 12 + 10) * 2;
    EXPECT_EQ(std::vector<std::uint8_t>(yuyv.begin() + pair, yuyv.begin() + pair + 4),
              (std::vector<std::uint8_t>{18, 135, 19, 122}));
    EXPECT_EQ(std::vector<std::uint8_t>(uyvy.begin() + pair, uyvy.begin() + pair + 4),
              (std::vector<std::uint8_t>{135, 18, 122, 19}));
    for (unsigned bits : {10u, 12u}) {
        EXPECT_EQ(rendered(bits == 10 ? CAM_PIXEL_MONO10P : CAM_PIXEL_MONO12P, 37, 11),
                  packBits(monoValues(37, 11, bits), bits))
            << bits;
    }
}

// What a host receives from each format, checked with the formulas alone:
// Mono values, RGB in blue-green-red order, Bayer interiors exactly, YUV
// within 2 (rounding, and each pair's shared chroma).
TEST(SimPatternTest, EveryFormatConvertsToThePattern) {
    const cv::Size sizes[] = {{64, 48}, {37, 23}, {300, 6}};
    for (const cv::Size& size : sizes) {
        for (std::uint32_t type : kEveryFormat) {
            const std::string what =
                nameOf(type) + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
            if (patternBytes(type, static_cast<std::uint16_t>(size.width), static_cast<std::uint16_t>(size.height)) ==
                0) {
                EXPECT_NE(size.width % 2, 0) << what << ": only odd-width YUV has no pattern";
                continue;
            }
            std::vector<std::uint8_t> bytes = rendered(type, size.width, size.height);
            frameOut record = frameOf(bytes, type, size.width, size.height);
            cv::Mat image;
            ASSERT_EQ(tevra::convertFrame(record, image), TevraCamera::OK) << what;
            ASSERT_EQ(image.size(), size) << what;
            const std::string name = nameOf(type);
            if (name.rfind("Bayer", 0) == 0) {
                expectBayerInterior(image, static_cast<unsigned>(std::stoi(name.substr(7))), what);
            } else if (name.rfind("Mono", 0) == 0 && type != CAM_PIXEL_MONO8) {
                const unsigned bits = name.find("10") != std::string::npos   ? 10
                                      : name.find("12") != std::string::npos ? 12
                                                                             : 16;
                expectMono16(image, monoValues(size.width, size.height, bits), what);
            } else if (type == CAM_PIXEL_MONO8) {
                const std::vector<unsigned> values = monoValues(size.width, size.height, 8);
                ASSERT_TRUE(std::equal(values.begin(), values.end(), image.data)) << what;
            } else {
                const int tolerance = name.rfind("YUV", 0) == 0 ? 2 : 0;
                ASSERT_EQ(image.type(), CV_8UC3) << what;
                for (int y = 0; y < size.height; ++y) {
                    for (int x = 0; x < size.width; ++x) {
                        const cv::Vec3b got = image.at<cv::Vec3b>(y, x);
                        const char order[] = {'B', 'G', 'R'};
                        // A pair that straddles a wrap line has no meaningful shared chroma.
                        const int partner = x ^ 1;
                        if (tolerance != 0 && (rgbAt(x, y, 'R') / 256 != rgbAt(partner, y, 'R') / 256 ||
                                               rgbAt(x, y, 'B') / 256 != rgbAt(partner, y, 'B') / 256)) {
                            continue;
                        }
                        for (int c = 0; c < 3; ++c) {
                            ASSERT_NEAR(got[c], rgbAt(x, y, order[c]) % 256, tolerance)
                                << what << " at " << x << "," << y << " channel " << c;
                        }
                    }
                }
            }
        }
    }
}
