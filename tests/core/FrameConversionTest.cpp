// The conversion on its own: the red-blue exchange, which buffers are written,
// and when the host's image is reused. Each pixel format's ground truth is in
// PixelFormatTruthTest.cpp.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "CameraFixture.h"
#include "FrameRecordOf.h"
#include "haikang/conversion/FrameConversion.h"
#include "haikang/conversion/KernelChoice.h"
#include "haikang/conversion/RedBlueSwap.h"

using tevra::canReuse;
using tevra::convertFrame;

namespace {

// Gives out UMatData of its own, as a host's allocator for pinned or shared
// memory would.
class HostAllocator : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override {
        std::size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step != nullptr) step[i] = total;
            total *= static_cast<std::size_t>(sizes[i]);
        }
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data0 != nullptr ? static_cast<uchar*>(data0) : new uchar[total];
        u->size = total;
        if (data0 != nullptr) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }
    bool allocate(cv::UMatData*, cv::AccessFlag, cv::UMatUsageFlags) const override { return false; }
    void deallocate(cv::UMatData* u) const override {
        if (u == nullptr) return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) delete[] u->origdata;
        delete u;
    }
};

using SwapKernel = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

// One kernel over `pixels` pixels, source and image at the given offsets from
// their allocations: the image is the source in blue-green-red order, nothing
// is written past it, and the source is unchanged.
void checkSwap(SwapKernel swap, std::size_t pixels, std::size_t fromOffset, std::size_t toOffset,
               std::mt19937& random) {
    std::vector<std::uint8_t> original(pixels * 3 + fromOffset);
    for (auto& byte : original) byte = static_cast<std::uint8_t>(random());
    const std::vector<std::uint8_t> source = original;
    std::vector<std::uint8_t> image(pixels * 3 + toOffset + 1, 0xEE);
    swap(original.data() + fromOffset, image.data() + toOffset, pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::size_t in = fromOffset + 3 * p, out = toOffset + 3 * p;
        ASSERT_EQ(image[out], source[in + 2]) << pixels << " pixels, pixel " << p;
        ASSERT_EQ(image[out + 1], source[in + 1]) << pixels << " pixels, pixel " << p;
        ASSERT_EQ(image[out + 2], source[in]) << pixels << " pixels, pixel " << p;
    }
    ASSERT_EQ(image.back(), 0xEE) << pixels << " pixels: written past the image";
    ASSERT_EQ(original, source) << pixels << " pixels: the source was written";
}

}  // namespace

