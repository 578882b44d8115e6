#pragma once

// What tevracam's imaging module (libtevracam-imaging.so) offers: OpenCV's
// image encoders and windows (imgcodecs, highgui). The tool loads it only for
// the commands that write image files or show a window (Imaging.h), so that
// every other command starts without the hundred-odd libraries these two
// bring (GDAL's tree among them): about 0.1 s of each start otherwise.
// OpenCV's exceptions stay inside the module.

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace tevracam {

struct ImagingFunctions {
    // `image` encoded by its file extension (".png", ".tiff", ".pgm", ...);
    // `pngLevel` the PNG compression level, or -1 for the encoder's default.
    // False with the reason in `why`.
    bool (*encode)(const std::string& extension, const cv::Mat& image, int pngLevel, std::vector<std::uint8_t>& bytes,
                   std::string& why);
    // A window titled `title` that takes the size of its picture, without a
    // tool bar; false with the reason in `why`.
    bool (*openWindow)(const std::string& title, std::string& why);
    void (*showImage)(const std::string& title, const cv::Mat& image);
    // The key pressed within `milliseconds` (OpenCV's waitKeyEx), -1 for none.
    int (*waitKey)(int milliseconds);
    // False once the user has closed the window.
    bool (*windowOpen)(const std::string& title);
    void (*closeWindows)();
};

}  // namespace tevracam

// The module's one entry point.
extern "C" const tevracam::ImagingFunctions* tevracamImagingFunctions();
