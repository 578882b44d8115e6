#include "CallOrder.h"

#include "Log.h"

namespace camsdk {
namespace {

constexpr std::size_t kStates = 3;

// The table of CallOrder.h: whether each operation runs in Created, Open and
// Grabbing. Rows in the order of Operation.
constexpr bool kRuns[][kStates] = {
    {true, false, false},  // Open
    {false, true, true},   // Close
    {false, true, false},  // StartGrabbing
    {false, false, true},  // StopGrabbing
    {false, false, true},  // Stream
    {false, true, true},   // Feature
};

const char* stateName(HandleState state) {
    switch (state) {
        case HandleState::Created: return "created (not open)";
        case HandleState::Open: return "open (not grabbing)";
        case HandleState::Grabbing: return "grabbing";
    }
    return "in an unknown state";
}

// Open has no device to ask; close and stop release a lost one.
bool answersLost(Operation operation) {
    return operation != Operation::Open && operation != Operation::Close && operation != Operation::StopGrabbing;
}

}  // namespace

int admitCall(Handle& handle, Operation operation, const char* function, Admitted& out) {
    {
        std::lock_guard<std::mutex> lock(handle.mutex);
        out.state = handle.state;
        out.device = handle.device;
    }
    if (out.device && answersLost(operation) && out.device->lost()) return CAM_E_DEVICE_LOST;
    if (kRuns[static_cast<std::size_t>(operation)][static_cast<std::size_t>(out.state)]) return CAM_OK;
    logDebug("%s refused (CAM_E_CALL_ORDER): the handle of %s is %s", function, handle.cameraName.c_str(),
             stateName(out.state));
    return CAM_E_CALL_ORDER;
}

}  // namespace camsdk
