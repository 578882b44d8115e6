#include "Pattern.h"

#include <cstdint>
#include <sstream>

#include <opencv2/core.hpp>

namespace tevratest {

cv::Mat expectedPattern(int width, int height, int type, int bits) {
    cv::Mat pattern(height, width, type);
    const int deepMask = (1 << bits) - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            switch (type) {
                case CV_8UC1: pattern.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>((x + 2 * y) % 256); break;
                case CV_8UC3: pattern.at<cv::Vec3b>(y, x) = cv::Vec3b((x + y) % 256, y % 256, x % 256); break;
                case CV_16UC1:
                    pattern.at<std::uint16_t>(y, x) = static_cast<std::uint16_t>((x + 2 * y) & deepMask);
                    break;
                default: return {};
            }
        }
    }
    return pattern;
}

std::string patternMismatch(const cv::Mat& image, int bits) {
    return mismatchAgainst(image, expectedPattern(image.cols, image.rows, image.type(), bits));
}

std::string mismatchAgainst(const cv::Mat& image, const cv::Mat& expected) {
    if (expected.empty()) return "no pattern for OpenCV type " + std::to_string(image.type());
    if (image.size() != expected.size() || image.type() != expected.type()) {
        return "size or type differs from the pattern's";
    }
    cv::Mat differs;
    cv::compare(image.reshape(1), expected.reshape(1), differs, cv::CMP_NE);
    std::vector<cv::Point> where;
    cv::findNonZero(differs, where);
    if (where.empty()) return "";
    const int x = where.front().x / image.channels();
    const int y = where.front().y;
    std::ostringstream text;
    text << where.size() << " values differ, the first at pixel (" << x << "," << y << ")";
    return text.str();
}

}  // namespace tevratest
