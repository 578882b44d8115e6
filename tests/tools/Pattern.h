#pragma once

// The simulated cameras' patterns as the tool's files and window must show
// them: Mono8 (x + 2y) mod 256; colour in OpenCV's blue-green-red order,
// B = x + y, G = y, R = x, each mod 256; deep mono (x + 2y) mod 2^bits in
// 16-bit containers.

#include <string>

#include <opencv2/core/mat.hpp>

namespace tevratest {

// The pattern of a `width` x `height` camera, of OpenCV type CV_8UC1,
// CV_8UC3 or CV_16UC1 (of `bits` significant bits).
cv::Mat expectedPattern(int width, int height, int type, int bits = 16);

// "" when `image` equals the pattern of its size and type, else where the
// first pixel differs.
std::string patternMismatch(const cv::Mat& image, int bits = 16);
// The same against a pattern made once, for many files of one camera.
std::string mismatchAgainst(const cv::Mat& image, const cv::Mat& expected);

}  // namespace tevratest
