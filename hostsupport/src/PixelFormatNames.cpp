#include "tevrahost/PixelFormatNames.h"

#include <cctype>
#include <cstdio>

#include <TevraCamera.h>

namespace tevra {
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

std::optional<PixelFormatChoice> findPixelFormat(const std::string& typed) {
    const std::string wanted = lowered(typed);
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        if (lowered(format.name) != wanted) continue;
        if (wanted == "mono8") return PixelFormatChoice{kMono8Setting, format.name, true};
        if (wanted == "rgb8") return PixelFormatChoice{kRgb8Setting, format.name, true};
        return PixelFormatChoice{format.code, format.name, false};
    }
    return std::nullopt;
}

std::optional<PixelFormatChoice> findPixelFormatEntry(const std::string& entry) {
    // GigE Vision 1.x named these codes so before the PFNC names existed.
    static const struct {
        const char* older;
        const char* pfnc;
    } kOlderNames[] = {
        {"RGB8Packed", "RGB8"},
        {"BGR8Packed", "BGR8"},
        {"YUV422Packed", "YUV422_8_UYVY"},
        {"YUV422_YUYV_Packed", "YUV422_8"},
    };
    for (const auto& name : kOlderNames) {
        if (entry == name.older) return findPixelFormat(name.pfnc);
    }
    return findPixelFormat(entry);
}

std::optional<int> pixelFormatSetting(const std::string& typed) {
    const std::optional<PixelFormatChoice> choice = findPixelFormat(typed);
    if (!choice) return std::nullopt;
    return choice->setting;
}

std::string pixelFormatSettingName(int setting) {
    const TevraPixelFormat* format = formatOfSetting(setting);
    return format != nullptr ? lowered(format->name) : "unknown";
}

int pixelFormatChannels(int setting) {
    const TevraPixelFormat* format = formatOfSetting(setting);
    return format != nullptr && std::string(format->name).rfind("Mono", 0) == 0 ? 1 : 3;
}

std::vector<std::string> pixelFormatSettingNames() {
    std::vector<std::string> names;
    for (const auto& format : TEVRA_PIXEL_FORMATS) names.push_back(lowered(format.name));
    return names;
}

std::string pixelFormatList() {
    std::string list;
    for (const std::string& name : pixelFormatSettingNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::optional<unsigned> pixelFormatCode(const std::string& pfncName) {
    const TevraPixelFormat* format = formatNamed(pfncName.c_str());
    if (format == nullptr) return std::nullopt;
    return static_cast<unsigned>(format->code);
}

std::string pixelFormatCodeName(unsigned code) {
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        if (static_cast<unsigned>(format.code) == code) return format.name;
    }
    char text[40];
    std::snprintf(text, sizeof text, "0x%08X (not converted)", code);
    return text;
}

}  // namespace tevra
