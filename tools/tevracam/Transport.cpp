#include "Transport.h"

#include <cstdint>
#include <cstring>

#include "tevracamsdk/CameraLibrary.h"

namespace tevracam {
namespace {

// A serial array is NUL-terminated only when the serial is shorter than it.
template <std::size_t Size>
std::string serialOf(const std::uint8_t (&array)[Size]) {
    const auto* text = reinterpret_cast<const char*>(array);
    const void* end = std::memchr(text, '\0', Size);
    return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : Size);
}

}  // namespace

std::map<std::string, std::string> listTransports() {
    std::map<std::string, std::string> transports;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return transports;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    for (std::uint32_t i = 0; i < count; ++i) {
        const deviceRecord* record = list.devices[i];
        if (record == nullptr) continue;
        if (record->transportType == CAM_TRANSPORT_GIGE) {
            transports.emplace(serialOf(record->gige.serialNumber), "GigE");
        } else if (record->transportType == CAM_TRANSPORT_USB3) {
            transports.emplace(serialOf(record->usb3.serialNumber), "USB3");
        }
    }
    return transports;
}

std::string transportOf(const std::map<std::string, std::string>& transports, const std::string& serial) {
    const auto found = transports.find(serial);
    return found != transports.end() ? found->second : "unknown";
}

}  // namespace tevracam
