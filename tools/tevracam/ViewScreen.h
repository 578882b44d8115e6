#pragma once

// What the window of `tevracam view` shows: the frame scaled to fit a box
// (never enlarged), as 8-bit colour, with an overlay of what the camera
// reports in the top-left corner.

#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace tevracam {

// The scale that fits `frame` into `box` keeping its aspect, at most 1.
double fitScale(cv::Size frame, cv::Size box);

// `frame` (8- or 16-bit, one or three channels) scaled by `scale` into an
// 8-bit blue-green-red image. 16-bit frames are stretched from the depth of
// their largest value, so 10-, 12- and 16-bit sensors all show bright.
cv::Mat displayImage(const cv::Mat& frame, double scale);

// Draws `lines` in white on a darkened box in the top-left corner.
void drawOverlay(cv::Mat& image, const std::vector<std::string>& lines);

}  // namespace tevracam
