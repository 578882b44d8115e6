#include "PixelFormatSetting.h"

#include <cctype>

#include <pybind11/pybind11.h>

#include "TevraCamera.h"

namespace tevrapy {
namespace {

std::string lowered(const std::string& text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

PixelFormatSetting pixelFormatSetting(const std::string& typed) {
    const std::string wanted = lowered(typed);
    std::string accepted;
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        const std::string name = lowered(format.name);
        if (name == wanted) {
            if (name == "mono8") return {TevraCamera::PIXEL_FORMAT_MONO8, name};
            if (name == "rgb8") return {TevraCamera::PIXEL_FORMAT_RGB8, name};
            return {format.code, name};
        }
        accepted += (accepted.empty() ? "'" : ", '") + name + "'";
    }
    throw pybind11::value_error("pixel_format '" + typed + "' is not one of " + accepted + " (in any case)");
}

}  // namespace tevrapy
