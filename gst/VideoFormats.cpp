#include "VideoFormats.h"

#include <strings.h>

#include <opencv2/core/hal/interface.h>

#include "TevraCamera.h"

namespace tevragst {
namespace {

// The pixel formats setPixelFormat can select. A format the interface learns
// to select is one more row here.
const PixelFormatName kPixelFormats[] = {
    {"mono8", TevraCamera::PIXEL_FORMAT_MONO8, GST_VIDEO_FORMAT_GRAY8},
    {"rgb8", TevraCamera::PIXEL_FORMAT_RGB8, GST_VIDEO_FORMAT_BGR},  // converted to blue-green-red by the library
};

}  // namespace

GstVideoFormat videoFormatOf(int matType) {
    switch (matType) {
        case CV_8UC1: return GST_VIDEO_FORMAT_GRAY8;
        case CV_16UC1: return GST_VIDEO_FORMAT_GRAY16_LE;
        case CV_8UC3: return GST_VIDEO_FORMAT_BGR;
        default: return GST_VIDEO_FORMAT_UNKNOWN;
    }
}

std::string matTypeName(int matType) {
    switch (matType) {
        case CV_8UC1: return "CV_8UC1 (8-bit mono)";
        case CV_16UC1: return "CV_16UC1 (16-bit mono)";
        case CV_8UC3: return "CV_8UC3 (8-bit BGR)";
        case CV_16UC3: return "CV_16UC3 (16-bit BGR, from a 10- to 16-bit Bayer camera)";
        default: return "cv::Mat type " + std::to_string(matType);
    }
}

const char* templateCaps() { return TEVRA_SOURCE_CAPS; }

const PixelFormatName* findPixelFormat(const std::string& name) {
    for (const auto& row : kPixelFormats) {
        if (strcasecmp(row.name, name.c_str()) == 0) return &row;
    }
    return nullptr;
}

std::string pixelFormatNames() {
    std::string names;
    for (const auto& row : kPixelFormats) {
        if (!names.empty()) names += ", ";
        names += row.name;
    }
    return names;
}

}  // namespace tevragst
