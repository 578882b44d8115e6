// libtevracam-imaging.so: OpenCV's encoders and windows behind the table of
// ImagingFunctions.h.

#include <opencv2/highgui.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ImagingFunctions.h"

namespace tevracam {
namespace {

bool encode(const std::string& extension, const cv::Mat& image, int pngLevel, std::vector<std::uint8_t>& bytes,
            std::string& why) {
    std::vector<int> parameters;
    if (pngLevel >= 0) parameters = {cv::IMWRITE_PNG_COMPRESSION, pngLevel};
    // OpenCV reports some encoder failures by exception, others by return value.
    try {
        if (cv::imencode(extension, image, bytes, parameters)) return true;
        why = "the encoder refused the frame";
    } catch (const cv::Exception& error) {
        why = error.what();
    }
    return false;
}

bool openWindow(const std::string& title, std::string& why) {
    try {
        // GUI_NORMAL: no tool bar of the Qt back end, so the window is the picture.
        cv::namedWindow(title, cv::WINDOW_AUTOSIZE | cv::WINDOW_GUI_NORMAL);
        return true;
    } catch (const cv::Exception& error) {
        why = error.what();
        return false;
    }
}

void showImage(const std::string& title, const cv::Mat& image) {
    try {
        cv::imshow(title, image);
    } catch (const cv::Exception&) {
        // a window closed meanwhile: the next windowOpen says so
    }
}

int waitKey(int milliseconds) { return cv::waitKeyEx(milliseconds); }

bool windowOpen(const std::string& title) {
    try {
        return cv::getWindowProperty(title, cv::WND_PROP_VISIBLE) >= 1;
    } catch (const cv::Exception&) {
        return false;
    }
}

void closeWindows() { cv::destroyAllWindows(); }

constexpr ImagingFunctions kFunctions{encode, openWindow, showImage, waitKey, windowOpen, closeWindows};

}  // namespace
}  // namespace tevracam

extern "C" __attribute__((visibility("default"))) const tevracam::ImagingFunctions* tevracamImagingFunctions() {
    return &tevracam::kFunctions;
}
