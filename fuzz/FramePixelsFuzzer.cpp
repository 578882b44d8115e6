// Real pixels through the frame conversion: frames of every pixel format the
// interface converts, any size up to 64 x 64, bytes from the input, the
// buffer at an odd address or not, exactly as long as the frame or longer;
// the host's image empty, of the frame's shape (reused), of another shape, a
// view into a larger image (rows not continuous) or shared with another
// cv::Mat. Each frame is converted with the portable kernels and with the
// vector kernels (where the processor has them), and both images are held to
// a slow reference conversion written out here, pixel by pixel.
//
// Exactness: every format equals the reference exactly, except YUV 4:2:2
// (the library computes in fixed point, the reference in double: within 1)
// and the 8-bit Bayer mosaics by the vector kernel (within 1 of OpenCV's
// bilinear demosaicing, which the portable path and the reference call).
//
// Promises checked as well: an image reused only when the host owns it
// outright (a shared one keeps its pixels), and the frame's buffer never
// written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "FrameFormats.h"
#include "FuzzSupport.h"
#include "ReferenceConversion.h"
#include "haikang/conversion/FrameConversion.h"
#include "haikang/conversion/KernelChoice.h"

using frameformats::Format;
using fuzzsupport::require;
using referenceconversion::referenceImage;

namespace {

constexpr int kMaxSide = 64;

// The largest difference of two images of one shape and type.
double largestDifference(const cv::Mat& a, const cv::Mat& b) {
    require(a.size() == b.size() && a.type() == b.type(), "image of the reference's shape and type");
    return cv::norm(a, b, cv::NORM_INF);
}

// The image the host hands in, shaped by the input.
struct HostImage {
    cv::Mat image;
    cv::Mat other;  // a second owner of the image's buffer, or the larger image a view is into
    bool shared = false;
    bool reusable = false;  // owned outright, of the frame's shape and type
};

HostImage hostImage(FuzzedDataProvider& in, const Format& format, int rows, int cols) {
    HostImage host;
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: break;  // empty
        case 1:
            host.image.create(rows, cols, format.imageType);
            host.reusable = true;
            break;
        case 2: host.image.create(rows + 1, cols, in.ConsumeBool() ? CV_8UC1 : format.imageType); break;
        case 3:
            host.other.create(rows + 2, cols + 3, format.imageType);
            host.image = host.other(cv::Rect(1, 1, cols, rows));
            break;
        default:
            host.image.create(rows, cols, format.imageType);
            host.other = host.image;
            host.shared = true;
            break;
    }
    if (!host.image.empty()) host.image.setTo(cv::Scalar::all(7));
    return host;
}

void convertAndCheck(FuzzedDataProvider& in, tevra::KernelChoice kernels, const Format& format, const frameOut& record,
                     bool fits, bool referenced, const cv::Mat& reference) {
    HostImage host = hostImage(in, format, record.height, record.width);
    const std::uint8_t* before = host.image.data;  // not a cv::Mat: a second owner would stop the reuse
    const cv::Mat sharedCopy = host.shared ? host.image.clone() : cv::Mat();
    tevra::chooseKernels(kernels);
    const Status status = tevra::convertFrame(record, host.image);
    tevra::chooseKernels(tevra::KernelChoice::Fastest);
    if (host.shared) require(cv::norm(host.other, sharedCopy, cv::NORM_INF) == 0, "a shared image keeps its pixels");
    if (!fits || !referenced) {
        require(status == TevraCamera::FRAME_UNCONVERTIBLE, "a frame that cannot be converted is refused");
        require(host.image.data == before, "a refused frame leaves the image alone");
        return;
    }
    require(status == TevraCamera::OK, "a frame that fits is converted");
    require(host.image.isContinuous(), "the image is continuous");
    if (host.reusable) require(host.image.data == before, "the host's own image of that shape is reused");
    const bool vector = kernels == tevra::KernelChoice::Fastest && tevra::vectorKernels();
    const double allowed = referenceconversion::approximate(format, vector) ? 1 : 0;
    require(largestDifference(host.image, reference) <= allowed, "the image is the reference's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    FuzzedDataProvider in(data, size);
    const Format& format = frameformats::kFormats[in.ConsumeIntegralInRange<int>(0, frameformats::kFormatCount - 1)];
    const int cols = in.ConsumeIntegralInRange<int>(1, kMaxSide);
    const int rows = in.ConsumeIntegralInRange<int>(1, kMaxSide);
    const std::size_t offset = in.ConsumeIntegralInRange<std::size_t>(0, 3);  // 1 and 3: odd addresses
    const std::size_t needed = (static_cast<std::size_t>(rows) * cols * format.frameBits + 7) / 8;
    const std::size_t held = in.ConsumeBool() ? needed : in.ConsumeIntegralInRange<std::size_t>(0, needed + 8);
    // The frame's bytes end where the allocation ends, so that a read past
    // them is seen.
    std::vector<std::uint8_t> allocation(offset + held);
    const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(held);
    std::copy(bytes.begin(), bytes.end(), allocation.begin() + static_cast<std::ptrdiff_t>(offset));
    const std::vector<std::uint8_t> original = allocation;

    frameOut record{};
    record.buffer = allocation.data() + offset;
    record.width = static_cast<std::uint16_t>(cols);
    record.height = static_cast<std::uint16_t>(rows);
    record.pixelType = format.pixelType;
    record.frameLength = held;
    const bool fits = held >= needed && !(format.evenWidthOnly && cols % 2 != 0);
    cv::Mat reference;
    const bool referenced = fits && referenceImage(format, record.buffer, rows, cols, reference);

    convertAndCheck(in, tevra::KernelChoice::Portable, format, record, fits, referenced, reference);
    convertAndCheck(in, tevra::KernelChoice::Fastest, format, record, fits, referenced, reference);
    require(allocation == original, "the frame's buffer is only read");
    return 0;
}
