#pragma once

// How every MV_CC_ function that takes a handle runs: tell the call observer,
// if a test installed one, find the handle, admit the call in the handle's
// state (CallOrder.h), then do the work on the provider's device.

#include <string>

#include "CallObserver.h"
#include "CallOrder.h"
#include "HandleRegistry.h"

namespace camsdk {

inline std::string featureDetail(const char* name) { return name != nullptr ? name : "(null)"; }

inline std::string noDetail() { return std::string(); }

// Runs `call(handle)` after the observer and the handle check.
template <typename Describe, typename Call>
int withHandle(const char* function, void* address, Describe describe, Call call) {
    if (int fault = enterCall(function, describe)) return fault;
    auto handle = findHandle(address);
    if (!handle) return CAM_E_NO_HANDLE;
    return call(*handle);
}

// Runs `call(device, handle, grabbing)` once the handle takes `operation`.
template <typename Describe, typename Call>
int withDevice(const char* function, void* address, Operation operation, Describe describe, Call call) {
    return withHandle(function, address, describe, [&](Handle& handle) {
        Admitted admitted;
        if (int status = admitCall(handle, operation, function, admitted)) return status;
        return call(*admitted.device, handle, admitted.state == HandleState::Grabbing);
    });
}

// Feature calls: a null name is a bad parameter, checked before the state.
template <typename Describe, typename Call>
int featureCall(const char* function, void* address, const char* name, Describe describe, Call call) {
    return withHandle(
        function, address, [&] { return featureDetail(name) + describe(); },
        [&](Handle& handle) {
            if (name == nullptr) return static_cast<int>(CAM_E_PARAMETER);
            Admitted admitted;
            if (int status = admitCall(handle, Operation::Feature, function, admitted)) return status;
            return call(*admitted.device, handle, admitted.state == HandleState::Grabbing);
        });
}

}  // namespace camsdk
