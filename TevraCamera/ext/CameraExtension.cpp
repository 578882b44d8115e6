// Cameras as discovery knows them, opening by address, and the refusal
// sentences (TevraCameraExtensions.h).

#include <cstring>

#include "ext/ExtensionSupport.h"
#include "haikang/HaiKangDevice.h"
#include "haikang/LibraryStatus.h"
#include "tevracamsdk/FeatureNodes.h"

namespace tevra {
namespace ext {

std::string reasonOf(int status) {
    switch (status) {
        case CAM_E_UNKNOWN_FEATURE: return "no feature of that name";
        case CAM_E_FEATURE_TYPE: return "the feature is of another type";
        case CAM_E_NOT_WRITABLE: return "not writable now (read-only, locked or in an auto mode)";
        case CAM_E_NOT_READABLE: return "not readable now (unavailable or write-only)";
        case CAM_E_VALUE_NOT_ALLOWED: return "not a value the camera takes";
        case CAM_E_CALL_ORDER: return "the camera is not open";
        case CAM_E_NO_HANDLE: return "the camera is not open";
        case CAM_E_ENTRY_UNMAPPED: return "the camera holds a value without an entry";
        default: return std::string("the camera library answered ") + MV_CC_StatusName(status);
    }
}

Status refuse(CameraHaiKangImp& camera, int status, std::string sentence) {
    camera.setRefusal(std::move(sentence));
    return libraryStatus(status);
}

namespace {

CameraDescription describedBy(const deviceDetails& details) {
    CameraDescription camera;
    camera.serial = details.serial;
    camera.vendor = details.vendor;
    camera.model = details.model;
    camera.userName = details.userName;
    camera.transport = details.transportType == CAM_TRANSPORT_USB3 ? "USB3" : "GigE";
    camera.address = details.address;
    camera.macAddress = details.macAddress;
    camera.firmwareVersion = details.firmwareVersion;
    return camera;
}

}  // namespace
}  // namespace ext

Status describeCameras(TevraCamera& object, std::vector<CameraDescription>& cameras) {
    if (ext::ours(object) == nullptr) return UNSUPPORTED;
    deviceList list{};
    const int status = HaiKangDevice::enumerate(CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3, &list);
    if (status != CAM_OK || list.deviceCount == 0) return TevraCamera::NO_DEVICE;
    const std::uint32_t count = list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
    std::vector<CameraDescription> described;
    for (std::uint32_t i = 0; i < count; ++i) {
        // One entry per listed record, so that entry i is serial i of
        // enumerateDevices; a record of no known transport (or none at all)
        // gives an empty serial there too.
        CameraDescription camera;
        const deviceRecord* record = list.devices[i];
        deviceDetails details{};
        if (record == nullptr ||
            (record->transportType != CAM_TRANSPORT_GIGE && record->transportType != CAM_TRANSPORT_USB3) ||
            MV_CC_GetDeviceDetails(record, &details) != CAM_OK) {
            camera.transport = "unknown";
            described.push_back(std::move(camera));
            continue;
        }
        described.push_back(ext::describedBy(details));
    }
    cameras = std::move(described);
    return TevraCamera::OK;
}

Status describeCamera(TevraCamera& object, CameraDescription& description) {
    CameraHaiKangImp* camera = ext::ours(object);
    if (camera == nullptr) return UNSUPPORTED;
    deviceDetails details{};
    const int status = MV_CC_GetOpenDeviceDetails(camera->libraryHandle(), &details);
    if (status != CAM_OK)
        return ext::refuse(*camera, status, "the camera's description refused: " + ext::reasonOf(status));
    description = ext::describedBy(details);
    return TevraCamera::OK;
}

Status openAddress(TevraCamera& object, const char* address) {
    CameraHaiKangImp* camera = ext::ours(object);
    if (camera == nullptr) return UNSUPPORTED;
    const Status status = camera->openAddress(address);
    if (status != TevraCamera::OK) {
        camera->setRefusal(std::string("open at ") + (address != nullptr ? address : "(null)") + " refused: " +
                           (status == TevraCamera::NOT_FOUND ? "no GigE Vision camera reached at that address"
                                                             : "the camera did not open"));
    }
    return status;
}

std::string lastRefusal(const TevraCamera& object) {
    const CameraHaiKangImp* camera = ext::ours(object);
    return camera != nullptr ? camera->lastRefusal() : std::string();
}

}  // namespace tevra
