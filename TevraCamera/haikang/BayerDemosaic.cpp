// Bayer demosaicing through OpenCV. OpenCV names a layout after the second and
// third sites of its second row, not after the top-left 2x2 as the pixel
// formats do; its RGGB-style aliases name the same thing from the top-left, and
// the ground-truth test (a demosaiced frame of each layout against the RGB
// pattern it was sampled from) is what holds this table in place.

#include "haikang/BayerDemosaic.h"

#include <cstring>

#include <opencv2/imgproc.hpp>

#include "log/LogLine.h"

namespace tevra {
namespace {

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
