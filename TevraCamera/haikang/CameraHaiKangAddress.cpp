// Opening a GigE Vision camera at its address, without discovery: the same
// steps and results as open(serial) once the device is reached.

#include <string>

#include "haikang/CameraHaiKangImp.h"
#include "log/LogLine.h"
#include "tevracamsdk/FeatureNodes.h"

namespace tevra {
namespace {

// The serial the camera tells of itself, or empty.
std::string serialOf(void* handle) {
    deviceDetails details{};
    return MV_CC_GetOpenDeviceDetails(handle, &details) == CAM_OK ? std::string(details.serial) : std::string();
}

}  // namespace

Status CameraHaiKangImp::openAddress(const char* address) {
    lastOpenRefusal = CAM_OK;
    if (address == nullptr) return NOT_FOUND;
    const int status = device.openAddress(address);
    if (status == CAM_E_PARAMETER || status == CAM_E_NO_DEVICE) return NOT_FOUND;
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "Cam open failed\r\n");
        lastOpenRefusal = status;
        return OPEN_FAILED;
    }
    const std::string serial = serialOf(device.libraryHandle());
    return finishOpen(CAM_TRANSPORT_GIGE, serial.empty() ? std::string(address) : serial);
}

}  // namespace tevra
