#include "haikang/HaiKangDevice.h"

#include "haikang/LibraryStatus.h"
#include "tevracamsdk/FeatureNodes.h"

namespace tevra {

HaiKangDevice::~HaiKangDevice() {
    if (handle != nullptr) {
        MV_CC_DestroyHandle(handle);
        handle = nullptr;
    }
}

int HaiKangDevice::enumerate(unsigned layers, deviceList* list) { return MV_CC_EnumDevices(layers, list); }
int HaiKangDevice::enumerateUntil(unsigned layers, const char* serial, deviceList* list) {
    return MV_CC_EnumDevicesUntil(layers, serial, list);
}

int HaiKangDevice::open(const deviceRecord* record) {
    if (record == nullptr) return CAM_E_PARAMETER;
    if (handle != nullptr) return CAM_E_CALL_ORDER;
    return openCreated(MV_CC_CreateHandle(&handle, record));
}

int HaiKangDevice::openAddress(const char* address) {
    if (address == nullptr) return CAM_E_PARAMETER;
    if (handle != nullptr) return CAM_E_CALL_ORDER;
    return openCreated(MV_CC_CreateHandleByAddress(&handle, address));
}

int HaiKangDevice::openCreated(int created) {
    if (created != CAM_OK) {
        handle = nullptr;  // a library that failed must not leave us a dangling value
        return created;
    }
    const int status = MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0);
    if (status != CAM_OK) {
        MV_CC_DestroyHandle(handle);
        handle = nullptr;
    }
    return status;
}

int HaiKangDevice::close() {
    if (handle == nullptr) return CAM_E_NO_HANDLE;
    MV_CC_CloseDevice(handle);
    int status = MV_CC_DestroyHandle(handle);
    handle = nullptr;
    return status;
}

int HaiKangDevice::getOptimalPacketSize(unsigned* size) {
    if (size == nullptr) return CAM_E_PARAMETER;
    int result = MV_CC_GetOptimalPacketSize(handle);
    // A negative size that is no library code must not reach the host as one of
    // the interface's own codes (-1, -2, -3 would read as NOT_FOUND and so on).
    if (result < 0) return camIsLibraryCode(result) ? result : CAM_E_UNKNOWN;
    *size = static_cast<unsigned>(result);
    return CAM_OK;
}

int HaiKangDevice::startGrabbing() { return MV_CC_StartGrabbing(handle); }
int HaiKangDevice::stopGrabbing() { return MV_CC_StopGrabbing(handle); }
int HaiKangDevice::getImageBuffer(frameOut* frame, unsigned timeoutMs) {
    return MV_CC_GetImageBuffer(handle, frame, timeoutMs);
}
int HaiKangDevice::freeImageBuffer(frameOut* frame) { return MV_CC_FreeImageBuffer(handle, frame); }
int HaiKangDevice::getImageBufferWithInfo(frameOut* frame, frameInfoOut* info, unsigned timeoutMs) {
    return MV_CC_GetImageBufferWithInfo(handle, frame, info, timeoutMs);
}
int HaiKangDevice::setIntValue(const char* name, std::int64_t value) {
    return MV_CC_SetIntValueEx(handle, name, value);
}
int HaiKangDevice::setEnumValue(const char* name, unsigned value) { return MV_CC_SetEnumValue(handle, name, value); }
int HaiKangDevice::getFloatValue(const char* name, floatValue* value) {
    return MV_CC_GetFloatValue(handle, name, value);
}
int HaiKangDevice::setFloatValue(const char* name, float value) { return MV_CC_SetFloatValue(handle, name, value); }
int HaiKangDevice::setCommandValue(const char* name) { return MV_CC_SetCommandValue(handle, name); }

}  // namespace tevra
