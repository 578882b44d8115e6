// Opening a GigE Vision camera at its address, without discovery: the same
// steps and results as open(serial) once the device is reached.

#include <vector>

#include "haikang/CameraHaiKangImp.h"
#include "log/LogLine.h"
#include "tevracamsdk/FeatureNodes.h"

namespace tevra {
namespace {

// The camera's DeviceSerialNumber, or empty when it has none to read.
std::string serialOf(void* handle) {
    std::vector<char> text(CAM_DETAIL_SIZE);
    unsigned length = 0;
    int status =
        MV_CC_GetStringValue(handle, "DeviceSerialNumber", text.data(), static_cast<unsigned>(text.size()), &length);
    if (status == CAM_E_RESOURCE && length > text.size()) {
        text.resize(length);
        status = MV_CC_GetStringValue(handle, "DeviceSerialNumber", text.data(), length, &length);
    }
    return status == CAM_OK ? std::string(text.data()) : std::string();
}

}  // namespace

Status CameraHaiKangImp::openAddress(const char* address) {
    if (address == nullptr) return NOT_FOUND;
    const int status = device.openAddress(address);
    if (status == CAM_E_PARAMETER || status == CAM_E_NO_DEVICE) return NOT_FOUND;
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "Cam open failed\r\n");
        return OPEN_FAILED;
    }
    const std::string serial = serialOf(device.libraryHandle());
    return finishOpen(CAM_TRANSPORT_GIGE, serial.empty() ? std::string(address) : serial);
}

}  // namespace tevra
