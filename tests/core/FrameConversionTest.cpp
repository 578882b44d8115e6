// The conversion on its own, against frames built in the test.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CameraFixture.h"
#include "haikang/FrameConversion.h"

using tevra::convertFrame;
using tevra::swapRedBlueCopy;

namespace {

frameOut frameOf(std::vector<std::uint8_t>& bytes, std::uint32_t type, int width, int height) {
    frameOut record{};
    record.buffer = bytes.data();
    record.width = static_cast<std::uint16_t>(width);
    record.height = static_cast<std::uint16_t>(height);
    record.pixelType = type;
    record.frameLength = bytes.size();
    return record;
}

}  // namespace

// Every length around the vector blocks, at every alignment: the buffer ends up
// in blue-green-red order and the copy equals it.
TEST(FrameConversionTest, FusedSwapMatchesThePlainExchange) {
    std::mt19937 random(7);
    std::vector<std::size_t> lengths;
    for (std::size_t pixels = 0; pixels <= 200; ++pixels) lengths.push_back(pixels);
    lengths.push_back(640 * 480 + 1);
    for (std::size_t pixels : lengths) {
        for (std::size_t offset : {0, 1, 5}) {
            std::vector<std::uint8_t> original(pixels * 3 + offset);
            for (auto& byte : original) byte = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> buffer = original;
            std::vector<std::uint8_t> copy(pixels * 3 + offset + 1, 0xEE);
            swapRedBlueCopy(buffer.data() + offset, copy.data() + offset, pixels);
            for (std::size_t p = 0; p < pixels; ++p) {
                const std::size_t at = offset + 3 * p;
                ASSERT_EQ(buffer[at], original[at + 2]) << pixels << " pixels, pixel " << p;
                ASSERT_EQ(buffer[at + 1], original[at + 1]) << pixels << " pixels, pixel " << p;
                ASSERT_EQ(buffer[at + 2], original[at]) << pixels << " pixels, pixel " << p;
            }
            ASSERT_TRUE(std::equal(buffer.begin() + static_cast<long>(offset), buffer.end(),
                                   copy.begin() + static_cast<long>(offset)))
                << pixels;
            ASSERT_EQ(copy.back(), 0xEE) << "nothing written past the image";
        }
    }
}

TEST(FrameConversionTest, Rgb8BufferGoesBackInBlueGreenRedOrder) {
    std::vector<std::uint8_t> bytes = {10, 20, 30, 1, 2, 3};
    frameOut record = frameOf(bytes, CAM_PIXEL_RGB8, 2, 1);
    cv::Mat image;
    ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(30, 20, 10));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{30, 20, 10, 3, 2, 1}));
}

TEST(FrameConversionTest, Mono8IsCopiedByteForByte) {
    std::vector<std::uint8_t> bytes(7 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 11);
    frameOut record = frameOf(bytes, CAM_PIXEL_MONO8, 7, 3);
    cv::Mat image;
    ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
    ASSERT_EQ(image.type(), CV_8UC1);
    ASSERT_TRUE(image.isContinuous());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.data));
}

TEST(FrameConversionTest, LargestFrameSizeIsCheckedWithoutOverflow) {
    // 65535 x 65535 x 3 bytes does not fit in 32 bits; a buffer claiming less
    // than that is refused before anything is read.
    std::vector<std::uint8_t> bytes(16);
    frameOut record = frameOf(bytes, CAM_PIXEL_RGB8, 65535, 65535);
    record.frameLength = (std::uint64_t{65535} * 65535 * 3) & 0xFFFFFFFFu;
    LogCapture log;
    cv::Mat image;
    EXPECT_EQ(convertFrame(record, image), TevraCamera::FRAME_UNCONVERTIBLE);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(FrameConversionTest, ReuseOnlyForASoleOwnerOfTheSameShape) {
    cv::Mat owned(4, 5, CV_8UC3);
    EXPECT_TRUE(tevra::canReuse(owned, 4, 5, CV_8UC3));
    EXPECT_FALSE(tevra::canReuse(owned, 5, 4, CV_8UC3));
    EXPECT_FALSE(tevra::canReuse(owned, 4, 5, CV_8UC1));
    cv::Mat second = owned;
    EXPECT_FALSE(tevra::canReuse(owned, 4, 5, CV_8UC3)) << "shared";
    second.release();
    std::uint8_t external[4 * 5 * 3];
    EXPECT_FALSE(tevra::canReuse(cv::Mat(4, 5, CV_8UC3, external), 4, 5, CV_8UC3)) << "not owned";
    cv::Mat parent(8, 10, CV_8UC3);
    cv::Mat window = parent(cv::Rect(0, 0, 5, 4));
    parent.release();
    EXPECT_FALSE(tevra::canReuse(window, 4, 5, CV_8UC3)) << "rows with gaps";
    EXPECT_FALSE(tevra::canReuse(cv::Mat(), 4, 5, CV_8UC3));
}
