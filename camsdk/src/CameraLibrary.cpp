// The MV_CC_ functions: pass through the call hooks (counters, recording,
// injected faults), check the handle, the pointers and the handle's state
// (HandleRegistry.h), then hand the call to the provider's device.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CallHooks.h"
#include "FeatureAccess.h"
#include "HandleRegistry.h"
#include "Log.h"
#include "ProviderRegistry.h"
#include "RawDevices.h"
#include "tevracamsdk/CameraLibrary.h"

using namespace camsdk;

namespace {

// The records listed by MV_CC_EnumDevices, valid on the calling thread until
// its next MV_CC_EnumDevices. Per thread, so that hosts enumerating on several
// threads never see each other's lists change.
thread_local std::vector<deviceRecord> listedRecords;

std::string featureDetail(const char* name) { return name != nullptr ? name : "(null)"; }

std::string floatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, " %g", value);
    return text;
}

// What a call on a handle may find it in.
enum class Needs { Open, Grabbing };

// The device of `handle` when the handle is in the state `needs` asks for
// (Grabbing for stream calls; Open or Grabbing for the others), else the status.
int deviceFor(Handle& handle, Needs needs, std::shared_ptr<Device>& device, bool& grabbing) {
    {
        std::lock_guard<std::mutex> lock(handle.mutex);
        if (handle.state == HandleState::Created) return CAM_E_CALL_ORDER;
        if (needs == Needs::Grabbing && handle.state != HandleState::Grabbing) return CAM_E_CALL_ORDER;
        device = handle.device;
        grabbing = handle.state == HandleState::Grabbing;
    }
    return device->lost() ? CAM_E_DEVICE_LOST : CAM_OK;
}

void setState(Handle& handle, HandleState state) {
    std::lock_guard<std::mutex> lock(handle.mutex);
    handle.state = state;
}

// Runs `call(handle)` after the call hooks and the handle check.
template <typename Describe, typename Call>
int withHandle(const char* function, void* address, Describe describe, Call call) {
    if (int fault = enterCall(function, describe)) return fault;
    auto handle = findHandle(address);
    if (!handle) return CAM_E_NO_HANDLE;
    return call(*handle);
}

template <typename Call>
int withHandle(const char* function, void* address, Call call) {
    return withHandle(
        function, address, [] { return std::string(); }, call);
}

// Runs `call(device, handle, grabbing)` when the handle is in the state `needs`.
template <typename Describe, typename Call>
int withDevice(const char* function, void* address, Needs needs, Describe describe, Call call) {
    return withHandle(function, address, describe, [&](Handle& handle) {
        std::shared_ptr<Device> device;
        bool grabbing = false;
        if (int status = deviceFor(handle, needs, device, grabbing)) return status;
        return call(*device, handle, grabbing);
    });
}

// Stops the stream of a grabbing handle and leaves it Open; the camera's answer
// to the stop, or CAM_OK for a lost device (nothing remains to stop).
int stopStream(Handle& handle, Device& device) {
    const int status = device.stopStream();
    setState(handle, HandleState::Open);
    return device.lost() ? CAM_OK : status;
}

}  // namespace

