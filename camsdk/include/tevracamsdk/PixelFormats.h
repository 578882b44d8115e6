#pragma once

// Pixel types of the camera library's frame records: the GenICam pixel format
// naming convention (PFNC) codes, with their PFNC names in one table. A frame's
// pixelType is one of these codes, or a code this table does not know.

#include <cstdint>
#include <cstring>

constexpr std::uint32_t CAM_PIXEL_MONO8 = 0x01080001u;
constexpr std::uint32_t CAM_PIXEL_MONO10 = 0x01100003u;
constexpr std::uint32_t CAM_PIXEL_MONO12 = 0x01100005u;
constexpr std::uint32_t CAM_PIXEL_MONO16 = 0x01100007u;
constexpr std::uint32_t CAM_PIXEL_MONO10P = 0x010A0046u;       // PFNC packing, LSB first
constexpr std::uint32_t CAM_PIXEL_MONO12P = 0x010C0047u;       // PFNC packing, LSB first
constexpr std::uint32_t CAM_PIXEL_MONO12PACKED = 0x010C0006u;  // the older GigE Vision packing
constexpr std::uint32_t CAM_PIXEL_BAYERGR8 = 0x01080008u;
constexpr std::uint32_t CAM_PIXEL_BAYERRG8 = 0x01080009u;
constexpr std::uint32_t CAM_PIXEL_BAYERGB8 = 0x0108000Au;
constexpr std::uint32_t CAM_PIXEL_BAYERBG8 = 0x0108000Bu;
constexpr std::uint32_t CAM_PIXEL_BAYERGR10 = 0x0110000Cu;
constexpr std::uint32_t CAM_PIXEL_BAYERRG10 = 0x0110000Du;
constexpr std::uint32_t CAM_PIXEL_BAYERGB10 = 0x0110000Eu;
constexpr std::uint32_t CAM_PIXEL_BAYERBG10 = 0x0110000Fu;
constexpr std::uint32_t CAM_PIXEL_BAYERGR12 = 0x01100010u;
constexpr std::uint32_t CAM_PIXEL_BAYERRG12 = 0x01100011u;
constexpr std::uint32_t CAM_PIXEL_BAYERGB12 = 0x01100012u;
constexpr std::uint32_t CAM_PIXEL_BAYERBG12 = 0x01100013u;
constexpr std::uint32_t CAM_PIXEL_BAYERGR16 = 0x0110002Eu;
constexpr std::uint32_t CAM_PIXEL_BAYERRG16 = 0x0110002Fu;
constexpr std::uint32_t CAM_PIXEL_BAYERGB16 = 0x01100030u;
constexpr std::uint32_t CAM_PIXEL_BAYERBG16 = 0x01100031u;
constexpr std::uint32_t CAM_PIXEL_RGB8 = 0x02180014u;
constexpr std::uint32_t CAM_PIXEL_BGR8 = 0x02180015u;
constexpr std::uint32_t CAM_PIXEL_YUV422_8 = 0x02100032u;       // Y0 U Y1 V
constexpr std::uint32_t CAM_PIXEL_YUV422_8_UYVY = 0x0210001Fu;  // U Y0 V Y1

struct CamPixelFormatName {
    const char* name;  // the PFNC name, as GenICam enumeration entries spell it
    std::uint32_t code;
};

constexpr CamPixelFormatName CAM_PIXEL_FORMAT_NAMES[] = {
    {"Mono8", CAM_PIXEL_MONO8},
    {"Mono10", CAM_PIXEL_MONO10},
    {"Mono12", CAM_PIXEL_MONO12},
    {"Mono16", CAM_PIXEL_MONO16},
    {"Mono10p", CAM_PIXEL_MONO10P},
    {"Mono12p", CAM_PIXEL_MONO12P},
    {"Mono12Packed", CAM_PIXEL_MONO12PACKED},
    {"BayerGR8", CAM_PIXEL_BAYERGR8},
    {"BayerRG8", CAM_PIXEL_BAYERRG8},
    {"BayerGB8", CAM_PIXEL_BAYERGB8},
    {"BayerBG8", CAM_PIXEL_BAYERBG8},
    {"BayerGR10", CAM_PIXEL_BAYERGR10},
    {"BayerRG10", CAM_PIXEL_BAYERRG10},
    {"BayerGB10", CAM_PIXEL_BAYERGB10},
    {"BayerBG10", CAM_PIXEL_BAYERBG10},
    {"BayerGR12", CAM_PIXEL_BAYERGR12},
    {"BayerRG12", CAM_PIXEL_BAYERRG12},
    {"BayerGB12", CAM_PIXEL_BAYERGB12},
    {"BayerBG12", CAM_PIXEL_BAYERBG12},
    {"BayerGR16", CAM_PIXEL_BAYERGR16},
    {"BayerRG16", CAM_PIXEL_BAYERRG16},
    {"BayerGB16", CAM_PIXEL_BAYERGB16},
    {"BayerBG16", CAM_PIXEL_BAYERBG16},
    {"RGB8", CAM_PIXEL_RGB8},
    {"BGR8", CAM_PIXEL_BGR8},
    {"YUV422_8", CAM_PIXEL_YUV422_8},
    {"YUV422_8_UYVY", CAM_PIXEL_YUV422_8_UYVY},
};

// The PFNC name of `code`, or null for a code the table does not know.
inline const char* camPixelFormatName(std::uint32_t code) {
    for (const auto& entry : CAM_PIXEL_FORMAT_NAMES) {
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

// The code of a PFNC name (case-sensitive, as GenICam names are); false when unknown.
inline bool camPixelFormatCode(const char* name, std::uint32_t& code) {
    if (name == nullptr) return false;
    for (const auto& entry : CAM_PIXEL_FORMAT_NAMES) {
        if (std::strcmp(entry.name, name) == 0) {
            code = entry.code;
            return true;
        }
    }
    return false;
}
