#include "CameraSettings.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "TevraCameraExtensions.h"

namespace tevrapy {
namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The formats setPixelFormat(PIXEL_FORMAT_RGB8) may select: RGB8, else BGR8,
// else 8-bit Bayer, else YUV 4:2:2.
bool eightBitColour(const char* pfncName) {
    for (const char* name :
         {"RGB8", "BGR8", "BayerGR8", "BayerRG8", "BayerGB8", "BayerBG8", "YUV422_8", "YUV422_8_UYVY"}) {
        if (std::strcmp(name, pfncName) == 0) return true;
    }
    return false;
}

}  // namespace

std::string firstFeature(TevraCamera& camera, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        tevra::FeatureInfo info;
        if (tevra::getFeatureInfo(camera, name, info) == TevraCamera::OK) return name;
    }
    return "";
}

std::string numberRefusal(TevraCamera& camera, std::initializer_list<const char*> names, double value) {
    const std::string name = firstFeature(camera, names);
    if (name.empty()) return "";
    tevra::FeatureInfo info;
    tevra::getFeatureInfo(camera, name.c_str(), info);
    const Status status = info.type == tevra::FeatureType::Integer
                              ? tevra::setIntFeature(camera, name.c_str(), std::llround(value))
                              : tevra::setFloatFeature(camera, name.c_str(), value);
    return status == TevraCamera::OK ? "" : tevra::lastRefusal(camera);
}

std::string entryRefusal(TevraCamera& camera, const char* name, const std::string& entry) {
    return tevra::setEnumFeature(camera, name, entry.c_str()) == TevraCamera::OK ? "" : tevra::lastRefusal(camera);
}

std::string triggerSourceEntry(const std::string& name) {
    std::string entry = name;
    if (!entry.empty()) entry[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    return entry;
}

std::string entryAsProperty(const std::string& entry) {
    if (const auto held = tevra::findPixelFormatEntry(entry)) return lowerCase(held->pfncName);
    return lowerCase(entry);
}

bool pixelFormatTaken(const tevra::PixelFormatChoice& asked, const std::string& entry) {
    const auto held = tevra::findPixelFormatEntry(entry);
    if (!held) return true;
    if (asked.setting == TevraCamera::PIXEL_FORMAT_RGB8) return eightBitColour(held->pfncName);
    return std::strcmp(held->pfncName, asked.pfncName) == 0;
}

}  // namespace tevrapy
