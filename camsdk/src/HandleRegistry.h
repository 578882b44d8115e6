#pragma once

// The handles of the camera library and the state of each. MV_CC_CreateHandle
// hands out the address of a fresh heap byte; a handle that is not in the
// registry (null, destroyed, or garbage) is refused with CAM_E_NO_HANDLE before
// anything is dereferenced.
//
// The states a handle moves through, by the front (CameraLibrary.cpp) only,
// and which call each takes: CallOrder.h.

#include <cstddef>
#include <memory>
#include <mutex>

#include "FeatureAccess.h"
#include "Provider.h"

namespace camsdk {

enum class HandleState { Created, Open, Grabbing };

struct Handle {
    std::shared_ptr<Provider> provider;  // kept alive while its cameras are in use
    std::unique_ptr<ListedCamera> camera;
    std::string cameraName;  // for log lines

    // Guards `state` and `device` against the counters' readers on other
    // threads; never held while a provider works.
    mutable std::mutex mutex;
    HandleState state = HandleState::Created;
    std::shared_ptr<Device> device;  // while Open or Grabbing
    FeatureNames features;           // resolved at open

    ~Handle();
};

void* registerHandle(std::unique_ptr<Handle> handle);

// The handle behind `address`, or null.
std::shared_ptr<Handle> findHandle(void* address);

// Removes the handle; it is destroyed once no call still uses it. False when
// it was not live.
bool unregisterHandle(void* address);

// Sums over live handles, for the test-control counters.
struct HandleTotals {
    std::size_t handles = 0;
    std::size_t open = 0;
    std::size_t buffersLent = 0;
};
CAMSDK_API HandleTotals handleTotals();

}  // namespace camsdk