// Each kernel, every length around its blocks, at several alignments of source
// and image. The source ends where its allocation ends, so ASan sees a read
// past it.
TEST(FrameConversionTest, SwapKernelsMatchThePlainExchange) {
    std::vector<std::pair<const char*, SwapKernel>> kernels = {{"portable", tevra::swapRedBluePortable},
                                                               {"dispatched", tevra::swapRedBlue}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", tevra::swapRedBlueAvx2});
#endif
    std::mt19937 random(7);
    std::vector<std::size_t> lengths;
    for (std::size_t pixels = 0; pixels <= 300; ++pixels) lengths.push_back(pixels);
    lengths.push_back(640 * 480 + 1);
    for (const auto& [name, kernel] : kernels) {
        SCOPED_TRACE(name);
        for (std::size_t pixels : lengths) {
            for (std::size_t offset : {0, 1, 5, 16}) {
                checkSwap(kernel, pixels, (offset * 7) % 17, offset, random);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The kernel choice: with the portable kernels chosen no vector kernel runs,
// and every format converts random content to the same image both ways (the
// 8-bit Bayer mosaics within 1, as the vector demosaicing promises), at sizes
// around the vector kernels' blocks. The ground truth of each format is in
// PixelFormatTruthTest.cpp; the frame-pixels fuzzer holds both to a reference.
TEST(FrameConversionTest, PortableAndVectorKernelsMakeTheSameImages) {
    tevra::chooseKernels(tevra::KernelChoice::Portable);
    EXPECT_FALSE(tevra::vectorKernels());
    tevra::chooseKernels(tevra::KernelChoice::Fastest);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(tevra::vectorKernels(), __builtin_cpu_supports("avx2") != 0);
#endif
    std::mt19937 random(11);
    for (const auto& format : tevra::convertedFormats()) {
        for (const auto& [cols, rows] : {std::pair{2, 3}, std::pair{16, 4}, std::pair{34, 17}, std::pair{66, 9}}) {
            SCOPED_TRACE(std::to_string(format.pixelType) + " " + std::to_string(cols) + "x" + std::to_string(rows));
            std::vector<std::uint8_t> bytes((static_cast<std::size_t>(cols) * rows * format.frameBits + 7) / 8);
            for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
            const frameOut record = frameOf(bytes, format.pixelType, cols, rows);
            cv::Mat portable;
            cv::Mat fastest;
            tevra::chooseKernels(tevra::KernelChoice::Portable);
            const Status portableStatus = convertFrame(record, portable);
            tevra::chooseKernels(tevra::KernelChoice::Fastest);
            ASSERT_EQ(convertFrame(record, fastest), portableStatus);
            if (portableStatus != TevraCamera::OK) continue;
            const bool bayer8 = format.frameBits == 8 && format.imageType == CV_8UC3;
            EXPECT_LE(cv::norm(portable, fastest, cv::NORM_INF), bayer8 ? 1 : 0);
        }
    }
}

TEST(FrameConversionTest, Rgb8BufferIsOnlyRead) {
    std::vector<std::uint8_t> bytes = {10, 20, 30, 1, 2, 3};
    const std::vector<std::uint8_t> sent = bytes;
    frameOut record = frameOf(bytes, CAM_PIXEL_RGB8, 2, 1);
    cv::Mat image;
    ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(30, 20, 10));
    EXPECT_EQ(image.at<cv::Vec3b>(0, 1), cv::Vec3b(3, 2, 1));
    EXPECT_EQ(bytes, sent);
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
    EXPECT_TRUE(canReuse(owned, 4, 5, CV_8UC3));
    EXPECT_FALSE(canReuse(owned, 5, 4, CV_8UC3));
    EXPECT_FALSE(canReuse(owned, 4, 5, CV_8UC1));
    cv::Mat second = owned;
    EXPECT_FALSE(canReuse(owned, 4, 5, CV_8UC3)) << "shared";
    second.release();
    std::uint8_t external[4 * 5 * 3];
    EXPECT_FALSE(canReuse(cv::Mat(4, 5, CV_8UC3, external), 4, 5, CV_8UC3)) << "not owned";
    cv::Mat parent(8, 10, CV_8UC3);
    cv::Mat window = parent(cv::Rect(0, 0, 5, 4));
    parent.release();
    EXPECT_FALSE(canReuse(window, 4, 5, CV_8UC3)) << "rows with gaps";
    EXPECT_FALSE(canReuse(cv::Mat(), 4, 5, CV_8UC3));
}

// A matrix a UMat lent for reading has a reference count of 1, yet its buffer
// is the UMat's; one from the host's own allocator is the host's to manage.
// Neither is written: the frame goes into a fresh buffer.
TEST(FrameConversionTest, BuffersTheHostDoesNotOwnOutrightGetAFreshOne) {
    std::vector<std::uint8_t> bytes(5 * 4 * 3, 9);
    frameOut record = frameOf(bytes, CAM_PIXEL_RGB8, 5, 4);

    cv::UMat lent(4, 5, CV_8UC3, cv::Scalar(1, 2, 3));
    {
        cv::Mat image = lent.getMat(cv::ACCESS_READ);
        ASSERT_EQ(image.u->refcount, 1);
        const std::uint8_t* lentData = image.data;
        EXPECT_FALSE(canReuse(image, 4, 5, CV_8UC3));
        ASSERT_EQ(convertFrame(record, image), TevraCamera::OK);
        EXPECT_NE(image.data, lentData);
        EXPECT_EQ(image.at<cv::Vec3b>(3, 4), cv::Vec3b(9, 9, 9));
    }
    const cv::Mat sent(4, 5, CV_8UC3, cv::Scalar(1, 2, 3));
    EXPECT_EQ(cv::norm(lent, sent, cv::NORM_INF), 0.0) << "the UMat was written through";

    HostAllocator allocator;
    cv::Mat pinned;
    pinned.allocator = &allocator;
    pinned.create(4, 5, CV_8UC3);
    ASSERT_EQ(pinned.u->currAllocator, &allocator);
    ASSERT_EQ(pinned.u->refcount, 1);
    EXPECT_FALSE(canReuse(pinned, 4, 5, CV_8UC3));
    const std::uint8_t* pinnedData = pinned.data;
    cv::Mat keep = pinned;  // holds the host's buffer while `pinned` is given a new one
    ASSERT_EQ(convertFrame(record, pinned), TevraCamera::OK);
    EXPECT_NE(pinned.data, pinnedData);
}
