// The MV_CC_ functions: tell the call observer, if a test installed one,
// check the handle and the pointers, admit the call in the handle's state
// (CallOrder.h), then hand it to the provider's device.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FeatureAccess.h"
#include "FeatureSelectors.h"
#include "FrontCall.h"
#include "ListedDevices.h"
#include "Log.h"
#include "ProviderRegistry.h"
#include "tevracamsdk/CameraLibrary.h"

using namespace camsdk;

namespace {

// The records listed by MV_CC_EnumDevices, valid on the calling thread until
// its next MV_CC_EnumDevices. Per thread, so that hosts enumerating on several
// threads never see each other's lists change.
thread_local std::vector<deviceRecord> listedRecords;
thread_local std::vector<DeviceInfo> listedInfos;  // what the providers told of each, in the same order

std::string floatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, " %g", value);
    return text;
}

void setState(Handle& handle, HandleState state) {
    std::lock_guard<std::mutex> lock(handle.mutex);
    handle.state = state;
}

// Stops the stream of a grabbing handle and leaves it Open; the camera's answer
// to the stop, or CAM_OK for a lost device (nothing remains to stop).
int stopStream(Handle& handle, Device& device) {
    const int status = device.stopStream();
    setState(handle, HandleState::Open);
    return device.lost() ? CAM_OK : status;
}

}  // namespace

const DeviceInfo* camsdk::listedDeviceInfo(const deviceRecord* record) {
    for (std::size_t i = 0; i < listedRecords.size(); ++i) {
        if (&listedRecords[i] == record) return &listedInfos[i];
    }
    return nullptr;
}

namespace {

// MV_CC_EnumDevices, and MV_CC_EnumDevicesUntil with a `serial`: the providers
// in order, until one lists a camera whose record carries that serial.
int listDevices(unsigned transportMask, const char* serial, deviceList* list) {
    if (list == nullptr) return CAM_E_PARAMETER;
    std::memset(list, 0, sizeof *list);
    if (CallObserver* observer = callObserver(); observer != nullptr && observer->listDevices(*list)) return CAM_OK;

    std::vector<deviceRecord> records;
    std::vector<DeviceInfo> infos;
    bool found = false;
    for (auto& active : activeProviders()) {
        if (found) break;
        std::vector<DeviceInfo> listed;
        const int status = serial == nullptr ? active.provider->enumerate(transportMask, listed)
                                             : active.provider->enumerateUntil(transportMask, serial, listed);
        if (status != CAM_OK) continue;  // others still list
        for (auto& info : listed) {
            if ((info.transportType & transportMask) == 0) continue;
            if (records.size() == CAM_MAX_DEVICES) break;
            deviceRecord record;
            fillDeviceRecord(info, active.id, record);
            found = found || (serial != nullptr && camRecordSerial(record) == serial);
            records.push_back(record);
            infos.push_back(std::move(info));
        }
    }
    listedRecords = std::move(records);
    listedInfos = std::move(infos);
    for (std::size_t i = 0; i < listedRecords.size(); ++i) list->devices[i] = &listedRecords[i];
    list->deviceCount = static_cast<std::uint32_t>(listedRecords.size());
    return CAM_OK;
}

}  // namespace

int MV_CC_EnumDevices(unsigned transportMask, deviceList* list) {
    if (int fault = enterCall(__func__, [&] { return std::to_string(transportMask); })) return fault;
    return listDevices(transportMask, nullptr, list);
}

int MV_CC_EnumDevicesUntil(unsigned transportMask, const char* serial, deviceList* list) {
    if (int fault = enterCall(__func__, [&] { return std::to_string(transportMask) + " " + featureDetail(serial); })) {
        return fault;
    }
    if (serial == nullptr) return CAM_E_PARAMETER;
    return listDevices(transportMask, serial, list);
}

int MV_CC_CreateHandle(void** address, const deviceRecord* record) {
    if (int fault = enterCall(__func__)) return fault;
    if (address == nullptr || record == nullptr) return CAM_E_PARAMETER;
    *address = nullptr;
    auto provider = activeProvider(record->provider);
    if (!provider) return CAM_E_NO_DEVICE;
    auto handle = std::make_unique<Handle>();
    int status = provider->select(*record, handle->camera);
    if (status != CAM_OK) return status;
    if (!handle->camera) return CAM_E_UNKNOWN;
    handle->provider = std::move(provider);
    handle->cameraName = quotedForLog(camRecordSerial(*record));
    *address = registerHandle(std::move(handle));
    return CAM_OK;
}

