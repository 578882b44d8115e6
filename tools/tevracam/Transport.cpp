#include "Transport.h"

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"

namespace tevracam {

std::map<std::string, std::string> listTransports() {
    std::map<std::string, std::string> transports;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return transports;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    for (std::uint32_t i = 0; i < count; ++i) {
        const deviceRecord* record = list.devices[i];
        if (record == nullptr) continue;
        if (record->transportType == CAM_TRANSPORT_GIGE) {
            transports.emplace(camRecordSerial(*record), "GigE");
        } else if (record->transportType == CAM_TRANSPORT_USB3) {
            transports.emplace(camRecordSerial(*record), "USB3");
        }
    }
    return transports;
}

std::string transportOf(const std::map<std::string, std::string>& transports, const std::string& serial) {
    const auto found = transports.find(serial);
    return found != transports.end() ? found->second : "unknown";
}

}  // namespace tevracam
