// Ground truth of every pixel format: frames built here from the simulated
// cameras' documented formulas (Mono (x + 2y), RGB (x, y, x + y)), or bytes
// packed by hand, against what the conversion makes of them.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "CameraFixture.h"
#include "FrameRecordOf.h"
#include "PatternFormulas.h"
#include "haikang/conversion/FrameConversion.h"

using tevra::convertFrame;

namespace {

std::vector<std::uint8_t> bayerMosaic(const BayerCase& bayer, int width, int height) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned value = static_cast<unsigned>(rgbAt(x, y, bayer.sites[(y % 2) * 2 + x % 2]) % 256);
            if (bayer.bits == 8) {
                bytes.push_back(static_cast<std::uint8_t>(value));
            } else {
                putLittleEndian16(bytes, value << (bayer.bits - 8));
            }
        }
    }
    return bytes;
}

}  // namespace

// Each layout against the RGB pattern its sites were sampled from: every
// interior pixel, in blue-green-red order, is that pattern exactly (scaled by
// 2^(N-8) for the deep formats). Odd sizes, and one wide enough to cross the
// wrap lines so that the layout's phase is checked far from the origin.
TEST(PixelFormatTruthTest, BayerInteriorEqualsTheRgbPattern) {
    const cv::Size sizes[] = {{37, 23}, {64, 48}, {301, 9}};
    for (const BayerCase& bayer : kBayerCases) {
        for (const cv::Size& size : sizes) {
            const std::string what = std::string(bayer.sites) + " " + std::to_string(bayer.bits) + "-bit " +
                                     std::to_string(size.width) + "x" + std::to_string(size.height);
            std::vector<std::uint8_t> bytes = bayerMosaic(bayer, size.width, size.height);
            frameOut record = frameOf(bytes, bayer.type, size.width, size.height);
            cv::Mat image;
            ASSERT_EQ(convertFrame(record, image), TevraCamera::OK) << what;
            ASSERT_EQ(image.size(), size) << what;
            expectBayerInterior(image, bayer.bits, what);
        }
    }
}

// On any content, not only on linear patterns: every 8-bit layout within 1 of
// OpenCV's bilinear demosaicing (its means round once, ours per pair of
// neighbours), at widths around the 32-pixel steps, the edges included.
TEST(PixelFormatTruthTest, Bayer8AgreesWithOpenCvOnRandomContent) {
    const int codes[] = {cv::COLOR_BayerRGGB2BGR, cv::COLOR_BayerGRBG2BGR, cv::COLOR_BayerGBRG2BGR,
                         cv::COLOR_BayerBGGR2BGR};
    std::mt19937 random(11);
    for (int width : {3, 4, 33, 34, 35, 66, 101}) {
        for (int height : {3, 4, 7}) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height));
            for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
            for (int layout = 0; layout < 4; ++layout) {
                const std::string what =
                    std::string(kBayerCases[layout].sites) + " " + std::to_string(width) + "x" + std::to_string(height);
                frameOut record = frameOf(bytes, kBayerCases[layout].type, width, height);
                cv::Mat image, openCv;
                ASSERT_EQ(convertFrame(record, image), TevraCamera::OK) << what;
                cv::cvtColor(cv::Mat(height, width, CV_8UC1, bytes.data()), openCv, codes[layout]);
                cv::Mat difference;
                cv::absdiff(image, openCv, difference);
                double largest = 0;
                cv::Point where;
                cv::minMaxLoc(difference.reshape(1), nullptr, &largest, nullptr, &where);
                EXPECT_LE(largest, 1.0) << what << " at column " << where.x / 3 << ", row " << where.y;
            }
        }
    }
}

