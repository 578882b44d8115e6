#include "HandleRegistry.h"

#include <unordered_map>
#include <vector>

#include "Log.h"

namespace camsdk {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<void*, std::shared_ptr<Handle>> handles;
};

// Never destroyed: a host object destroyed during exit may still close and
// destroy its handle.
Registry& registry() {
    static Registry& instance = *new Registry;
    return instance;
}

}  // namespace

Handle::~Handle() {
    if (device && state == HandleState::Grabbing) device->stopStream();
    device.reset();
    camera.reset();
}

void* registerHandle(std::unique_ptr<Handle> handle) {
    // A fresh heap byte gives each handle an address of its own that cannot be
    // handed out twice while it is live.
    void* address = new char{0};
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().handles.emplace(address, std::shared_ptr<Handle>(std::move(handle)));
    return address;
}

std::shared_ptr<Handle> findHandle(void* address) {
    if (address == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().handles.find(address);
    return it == registry().handles.end() ? nullptr : it->second;
}

bool unregisterHandle(void* address) {
    std::shared_ptr<Handle> handle;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        auto it = registry().handles.find(address);
        if (it == registry().handles.end()) return false;
        handle = std::move(it->second);
        registry().handles.erase(it);
    }
    delete static_cast<char*>(address);
    return true;  // the handle dies here, outside the registry lock
}

HandleTotals handleTotals() {
    std::vector<std::shared_ptr<Handle>> live;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (auto& entry : registry().handles) live.push_back(entry.second);
    }
    HandleTotals totals;
    totals.handles = live.size();
    for (auto& handle : live) {
        std::shared_ptr<Device> device;
        HandleState state;
        {
            std::lock_guard<std::mutex> lock(handle->mutex);
            device = handle->device;
            state = handle->state;
        }
        if (!device) continue;
        ++totals.open;
        if (state == HandleState::Grabbing) totals.buffersLent += device->framesLent();
    }
    return totals;
}

}  // namespace camsdk
