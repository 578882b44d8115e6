// Bayer demosaicing, bilinear. 8-bit mosaics of at least 3x3 on a processor
// with AVX2 go through our own row kernel (BayerBilinear.h), about twice as
// fast as OpenCV's on one thread; the rest through OpenCV's cvtColor. Both run
// their rows on OpenCV's parallel framework, as the host configured it.
//
// OpenCV names a layout after the second and third sites of its second row,
// not after the top-left 2x2 as the pixel formats do; its RGGB-style aliases
// name the same thing from the top-left, and the ground-truth test (a
// demosaiced frame of each layout against the RGB pattern it was sampled from)
// is what holds this table in place.

#include "haikang/conversion/BayerDemosaic.h"

#include <cstring>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "haikang/conversion/BayerBilinear.h"
#include "haikang/conversion/KernelChoice.h"
#include "log/LogLine.h"

namespace tevra {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// Rows 1 to rows - 2 by the AVX2 kernel, then the border: each edge pixel
// repeats its inner neighbour (the first and last columns of each row, then the
// first and last rows), as OpenCV's bilinear demosaicing does.
void demosaic8Avx2(const std::uint8_t* from, int rows, int cols, BayerLayout layout, cv::Mat& image) {
    const std::size_t width = static_cast<std::size_t>(cols);
    auto rowsOf = [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            const std::uint8_t* mid = from + static_cast<std::size_t>(y) * width;
            std::uint8_t* out = image.ptr<std::uint8_t>(y);
            demosaicRowAvx2(mid - width, mid, mid + width, out, cols, rowKindOf(layout, y));
            std::memcpy(out, out + 3, 3);
            std::memcpy(out + 3 * (width - 1), out + 3 * (width - 2), 3);
        }
    };
    // Stripes of about 64 KiB of output, as OpenCV's own demosaicing uses.
    cv::parallel_for_(cv::Range(1, rows - 1), rowsOf, static_cast<double>(image.total()) / (1 << 16));
    std::memcpy(image.ptr(0), image.ptr(1), 3 * width);
    std::memcpy(image.ptr(rows - 1), image.ptr(rows - 2), 3 * width);
}
#endif

int openCvCode(BayerLayout layout) {
    switch (layout) {
        case BayerLayout::Rggb: return cv::COLOR_BayerRGGB2BGR;
        case BayerLayout::Grbg: return cv::COLOR_BayerGRBG2BGR;
        case BayerLayout::Gbrg: return cv::COLOR_BayerGBRG2BGR;
        case BayerLayout::Bggr: break;
    }
    return cv::COLOR_BayerBGGR2BGR;
}

}  // namespace

bool demosaicBayer(const std::uint8_t* from, int rows, int cols, int depth, BayerLayout layout, cv::Mat& image) {
#if defined(__x86_64__) || defined(__i386__)
    if (depth == CV_8U && rows >= 3 && cols >= 3 && vectorKernels()) {
        demosaic8Avx2(from, rows, cols, layout, image);
        return true;
    }
#endif
    const int siteType = CV_MAKETYPE(depth, 1);
    // OpenCV only reads the mosaic; its cv::Mat header wants a mutable pointer.
    cv::Mat mosaic(rows, cols, siteType, const_cast<std::uint8_t*>(from));
    cv::Mat aligned;
    if (depth == CV_16U && reinterpret_cast<std::uintptr_t>(from) % alignof(std::uint16_t) != 0) {
        // 16-bit sites at an odd address: OpenCV reads them as uint16_t, so
        // they go through an aligned copy first.
        aligned.create(rows, cols, siteType);
        std::memcpy(aligned.data, from, aligned.total() * aligned.elemSize());
        mosaic = aligned;
    }
    // OpenCV demosaics every size from 1x1 up (the tests run the smallest), so
    // this refusal is a guard against a future OpenCV, not an expected path.
    try {
        cv::cvtColor(mosaic, image, openCvCode(layout));
    } catch (const cv::Exception& error) {
        logLine(LogLevel::Warning, "Bayer frame %dx%d not demosaiced: %s\n", cols, rows, error.what());
        return false;
    }
    return true;
}

}  // namespace tevra