// A camera library may lend a deep frame at an odd address; 16-bit sites are
// then read through an aligned copy, with the same result.
TEST(PixelFormatTruthTest, DeepBayerAtAnOddAddress) {
    const BayerCase& bayer = kBayerCases[13];  // BayerGR16
    const std::vector<std::uint8_t> mosaic = bayerMosaic(bayer, 37, 23);
    std::vector<std::uint8_t> shifted(mosaic.size() + 1);
    std::copy(mosaic.begin(), mosaic.end(), shifted.begin() + 1);
    frameOut record{};
    record.buffer = shifted.data() + 1;
    record.width = 37;
    record.height = 23;
    record.pixelType = bayer.type;
    record.frameLength = mosaic.size();
    cv::Mat image;
    ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
    expectBayerInterior(image, bayer.bits, "BayerGR16 at an odd address");
}

// 16-bit containers are copied as sent: no scaling and no masking of the
// bits above N (a camera that sets them gets them back).
TEST(PixelFormatTruthTest, MonoDeepValuesAsSent) {
    const std::uint32_t types[] = {CAM_PIXEL_MONO10, CAM_PIXEL_MONO12, CAM_PIXEL_MONO16};
    const unsigned bits[] = {10, 12, 16};
    for (int i = 0; i < 3; ++i) {
        std::vector<unsigned> values = monoValues(33, 7, bits[i]);
        values.back() = 0xFFFF;
        std::vector<std::uint8_t> bytes;
        for (unsigned value : values) putLittleEndian16(bytes, value);
        frameOut record = frameOf(bytes, types[i], 33, 7);
        cv::Mat image;
        ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
        expectMono16(image, values, "Mono" + std::to_string(bits[i]));
        EXPECT_EQ(image.size(), cv::Size(33, 7));
    }
}

// Three values packed by hand in each packing, then frames of odd sizes
// (rows ending mid-byte) against the one-bit-at-a-time packer above.
TEST(PixelFormatTruthTest, PackedMonoUnpacksToTheValuesSent) {
    struct HandCase {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        std::vector<unsigned> values;
    };
    const HandCase hand[] = {
        {CAM_PIXEL_MONO12P, {0x23, 0x61, 0x45, 0x89, 0x07}, {0x123, 0x456, 0x789}},
        {CAM_PIXEL_MONO12PACKED, {0x12, 0x63, 0x45, 0x78, 0x09}, {0x123, 0x456, 0x789}},
        {CAM_PIXEL_MONO10P, {0xFF, 0x07, 0xA0, 0x6A, 0x55, 0xF0, 0x00}, {0x3FF, 0x001, 0x2AA, 0x155, 0x0F0}},
    };
    for (const HandCase& c : hand) {
        std::vector<std::uint8_t> bytes = c.bytes;
        frameOut record = frameOf(bytes, c.type, static_cast<int>(c.values.size()), 1);
        cv::Mat image;
        ASSERT_EQ(convertFrame(record, image), TevraCamera::OK) << camPixelFormatName(c.type);
        expectMono16(image, c.values, camPixelFormatName(c.type));
    }

    const cv::Size sizes[] = {{1, 1}, {3, 1}, {5, 3}, {37, 11}, {64, 4}};
    for (const cv::Size& size : sizes) {
        for (unsigned bits : {10u, 12u}) {
            const std::vector<unsigned> values = monoValues(size.width, size.height, bits);
            std::vector<std::uint8_t> bytes = packBits(values, bits);
            frameOut record =
                frameOf(bytes, bits == 10 ? CAM_PIXEL_MONO10P : CAM_PIXEL_MONO12P, size.width, size.height);
            cv::Mat image;
            ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
            ASSERT_EQ(image.size(), size);
            expectMono16(
                image, values,
                "Mono" + std::to_string(bits) + "p " + std::to_string(size.width) + "x" + std::to_string(size.height));
        }
        // Mono12Packed from its definition: high 8 bits in bytes 0 and 2, the
        // two low nibbles in byte 1.
        const std::vector<unsigned> values = monoValues(size.width, size.height, 12);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < values.size(); i += 2) {
            const unsigned second = i + 1 < values.size() ? values[i + 1] : 0;
            bytes.push_back(static_cast<std::uint8_t>(values[i] >> 4));
            bytes.push_back(static_cast<std::uint8_t>((values[i] & 0xF) | (second & 0xF) << 4));
            if (i + 1 < values.size()) bytes.push_back(static_cast<std::uint8_t>(second >> 4));
        }
        frameOut record = frameOf(bytes, CAM_PIXEL_MONO12PACKED, size.width, size.height);
        cv::Mat image;
        ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
        expectMono16(image, values, "Mono12Packed " + std::to_string(size.width) + "x" + std::to_string(size.height));
    }
}

