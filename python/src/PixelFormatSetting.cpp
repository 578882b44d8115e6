#include "PixelFormatSetting.h"

#include <pybind11/pybind11.h>

namespace tevrapy {

tevra::PixelFormatChoice pixelFormatSetting(const std::string& typed) {
    if (const auto choice = tevra::findPixelFormat(typed)) return *choice;
    std::string accepted;
    for (const std::string& name : tevra::pixelFormatSettingNames()) {
        accepted += (accepted.empty() ? "'" : ", '") + name + "'";
    }
    throw pybind11::value_error("pixel_format '" + typed + "' is not one of " + accepted + " (in any case)");
}

}  // namespace tevrapy