int MV_CC_DestroyHandle(void* address) {
    // An injected failure still destroys the handle: callers rely on the handle
    // being gone after this call, whatever it returns.
    int fault = enterCall(__func__);
    bool wasLive = unregisterHandle(address);
    if (fault != 0) return fault;
    return wasLive ? CAM_OK : CAM_E_NO_HANDLE;
}

int MV_CC_OpenDevice(void* address, unsigned accessMode, unsigned short switchoverKey) {
    return withHandle(
        __func__, address, [&] { return std::to_string(accessMode) + " " + std::to_string(switchoverKey); },
        [&](Handle& handle) {
            Admitted admitted;
            if (int status = admitCall(handle, Operation::Open, "MV_CC_OpenDevice", admitted)) return status;
            if (accessMode != CAM_ACCESS_EXCLUSIVE) return static_cast<int>(CAM_E_PARAMETER);  // the only mode
            std::unique_ptr<Device> opened;
            if (int status = handle.camera->open(opened)) return status;
            if (!opened) return static_cast<int>(CAM_E_UNKNOWN);
            std::shared_ptr<Device> device(std::move(opened));
            FeatureNames names = resolveFeatureNames(*device, handle.cameraName);
            std::lock_guard<std::mutex> lock(handle.mutex);
            handle.device = std::move(device);
            handle.features = std::move(names);
            handle.state = HandleState::Open;
            return static_cast<int>(CAM_OK);
        });
}

