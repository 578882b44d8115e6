#include "ViewScreen.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace tevracam {
namespace {

constexpr int kFont = cv::FONT_HERSHEY_SIMPLEX;
constexpr double kFontScale = 0.5;
constexpr int kFontThickness = 1;
constexpr int kMargin = 6;
constexpr int kLineGap = 6;
// The overlay box keeps this share of the picture's brightness.
constexpr double kBoxShade = 0.3;

// 255 over the largest value that the frame's significant bits can hold.
double stretchOf(const cv::Mat& frame) {
    double largest = 0;
    cv::minMaxLoc(frame.reshape(1), nullptr, &largest);
    const double bits = largest < 1 ? 1 : std::ceil(std::log2(largest + 1));
    return 255.0 / (std::pow(2.0, bits) - 1);
}

}  // namespace

double fitScale(cv::Size frame, cv::Size box) {
    if (frame.width <= 0 || frame.height <= 0) return 1.0;
    const double across = static_cast<double>(box.width) / frame.width;
    const double down = static_cast<double>(box.height) / frame.height;
    return std::min({1.0, across, down});
}

cv::Mat displayImage(const cv::Mat& frame, double scale) {
    cv::Mat eightBit;
    if (frame.depth() == CV_8U) {
        eightBit = frame;
    } else {
        frame.convertTo(eightBit, CV_8U, stretchOf(frame));
    }
    cv::Mat scaled;
    if (scale < 1.0) {
        const cv::Size size(std::max(1, static_cast<int>(std::lround(frame.cols * scale))),
                            std::max(1, static_cast<int>(std::lround(frame.rows * scale))));
        cv::resize(eightBit, scaled, size, 0, 0, cv::INTER_AREA);
    } else {
        scaled = eightBit;
    }
    cv::Mat colour;
    if (scaled.channels() == 1) {
        cv::cvtColor(scaled, colour, cv::COLOR_GRAY2BGR);
    } else if (scaled.data == frame.data) {
        colour = scaled.clone();  // the overlay must not draw into the camera's frame
    } else {
        colour = scaled;
    }
    return colour;
}

void drawOverlay(cv::Mat& image, const std::vector<std::string>& lines) {
    int width = 0;
    int height = kMargin;
    std::vector<int> baselines;
    for (const auto& line : lines) {
        int baseline = 0;
        const cv::Size size = cv::getTextSize(line, kFont, kFontScale, kFontThickness, &baseline);
        width = std::max(width, size.width);
        height += size.height;
        baselines.push_back(height);
        height += baseline + kLineGap;
    }
    const cv::Rect box = cv::Rect(0, 0, width + 2 * kMargin, height) & cv::Rect(0, 0, image.cols, image.rows);
    if (box.empty()) return;
    image(box) *= kBoxShade;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // LINE_8 rather than anti-aliased text: crisp at this size, and pure white.
        cv::putText(image, lines[i], cv::Point(kMargin, baselines[i]), kFont, kFontScale, cv::Scalar(255, 255, 255),
                    kFontThickness, cv::LINE_8);
    }
}

}  // namespace tevracam