int MV_CC_EnumDevices(unsigned transportMask, deviceList* list) {
    if (int fault = enterCall(__func__, [&] { return std::to_string(transportMask); })) return fault;
    if (list == nullptr) return CAM_E_PARAMETER;
    std::memset(list, 0, sizeof *list);

    RawDeviceList raw;
    if (rawDeviceList(raw)) {
        listedRecords.clear();
        listedRecords.reserve(raw.records.size());
        for (auto& record : raw.records) {
            if (record) listedRecords.push_back(*record);
        }
        std::size_t next = 0;
        for (std::size_t i = 0; i < raw.records.size() && i < CAM_MAX_DEVICES; ++i) {
            list->devices[i] = raw.records[i] ? &listedRecords[next++] : nullptr;
        }
        list->deviceCount = raw.count;
        return CAM_OK;
    }

    std::vector<deviceRecord> records;
    for (auto& provider : activeProviders()) {
        std::vector<DeviceInfo> found;
        if (provider->enumerate(transportMask, found) != CAM_OK) continue;  // others still list
        for (auto& info : found) {
            if ((info.transportType & transportMask) == 0) continue;
            if (records.size() == CAM_MAX_DEVICES) break;
            deviceRecord record;
            fillDeviceRecord(info, provider->id(), record);
            records.push_back(record);
        }
    }
    listedRecords = std::move(records);
    for (std::size_t i = 0; i < listedRecords.size(); ++i) list->devices[i] = &listedRecords[i];
    list->deviceCount = static_cast<std::uint32_t>(listedRecords.size());
    return CAM_OK;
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
            {
                std::lock_guard<std::mutex> lock(handle.mutex);
                if (handle.state != HandleState::Created) return static_cast<int>(CAM_E_CALL_ORDER);
            }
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
    return withHandle(__func__, address, [](Handle& handle) {
        std::shared_ptr<Device> device;
        HandleState state;
        {
            std::lock_guard<std::mutex> lock(handle.mutex);
            if (handle.state == HandleState::Created) return static_cast<int>(CAM_E_CALL_ORDER);
            device = std::move(handle.device);
            state = handle.state;
            handle.state = HandleState::Created;
        }
        if (state == HandleState::Grabbing) {
            const int stopped = device->stopStream();
            if (stopped != CAM_OK && !device->lost()) {
                logWarning("%s: the camera refused to stop acquisition (%s); closed all the same",
                           handle.cameraName.c_str(), MV_CC_StatusName(stopped));
            }
        }
        device.reset();  // releases the camera
        return static_cast<int>(CAM_OK);
    });
}

int MV_CC_StartGrabbing(void* address) {
    return withDevice(
        __func__, address, Needs::Open, [] { return std::string(); },
        [](Device& device, Handle& handle, bool grabbing) {
            if (grabbing) return static_cast<int>(CAM_E_CALL_ORDER);
            if (int status = device.startStream()) return status;
            setState(handle, HandleState::Grabbing);
            return static_cast<int>(CAM_OK);
        });
}

int MV_CC_StopGrabbing(void* address) {
    return withHandle(__func__, address, [](Handle& handle) {
        std::shared_ptr<Device> device;
        {
            std::lock_guard<std::mutex> lock(handle.mutex);
            if (handle.state != HandleState::Grabbing) return static_cast<int>(CAM_E_CALL_ORDER);
            device = handle.device;
        }
        return stopStream(handle, *device);
    });
}

int MV_CC_GetImageBuffer(void* address, frameOut* frame, unsigned timeoutMs) {
    return withHandle(
        __func__, address, [&] { return std::to_string(timeoutMs); },
        [&](Handle& handle) {
            if (frame == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            std::shared_ptr<Device> device;
            bool grabbing = false;
            if (int status = deviceFor(handle, Needs::Grabbing, device, grabbing)) return status;
            return device->fetchFrame(*frame, timeoutMs);
        });
}

int MV_CC_FreeImageBuffer(void* address, frameOut* frame) {
    return withHandle(__func__, address, [&](Handle& handle) {
        if (frame == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        std::shared_ptr<Device> device;
        bool grabbing = false;
        const int status = deviceFor(handle, Needs::Grabbing, device, grabbing);
        if (status != CAM_OK && status != CAM_E_DEVICE_LOST) return status;
        // A lost device still takes its buffer back, so that nothing stays lent,
        // and the call says the device is lost.
        const int returned = device->returnFrame(*frame);
        return status == CAM_OK ? returned : status;
    });
}

// Feature calls: a null name is a bad parameter, checked before the state.
template <typename Describe, typename Call>
int featureCall(const char* function, void* address, const char* name, Describe describe, Call call) {
    return withHandle(
        function, address, [&] { return featureDetail(name) + describe(); },
        [&](Handle& handle) {
            if (name == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            std::shared_ptr<Device> device;
            bool grabbing = false;
            if (int status = deviceFor(handle, Needs::Open, device, grabbing)) return status;
            return call(*device, handle, grabbing);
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
    return withDevice(
        __func__, address, Needs::Open, [] { return std::string(); },
        [](Device& device, Handle&, bool grabbing) { return device.optimalPacketSize(grabbing); });
}