int MV_CC_CloseDevice(void* address) {
    return withHandle(__func__, address, noDetail, [](Handle& handle) {
        Admitted admitted;
        if (int status = admitCall(handle, Operation::Close, "MV_CC_CloseDevice", admitted)) return status;
        {
            std::lock_guard<std::mutex> lock(handle.mutex);
            handle.device.reset();  // admitted.device holds it until the stream is stopped
            handle.state = HandleState::Created;
        }
        if (admitted.state == HandleState::Grabbing) {
            const int stopped = admitted.device->stopStream();
            if (stopped != CAM_OK && !admitted.device->lost()) {
                logWarning("%s: the camera refused to stop acquisition (%s); closed all the same",
                           handle.cameraName.c_str(), MV_CC_StatusName(stopped));
            }
        }
        admitted.device.reset();  // releases the camera
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_StartGrabbing(void* address) {
    return withDevice(__func__, address, Operation::StartGrabbing, noDetail, [](Device& device, Handle& handle, bool) {
        // An AcquisitionStart or FrameBurstStart trigger that another program
        // left on would hold every frame: off, before the stream starts.
        turnOtherTriggersOffAtStart(device, handle.features);
        if (int status = device.startStream()) return status;
        setState(handle, HandleState::Grabbing);
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_StopGrabbing(void* address) {
    return withDevice(__func__, address, Operation::StopGrabbing, noDetail,
                      [](Device& device, Handle& handle, bool) { return stopStream(handle, device); });
}

int MV_CC_GetImageBuffer(void* address, frameOut* frame, unsigned timeoutMs) {
    return withHandle(
        __func__, address, [&] { return std::to_string(timeoutMs); },
        [&](Handle& handle) {
            if (frame == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            Admitted admitted;
            if (int status = admitCall(handle, Operation::Stream, "MV_CC_GetImageBuffer", admitted)) return status;
            return admitted.device->fetchFrame(*frame, timeoutMs);
        });
}

int MV_CC_FreeImageBuffer(void* address, frameOut* frame) {
    return withHandle(__func__, address, noDetail, [&](Handle& handle) {
        if (frame == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        Admitted admitted;
        const int status = admitCall(handle, Operation::Stream, "MV_CC_FreeImageBuffer", admitted);
        // A lost device that was grabbing still takes its buffer back, so that
        // nothing stays lent, and the call says the device is lost.
        const bool takesBack =
            status == CAM_OK || (status == CAM_E_DEVICE_LOST && admitted.state == HandleState::Grabbing);
        if (!takesBack) return status;
        const int returned = admitted.device->returnFrame(*frame);
        return status == CAM_OK ? returned : status;
    });
}

int MV_CC_GetFrameInfo(void* address, const frameOut* frame, frameInfoOut* info) {
    return withHandle(__func__, address, noDetail, [&](Handle& handle) {
        if (frame == nullptr || info == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        Admitted admitted;
        if (int status = admitCall(handle, Operation::Stream, "MV_CC_GetFrameInfo", admitted)) return status;
        const int status = admitted.device->frameInfo(*frame, *info);
        if (status == CAM_OK) info->flags |= CAM_FRAME_INFO_KEPT;
        return status;
    });
}

int MV_CC_GetImageBufferWithInfo(void* address, frameOut* frame, frameInfoOut* info, unsigned timeoutMs) {
    return withHandle(
        __func__, address, [&] { return std::to_string(timeoutMs); },
        [&](Handle& handle) {
            if (frame == nullptr || info == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            Admitted admitted;
            if (int status = admitCall(handle, Operation::Stream, "MV_CC_GetImageBufferWithInfo", admitted)) {
                return status;
            }
            frameOut lent{};
            int infoStatus = CAM_OK;
            if (int status = admitted.device->fetchFrameWithInfo(lent, *info, timeoutMs, infoStatus)) return status;
            if (infoStatus == CAM_OK) {
                info->flags |= CAM_FRAME_INFO_KEPT;
            } else {
                std::memset(info, 0, sizeof *info);
            }
            *frame = lent;
            return static_cast<int>(CAM_OK);
        });
}

int MV_CC_SetEnumValue(void* address, const char* name, unsigned value) {
    return featureCall(
        __func__, address, name, [&] { return " " + std::to_string(value); },
        [&](Device& device, Handle& handle, bool grabbing) {
            return setEnumFeature(device, handle.features, name, value, grabbing);
        });
}

int MV_CC_GetEnumValue(void* address, const char* name, unsigned* value) {
    return featureCall(
        __func__, address, name, [] { return std::string(); },
        [&](Device& device, Handle& handle, bool) {
            if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            std::uint32_t held = 0;
            const int status = getEnumFeature(device, handle.features, name, held);
            if (status == CAM_OK) *value = held;
            return status;
        });
}

int MV_CC_SetFloatValue(void* address, const char* name, float value) {
    return featureCall(
        __func__, address, name, [&] { return floatText(value); },
        [&](Device& device, Handle& handle, bool grabbing) {
            return setFloatFeature(device, handle.features, name, value, grabbing);
        });
}

int MV_CC_GetFloatValue(void* address, const char* name, floatValue* value) {
    return featureCall(
        __func__, address, name, [] { return std::string(); },
        [&](Device& device, Handle& handle, bool) {
            if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            return getFloatFeature(device, handle.features, name, *value);
        });
}

int MV_CC_SetIntValueEx(void* address, const char* name, std::int64_t value) {
    return featureCall(
        __func__, address, name, [&] { return " " + std::to_string(value); },
        [&](Device& device, Handle& handle, bool grabbing) {
            return setIntFeature(device, handle.features, name, value, grabbing);
        });
}

int MV_CC_GetIntValueEx(void* address, const char* name, std::int64_t* value) {
    return featureCall(
        __func__, address, name, [] { return std::string(); },
        [&](Device& device, Handle& handle, bool) {
            if (value == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            return getIntFeature(device, handle.features, name, *value);
        });
}

int MV_CC_SetCommandValue(void* address, const char* name) {
    return featureCall(
        __func__, address, name, [] { return std::string(); },
        [&](Device& device, Handle& handle, bool) { return executeFeature(device, handle.features, name); });
}

int MV_CC_GetEnumEntries(void* address, const char* name, unsigned* values, unsigned capacity, unsigned* count) {
    return featureCall(
        __func__, address, name, [] { return std::string(); },
        [&](Device& device, Handle& handle, bool) {
            if (count == nullptr || (values == nullptr && capacity > 0)) return static_cast<int>(CAM_E_PARAMETER);
            std::vector<std::uint32_t> listed;
            if (int status = listEnumFeature(device, handle.features, name, listed)) return status;
            for (std::size_t i = 0; i < listed.size() && i < capacity; ++i) values[i] = listed[i];
            *count = static_cast<unsigned>(listed.size());
            return static_cast<int>(CAM_OK);
        });
}

int MV_CC_GetOptimalPacketSize(void* address) {
    return withDevice(__func__, address, Operation::Feature, noDetail,
                      [](Device& device, Handle&, bool grabbing) { return device.optimalPacketSize(grabbing); });
}
