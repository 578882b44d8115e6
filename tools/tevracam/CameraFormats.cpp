#include "CameraFormats.h"

#include <cstdint>

#include "tevracamsdk/CameraLibrary.h"

namespace tevracam {
namespace {

constexpr unsigned kMostEntries = 256;

// The listed record of `serial`, or null; valid until the next enumeration.
const deviceRecord* recordOf(const std::string& serial) {
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list) != CAM_OK) return nullptr;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (list.devices[i] != nullptr && camRecordSerial(*list.devices[i]) == serial) return list.devices[i];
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

CameraFormats readCameraFormats(const std::string& serial) {
    CameraFormats formats;
    const deviceRecord* record = recordOf(serial);
    if (record == nullptr) {
        formats.status = CAM_E_NO_DEVICE;
        return formats;
    }
    if (record->transportType == CAM_TRANSPORT_GIGE) formats.transport = "GigE";
    if (record->transportType == CAM_TRANSPORT_USB3) formats.transport = "USB3";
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

}  // namespace tevracam
