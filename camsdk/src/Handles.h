#pragma once

// The handle registry: MV_CC_CreateHandle hands out the address of a Handle; a
// handle that is not in the registry (null, destroyed, or garbage) is refused
// with CAM_E_NO_HANDLE before anything is dereferenced.

#include <cstddef>
#include <memory>

#include "Provider.h"

namespace camsdk {

void* registerSession(std::unique_ptr<Session> session);

// The session of a live handle, or null.
std::shared_ptr<Session> findSession(void* handle);

// Removes the handle; its session is destroyed once no call still uses it.
// False when the handle was not live.
bool unregisterSession(void* handle);

// Sums over live handles, for the test-control counters.
struct SessionTotals {
    std::size_t handles = 0;
    std::size_t open = 0;
    std::size_t buffersLent = 0;
};
SessionTotals sessionTotals();

}  // namespace camsdk
