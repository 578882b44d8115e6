// The camera facts of CameraFacts.h, read through the camera library's own
// device records and handle (tevracamsdk/CameraLibrary.h). This is the one file
// of hostsupport that calls MV_CC_ functions; it is to move onto the
// extension header TevraCameraExtensions.h (describeCameras, the features by
// name) once the library implements those, and then stops linking the camera
// library.

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"
#include "tevrahost/CameraFacts.h"

namespace tevra {
namespace {

constexpr unsigned kMostEntries = 256;

const char* transportName(std::uint32_t transportType) {
    switch (transportType) {
        case CAM_TRANSPORT_GIGE: return "GigE";
        case CAM_TRANSPORT_USB3: return "USB3";
        default: return nullptr;
    }
}

// The listed records, or none when discovery fails; valid until the next
// enumeration.
std::vector<const deviceRecord*> listedRecords() {
    std::vector<const deviceRecord*> records;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return records;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    for (std::uint32_t i = 0; i < count; ++i) records.push_back(list.devices[i]);
    return records;
}

// The listed record of `serial`, or null; valid until the next enumeration.
const deviceRecord* recordOf(const std::string& serial) {
    for (const deviceRecord* record : listedRecords()) {
        if (record != nullptr && camRecordSerial(*record) == serial) return record;
    }
    return nullptr;
}

int readFormats(void* handle, CameraFormats& formats) {
    if (int status = MV_CC_GetEnumValue(handle, "PixelFormat", &formats.current)) return status;
    std::vector<unsigned> offered(kMostEntries);
    unsigned count = 0;
    if (int status = MV_CC_GetEnumEntries(handle, "PixelFormat", offered.data(), kMostEntries, &count)) return status;
    offered.resize(count < kMostEntries ? count : kMostEntries);
    formats.offered = std::move(offered);
    return CAM_OK;
}

}  // namespace

std::vector<ListedCamera> listCameras() {
    std::vector<ListedCamera> cameras;
    for (const deviceRecord* record : listedRecords()) {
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
    for (const deviceRecord* record : listedRecords()) {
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

CameraFormats readCameraFormats(const std::string& serial) {
    CameraFormats formats;
    const deviceRecord* record = recordOf(serial);
    if (record == nullptr) {
        formats.status = CAM_E_NO_DEVICE;
        return formats;
    }
    if (const char* transport = transportName(record->transportType)) formats.transport = transport;
    void* handle = nullptr;
    if (int status = MV_CC_CreateHandle(&handle, record)) {
        formats.status = status;
        return formats;
    }
    formats.status = MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0);
    if (formats.status == CAM_OK) {
        formats.status = readFormats(handle, formats);
        MV_CC_CloseDevice(handle);
    }
    MV_CC_DestroyHandle(handle);
    return formats;
}

}  // namespace tevra