TEST(PixelFormatTruthTest, Bgr8IsCopiedAsSent) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            for (char colour : {'B', 'G', 'R'}) bytes.push_back(static_cast<std::uint8_t>(rgbAt(x, y, colour)));
        }
    }
    frameOut record = frameOf(bytes, CAM_PIXEL_BGR8, 7, 5);
    cv::Mat image;
    ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
    ASSERT_EQ(image.type(), CV_8UC3);
    EXPECT_EQ(image.at<cv::Vec3b>(4, 6), cv::Vec3b(10, 4, 6));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.data));
}

// Both byte orders, against the full-range BT.601 inverse computed in double
// (the conversion's fixed point may differ by one): greys exactly, strong
// colours clamped, and each pair's chroma shared by both of its pixels.
TEST(PixelFormatTruthTest, Yuv422FollowsBt601FullRange) {
    const int triples[][3] = {{0, 128, 128}, {255, 128, 128}, {77, 128, 128}, {81, 90, 240},
                              {145, 54, 34}, {41, 240, 110},  {255, 0, 255},  {0, 255, 0}};
    std::vector<std::uint8_t> yuyv, uyvy;
    for (const auto& t : triples) {
        const std::uint8_t y0 = static_cast<std::uint8_t>(t[0]), y1 = static_cast<std::uint8_t>(255 - t[0]);
        const std::uint8_t u = static_cast<std::uint8_t>(t[1]), v = static_cast<std::uint8_t>(t[2]);
        yuyv.insert(yuyv.end(), {y0, u, y1, v});
        uyvy.insert(uyvy.end(), {u, y0, v, y1});
    }
    const int width = 2 * static_cast<int>(std::size(triples));
    for (auto* bytes : {&yuyv, &uyvy}) {
        frameOut record = frameOf(*bytes, bytes == &yuyv ? CAM_PIXEL_YUV422_8 : CAM_PIXEL_YUV422_8_UYVY, width, 1);
        cv::Mat image;
        ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
        ASSERT_EQ(image.type(), CV_8UC3);
        ASSERT_EQ(image.size(), cv::Size(width, 1));
        for (int pair = 0; pair < width / 2; ++pair) {
            const double u = triples[pair][1] - 128.0, v = triples[pair][2] - 128.0;
            for (int half = 0; half < 2; ++half) {
                const double y = half == 0 ? triples[pair][0] : 255 - triples[pair][0];
                const double bgr[3] = {y + 1.772 * u, y - 0.344136 * u - 0.714136 * v, y + 1.402 * v};
                for (int c = 0; c < 3; ++c) {
                    const double expected = std::min(255.0, std::max(0.0, bgr[c]));
                    const double got = image.at<cv::Vec3b>(0, 2 * pair + half)[c];
                    if (u == 0 && v == 0) {
                        ASSERT_EQ(got, y) << "grey, pair " << pair;
                    } else {
                        ASSERT_NEAR(got, expected, 1.0) << "pair " << pair << " pixel " << half << " channel " << c;
                    }
                }
            }
        }
    }
}

