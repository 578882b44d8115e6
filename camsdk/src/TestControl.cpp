// The parts of the test-control API that belong to the library's front: reset,
// raw device lists and counters. The simulated cameras' parts live in sim/.

#include <mutex>

#include "CallHooks.h"
#include "Handles.h"
#include "Providers.h"
#include "RawDevices.h"
#include "tevracamsdk/TestControl.h"

namespace camsdk {
namespace {

struct RawDeviceState {
    std::mutex mutex;
    bool active = false;
    RawDeviceList list;
};

RawDeviceState& rawState() {
    static RawDeviceState instance;
    return instance;
}

}  // namespace

bool rawDeviceList(RawDeviceList& out) {
    std::lock_guard<std::mutex> lock(rawState().mutex);
    if (!rawState().active) return false;
    out = rawState().list;
    return true;
}

}  // namespace camsdk

namespace camtest {

void reset() {
    camsdk::resetCallHooks();
    clearRawDeviceList();
    camsdk::resetProviders();
    camsdk::resetSimCameras();
}

void setRawDeviceList(std::uint32_t count, const std::vector<const deviceRecord*>& records) {
    camsdk::RawDeviceList list;
    list.count = count;
    for (std::size_t i = 0; i < records.size() && i < CAM_MAX_DEVICES; ++i) {
        if (records[i] != nullptr) {
            list.records.emplace_back(*records[i]);
        } else {
            list.records.emplace_back(std::nullopt);
        }
    }
    std::lock_guard<std::mutex> lock(camsdk::rawState().mutex);
    camsdk::rawState().list = std::move(list);
    camsdk::rawState().active = true;
}

void clearRawDeviceList() {
    std::lock_guard<std::mutex> lock(camsdk::rawState().mutex);
    camsdk::rawState().active = false;
    camsdk::rawState().list = {};
}

Counters counters() {
    auto totals = camsdk::sessionTotals();
    Counters result;
    result.buffersLent = totals.buffersLent;
    result.handlesAlive = totals.handles;
    result.devicesOpen = totals.open;
    return result;
}

}  // namespace camtest
