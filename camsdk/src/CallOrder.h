#pragma once

// The call order of a handle, checked by admitCall alone, before any provider
// is asked.
//
//   Created --open--> Open --startGrabbing--> Grabbing
//     ^                |  ^                      |
//     +-----close------+  +-----stopGrabbing-----+   (close from Grabbing stops first)
//
// | Operation                       | Created     | Open        | Grabbing           |
// |---------------------------------|-------------|-------------|--------------------|
// | open                            | provider    | CALL_ORDER  | CALL_ORDER         |
// | close                           | CALL_ORDER  | -> Created  | stop, -> Created   |
// | startGrabbing                   | CALL_ORDER  | -> Grabbing | CALL_ORDER         |
// | stopGrabbing                    | CALL_ORDER  | CALL_ORDER  | -> Open            |
// | getImageBuffer, freeImageBuffer | CALL_ORDER  | CALL_ORDER  | provider           |
// | features, optimal packet size   | CALL_ORDER  | provider    | provider (some     |
// |                                 |             |             | features locked)   |
//
// A lost device (Device::lost) answers CAM_E_DEVICE_LOST to every operation in
// Open and Grabbing, before the table, except open, close and stopGrabbing;
// close and stopGrabbing release it and return CAM_OK. A failed open leaves
// the handle Created; a failed start leaves it Open. Closing destroys the
// Device whatever the camera answers, so close returns CAM_OK from Open and
// Grabbing (a refused stop is logged).

#include <memory>

#include "HandleRegistry.h"

namespace camsdk {

enum class Operation { Open, Close, StartGrabbing, StopGrabbing, Stream, Feature };

// The handle as a call found it.
struct Admitted {
    HandleState state = HandleState::Created;
    std::shared_ptr<Device> device;  // null while Created
};

// CAM_OK, with the handle's state and device, when the handle takes
// `operation` now; CAM_E_DEVICE_LOST for a lost device; CAM_E_CALL_ORDER when
// the table refuses it, logged once at debug level with the state and
// `function`, the call's name.
int admitCall(Handle& handle, Operation operation, const char* function, Admitted& out);

}  // namespace camsdk
