// A simulated camera's access rules and features (the state table is in
// SimCamera.h). What happens to frames is in SimStream.cpp.

#include "SimCamera.h"

namespace camsdk::sim {

SimCamera::SimCamera(std::uint32_t deviceKey, const CameraConfig& config)
    : key(deviceKey), description(config), features(config.transportType) {}

SimCamera::~SimCamera() = default;

DeviceInfo SimCamera::info() const {
    DeviceInfo out;
    out.transportType = description.transportType;
    out.deviceKey = key;
    out.serial = description.serial;
    out.model = description.transportType == CAM_TRANSPORT_GIGE ? "SimCam GigE" : "SimCam USB3";
    out.vendor = kVendor;
    return out;
}

// --- Access ----------------------------------------------------------------

int SimCamera::open(SessionId session, unsigned accessMode) {
    std::lock_guard<std::mutex> lock(mutex);
    if (ownedBy(session)) return CAM_E_CALL_ORDER;
    if (accessMode != CAM_ACCESS_EXCLUSIVE) return CAM_E_PARAMETER;  // the only mode we define
    if (owner != 0) return CAM_E_ACCESS_DENIED;
    owner = session;
    return CAM_OK;
}

int SimCamera::close(SessionId session) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    endStream();
    owner = 0;
    return CAM_OK;
}

void SimCamera::release(SessionId session) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return;
    endStream();
    owner = 0;
}

bool SimCamera::isOpenBy(SessionId session) const {
    std::lock_guard<std::mutex> lock(mutex);
    return ownedBy(session);
}

std::size_t SimCamera::buffersLentTo(SessionId session) const {
    std::lock_guard<std::mutex> lock(mutex);
    return ownedBy(session) && grabbing() ? stream->lent.size() : 0;
}

// --- Features --------------------------------------------------------------

int SimCamera::setEnum(SessionId session, const char* name, std::uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    const auto modeBefore = features.held(FeatureId::TriggerMode);
    int status = features.setEnum(name, value, grabbing());
    if (status == CAM_OK && grabbing() && features.held(FeatureId::TriggerMode) != modeBefore) {
        // Free-running restarts its clock, so that leaving trigger mode does
        // not release a burst of frames that were "due" while it was on.
        stream->nextDue = Clock::now() + stream->period;
    }
    return status;
}

int SimCamera::getEnum(SessionId session, const char* name, std::uint32_t& value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    return features.getEnum(name, value);
}

int SimCamera::setFloat(SessionId session, const char* name, float value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    return features.setFloat(name, value, grabbing());
}

int SimCamera::getFloat(SessionId session, const char* name, floatValue& value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    return features.getFloat(name, value);
}

int SimCamera::setInt(SessionId session, const char* name, std::int64_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    return features.setInt(name, value, grabbing());
}

int SimCamera::getInt(SessionId session, const char* name, std::int64_t& value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    return features.getInt(name, value);
}

int SimCamera::executeCommand(SessionId session, const char* name) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    FeatureId which = FeatureId::Count;
    int status = features.command(name, which);
    // Accepted whatever the state; it yields a frame only while grabbing with
    // TriggerMode On and TriggerSource Software.
    if (status == CAM_OK && which == FeatureId::TriggerSoftware) trigger(kTriggerSourceSoftware);
    return status;
}

int SimCamera::optimalPacketSize(SessionId session) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session)) return CAM_E_CALL_ORDER;
    if (description.transportType != CAM_TRANSPORT_GIGE) return CAM_E_NOT_SUPPORTED;
    return optimalPacket;
}

void SimCamera::setOptimalPacketSize(int size) {
    std::lock_guard<std::mutex> lock(mutex);
    optimalPacket = size;
}

bool SimCamera::featureValue(const std::string& name, double& value) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.numericValue(name, value);
}

}  // namespace camsdk::sim
