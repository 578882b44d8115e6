#include "Transport.h"

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"

namespace tevracam {
namespace {

const char* transportName(std::uint32_t transportType) {
    switch (transportType) {
        case CAM_TRANSPORT_GIGE: return "GigE";
        case CAM_TRANSPORT_USB3: return "USB3";
        default: return nullptr;
    }
}

}  // namespace

std::vector<ListedCamera> listCameras() {
    std::vector<ListedCamera> cameras;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return cameras;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    for (std::uint32_t i = 0; i < count; ++i) {
        const deviceRecord* record = list.devices[i];
        const char* transport = record != nullptr ? transportName(record->transportType) : nullptr;
        if (transport == nullptr) {
            cameras.push_back({"", "unknown"});
        } else {
            cameras.push_back({camRecordSerial(*record), transport});
        }
    }
    return cameras;
}

std::map<std::string, std::string> listTransports() {
    std::map<std::string, std::string> transports;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return transports;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    for (std::uint32_t i = 0; i < count; ++i) {
        const deviceRecord* record = list.devices[i];
        if (record == nullptr) continue;
        if (const char* transport = transportName(record->transportType)) {
            transports.emplace(camRecordSerial(*record), transport);
        }
    }
    return transports;
}

std::string transportOf(const std::map<std::string, std::string>& transports, const std::string& serial) {
    const auto found = transports.find(serial);
    return found != transports.end() ? found->second : "unknown";
}

}  // namespace tevracam
