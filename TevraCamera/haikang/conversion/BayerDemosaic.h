#pragma once

// Bayer mosaics into blue-green-red images, bilinear: 8-bit mosaics by our own
// AVX2 rows where the processor has AVX2 (within 1 of OpenCV's result), the
// rest by OpenCV's cvtColor.

#include <cstdint>

#include <opencv2/core/mat.hpp>

namespace tevra {

// The colours of a mosaic's top-left 2x2 sites read row by row, as the pixel
// format's name gives them (BayerRG8: red, green / green, blue).
enum class BayerLayout { Rggb, Grbg, Gbrg, Bggr };

// Demosaics the `rows` x `cols` mosaic at `from` (CV_8UC1 or CV_16UC1 sites,
// `depth` CV_8U or CV_16U) into `image`, which already has the size and the
// 3-channel type of that depth. Rows run on OpenCV's parallel framework as the
// host configured it (cv::setNumThreads). False (logged) if OpenCV refused the
// frame.
bool demosaicBayer(const std::uint8_t* from, int rows, int cols, int depth, BayerLayout layout, cv::Mat& image);

}  // namespace tevra
