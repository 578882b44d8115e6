#include "PixelFormatNames.h"

#include <cctype>
#include <cstdio>

#include <TevraCamera.h>

namespace tevracam {
namespace {

constexpr int kMono8Setting = TevraCamera::PIXEL_FORMAT_MONO8;
constexpr int kRgb8Setting = TevraCamera::PIXEL_FORMAT_RGB8;

std::string lowered(const std::string& text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

const TevraPixelFormat* formatNamed(const char* name) {
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        if (std::string(format.name) == name) return &format;
    }
    return nullptr;
}

const TevraPixelFormat* formatOfSetting(int setting) {
    if (setting == kMono8Setting) return formatNamed("Mono8");
    if (setting == kRgb8Setting) return formatNamed("RGB8");
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        if (format.code == setting) return &format;
    }
    return nullptr;
}

}  // namespace

std::optional<int> pixelFormatSetting(const std::string& typed) {
    const std::string wanted = lowered(typed);
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        if (lowered(format.name) != wanted) continue;
        if (wanted == "mono8") return kMono8Setting;
        if (wanted == "rgb8") return kRgb8Setting;
        return format.code;
    }
    return std::nullopt;
}

std::string pixelFormatSettingName(int setting) {
    const TevraPixelFormat* format = formatOfSetting(setting);
    return format != nullptr ? lowered(format->name) : "unknown";
}

int pixelFormatChannels(int setting) {
    const TevraPixelFormat* format = formatOfSetting(setting);
    return format != nullptr && std::string(format->name).rfind("Mono", 0) == 0 ? 1 : 3;
}

std::string pixelFormatList() {
    std::string list;
    for (const auto& format : TEVRA_PIXEL_FORMATS) list += (list.empty() ? "" : ", ") + lowered(format.name);
    return list;
}

std::string pixelFormatCodeName(unsigned code) {
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        if (static_cast<unsigned>(format.code) == code) return format.name;
    }
    char text[40];
    std::snprintf(text, sizeof text, "0x%08X (not converted)", code);
    return text;
}

}  // namespace tevracam