// Every converted format: a frame of exactly the bytes it needs converts, one
// byte fewer is FRAME_UNCONVERTIBLE with one warning and the image untouched,
// and so are the geometries a format cannot carry. Sizes worked out by hand:
// 5x3 is 15 pixels, so Mono10p needs 150 bits (19 bytes), the 12-bit packings
// 180 bits (23 bytes).
TEST(PixelFormatTruthTest, LengthAndGeometryChecksForEveryFormat) {
    struct Case {
        std::uint32_t type;
        int width, height;
        std::uint64_t needed;  // 0: refused whatever the length
        int imageType;
    };
    const Case cases[] = {
        {CAM_PIXEL_MONO8, 5, 3, 15, CV_8UC1},
        {CAM_PIXEL_MONO10, 5, 3, 30, CV_16UC1},
        {CAM_PIXEL_MONO12, 5, 3, 30, CV_16UC1},
        {CAM_PIXEL_MONO16, 5, 3, 30, CV_16UC1},
        {CAM_PIXEL_MONO10P, 5, 3, 19, CV_16UC1},
        {CAM_PIXEL_MONO10P, 4, 1, 5, CV_16UC1},
        {CAM_PIXEL_MONO12P, 5, 3, 23, CV_16UC1},
        {CAM_PIXEL_MONO12P, 1, 1, 2, CV_16UC1},
        {CAM_PIXEL_MONO12PACKED, 5, 3, 23, CV_16UC1},
        {CAM_PIXEL_RGB8, 5, 3, 45, CV_8UC3},
        {CAM_PIXEL_BGR8, 5, 3, 45, CV_8UC3},
        {CAM_PIXEL_BAYERRG8, 5, 3, 15, CV_8UC3},
        {CAM_PIXEL_BAYERGR8, 1, 1, 1, CV_8UC3},
        {CAM_PIXEL_BAYERGB8, 2, 1, 2, CV_8UC3},
        {CAM_PIXEL_BAYERBG8, 1, 3, 3, CV_8UC3},
        {CAM_PIXEL_BAYERRG10, 5, 3, 30, CV_16UC3},
        {CAM_PIXEL_BAYERGR12, 5, 3, 30, CV_16UC3},
        {CAM_PIXEL_BAYERBG16, 3, 2, 12, CV_16UC3},
        {CAM_PIXEL_YUV422_8, 6, 3, 36, CV_8UC3},
        {CAM_PIXEL_YUV422_8_UYVY, 2, 1, 4, CV_8UC3},
        {CAM_PIXEL_YUV422_8, 5, 3, 0, 0},
        {CAM_PIXEL_YUV422_8_UYVY, 1, 1, 0, 0},
        {0x01100025u, 5, 3, 0, 0},  // Mono14, a PFNC code we do not convert
        {CAM_PIXEL_MONO8, 0, 3, 0, 0},
        {CAM_PIXEL_MONO12P, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const char* name = camPixelFormatName(c.type);
        const std::string what = std::string(name != nullptr ? name : "unknown") + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height);
        // The frame's bytes sit at the end of their own allocation, so that
        // ASan sees any read past them.
        const std::uint64_t length = c.needed != 0 ? c.needed : 64;
        for (std::uint64_t given : {length, length - 1}) {
            std::vector<std::uint8_t> bytes(given, 0x5A);
            frameOut record = frameOf(bytes, c.type, c.width, c.height);
            if (given == 0) record.buffer = &bytes.emplace_back(0);  // a valid pointer to nothing
            record.frameLength = given;
            cv::Mat image(2, 2, CV_8UC1, cv::Scalar(7));
            const std::uint8_t* before = image.data;
            LogCapture log;
            const Status status = convertFrame(record, image);
            if (c.needed != 0 && given == length) {
                EXPECT_EQ(status, TevraCamera::OK) << what;
                EXPECT_EQ(image.type(), c.imageType) << what;
                EXPECT_EQ(image.size(), cv::Size(c.width, c.height)) << what;
                EXPECT_TRUE(log.lines().empty()) << what;
            } else {
                EXPECT_EQ(status, TevraCamera::FRAME_UNCONVERTIBLE) << what << ", " << given << " bytes";
                EXPECT_EQ(image.data, before) << what;
                EXPECT_EQ(image.at<std::uint8_t>(1, 1), 7) << what;
                EXPECT_EQ(log.messages(tevralog::Level::Warn).size(), 1u) << what << ", " << given << " bytes";
            }
        }
    }
}
