#include "VideoFormats.h"

#include <opencv2/core/hal/interface.h>
#include <tevrahost/PixelFormatNames.h>

#include "TevraCamera.h"

namespace tevragst {
namespace {

// What a frame of a PFNC format becomes, as TevraCamera.h says for grabImage:
// 8-bit mono stays, deeper mono is 16-bit, 8-bit colour is BGR, and deep
// Bayer (16-bit colour) has no GStreamer raw format.
GstVideoFormat arrivalOf(const char* pfncName) {
    const std::string name = pfncName;
    if (name == "Mono8") return GST_VIDEO_FORMAT_GRAY8;
    if (name.rfind("Mono", 0) == 0) return GST_VIDEO_FORMAT_GRAY16_LE;
    if (name.rfind("Bayer", 0) == 0)
        return name.back() == '8' && name.size() == 8 ? GST_VIDEO_FORMAT_BGR : GST_VIDEO_FORMAT_UNKNOWN;
    return GST_VIDEO_FORMAT_BGR;  // RGB8, BGR8, YUV 4:2:2
}

}  // namespace

GstVideoFormat videoFormatOf(int matType) {
    switch (matType) {
        case CV_8UC1: return GST_VIDEO_FORMAT_GRAY8;
        case CV_16UC1: return GST_VIDEO_FORMAT_GRAY16_LE;
        case CV_8UC3: return GST_VIDEO_FORMAT_BGR;
        default: return GST_VIDEO_FORMAT_UNKNOWN;
    }
}

int matTypeOf(GstVideoFormat format) {
    switch (format) {
        case GST_VIDEO_FORMAT_GRAY8: return CV_8UC1;
        case GST_VIDEO_FORMAT_GRAY16_LE: return CV_16UC1;
        case GST_VIDEO_FORMAT_BGR: return CV_8UC3;
        default: return -1;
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

namespace {

std::optional<PixelFormatName> rowOf(const std::optional<tevra::PixelFormatChoice>& choice) {
    if (!choice) return std::nullopt;
    // mono8 and rgb8 by the names setPixelFormat has always taken them by (rgb8
    // converted to blue-green-red by the library); any other by its PFNC name.
    const std::string shownName =
        choice->shortSetting ? tevra::pixelFormatSettingName(choice->setting) : std::string(choice->pfncName);
    return PixelFormatName{shownName, choice->setting, arrivalOf(choice->pfncName)};
}

}  // namespace

std::optional<PixelFormatName> findPixelFormat(const std::string& name) { return rowOf(tevra::findPixelFormat(name)); }

std::optional<PixelFormatName> findPixelFormatEntry(const std::string& entry) {
    return rowOf(tevra::findPixelFormatEntry(entry));
}

std::string pixelFormatNames() {
    std::string names = tevra::pixelFormatSettingName(TevraCamera::PIXEL_FORMAT_MONO8) + ", " +
                        tevra::pixelFormatSettingName(TevraCamera::PIXEL_FORMAT_RGB8);
    names += " or a PFNC name:";
    for (const auto& format : TEVRA_PIXEL_FORMATS) names += std::string(" ") + format.name;
    return names;
}

}  // namespace tevragst
