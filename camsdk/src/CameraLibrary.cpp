// The MV_CC_ functions: check the handle and pointers, pass through the call
// hooks (counters, recording, injected faults), then hand the call to the
// provider session behind the handle.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "CallHooks.h"
#include "Handles.h"
#include "Providers.h"
#include "RawDevices.h"
#include "tevracamsdk/CameraLibrary.h"

namespace camsdk {
namespace {

struct HandleRegistry {
    std::mutex mutex;
    // Keyed by the handle's address; the Handle objects own nothing but a tag.
    std::unordered_map<void*, std::shared_ptr<Session>> sessions;
};

HandleRegistry& handles() {
    static HandleRegistry instance;
    return instance;
}

// The records listed by MV_CC_EnumDevices, valid on the calling thread until
// its next MV_CC_EnumDevices. Per thread, so that hosts enumerating on several
// threads never see each other's lists change.
thread_local std::vector<deviceRecord> listedRecords;

std::string featureDetail(const char* name) { return name != nullptr ? name : "(null)"; }

}  // namespace

void* registerSession(std::unique_ptr<Session> session) {
    // A fresh heap byte gives each handle an address of its own that cannot be
    // handed out twice while it is live.
    void* handle = new char{0};
    std::lock_guard<std::mutex> lock(handles().mutex);
    handles().sessions.emplace(handle, std::shared_ptr<Session>(std::move(session)));
    return handle;
}

std::shared_ptr<Session> findSession(void* handle) {
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(handles().mutex);
    auto it = handles().sessions.find(handle);
    return it == handles().sessions.end() ? nullptr : it->second;
}

bool unregisterSession(void* handle) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> lock(handles().mutex);
        auto it = handles().sessions.find(handle);
        if (it == handles().sessions.end()) return false;
        session = std::move(it->second);
        handles().sessions.erase(it);
    }
    delete static_cast<char*>(handle);
    return true;  // the session dies here, outside the registry lock
}

SessionTotals sessionTotals() {
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard<std::mutex> lock(handles().mutex);
        for (auto& entry : handles().sessions) live.push_back(entry.second);
    }
    SessionTotals totals;
    totals.handles = live.size();
    for (auto& session : live) {
        if (session->isOpen()) ++totals.open;
        totals.buffersLent += session->buffersLent();
    }
    return totals;
}

}  // namespace camsdk

using namespace camsdk;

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

int MV_CC_CreateHandle(void** handle, const deviceRecord* record) {
    if (int fault = enterCall(__func__)) return fault;
    if (handle == nullptr || record == nullptr) return CAM_E_PARAMETER;
    *handle = nullptr;
    auto provider = activeProvider(record->provider);
    if (!provider) return CAM_E_NO_DEVICE;
    std::unique_ptr<Session> session;
    int status = provider->createSession(*record, session);
    if (status != CAM_OK) return status;
    if (!session) return CAM_E_UNKNOWN;
    *handle = registerSession(std::move(session));
    return CAM_OK;
}

int MV_CC_DestroyHandle(void* handle) {
    // An injected failure still destroys the handle: callers rely on the handle
    // being gone after this call, whatever it returns.
    int fault = enterCall(__func__);
    bool wasLive = unregisterSession(handle);
    if (fault != 0) return fault;
    return wasLive ? CAM_OK : CAM_E_NO_HANDLE;
}

namespace {

// Runs `call` on the session behind `handle`, after the call hooks.
template <typename Describe, typename Call>
int withSession(const char* function, void* handle, Describe describe, Call call) {
    if (int fault = enterCall(function, describe)) return fault;
    auto session = findSession(handle);
    if (!session) return CAM_E_NO_HANDLE;
    return call(*session);
}

template <typename Call>
int withSession(const char* function, void* handle, Call call) {
    return withSession(function, handle, [] { return std::string(); }, call);
}

}  // namespace

int MV_CC_OpenDevice(void* handle, unsigned accessMode, unsigned short switchoverKey) {
    return withSession(
        __func__, handle, [&] { return std::to_string(accessMode) + " " + std::to_string(switchoverKey); },
        [&](Session& s) { return s.open(accessMode); });
}

int MV_CC_CloseDevice(void* handle) {
    return withSession(__func__, handle, [](Session& s) { return s.close(); });
}

int MV_CC_StartGrabbing(void* handle) {
    return withSession(__func__, handle, [](Session& s) { return s.startGrabbing(); });
}

int MV_CC_StopGrabbing(void* handle) {
    return withSession(__func__, handle, [](Session& s) { return s.stopGrabbing(); });
}

int MV_CC_GetImageBuffer(void* handle, frameOut* frame, unsigned timeoutMs) {
    return withSession(__func__, handle, [&] { return std::to_string(timeoutMs); }, [&](Session& s) {
        if (frame == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        return s.getImageBuffer(*frame, timeoutMs);
    });
}

int MV_CC_FreeImageBuffer(void* handle, frameOut* frame) {
    return withSession(__func__, handle, [&](Session& s) {
        if (frame == nullptr) return static_cast<int>(CAM_E_PARAMETER);
        return s.freeImageBuffer(*frame);
    });
}

// Feature calls: a null name is a bad parameter, checked before the session.
#define TEVRA_FEATURE_CALL(describeValue, body)                                              \
    return withSession(                                                                      \
        __func__, handle, [&] { return featureDetail(name) + describeValue; },               \
        [&](Session& s) { return name == nullptr ? static_cast<int>(CAM_E_PARAMETER) : (body); })

namespace {
std::string floatText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, " %g", value);
    return text;
}
}  // namespace

int MV_CC_SetEnumValue(void* handle, const char* name, unsigned value) {
    TEVRA_FEATURE_CALL(" " + std::to_string(value), s.setEnumValue(name, value));
}

int MV_CC_GetEnumValue(void* handle, const char* name, unsigned* value) {
    TEVRA_FEATURE_CALL(std::string(), value == nullptr ? CAM_E_PARAMETER : s.getEnumValue(name, *value));
}

int MV_CC_SetFloatValue(void* handle, const char* name, float value) {
    TEVRA_FEATURE_CALL(floatText(value), s.setFloatValue(name, value));
}

int MV_CC_GetFloatValue(void* handle, const char* name, floatValue* value) {
    TEVRA_FEATURE_CALL(std::string(), value == nullptr ? CAM_E_PARAMETER : s.getFloatValue(name, *value));
}

int MV_CC_SetIntValueEx(void* handle, const char* name, std::int64_t value) {
    TEVRA_FEATURE_CALL(" " + std::to_string(value), s.setIntValue(name, value));
}

int MV_CC_GetIntValueEx(void* handle, const char* name, std::int64_t* value) {
    TEVRA_FEATURE_CALL(std::string(), value == nullptr ? CAM_E_PARAMETER : s.getIntValue(name, *value));
}

int MV_CC_SetCommandValue(void* handle, const char* name) {
    TEVRA_FEATURE_CALL(std::string(), s.executeCommand(name));
}

#undef TEVRA_FEATURE_CALL

int MV_CC_GetOptimalPacketSize(void* handle) {
    return withSession(__func__, handle, [](Session& s) { return s.optimalPacketSize(); });
}
