// A simulated camera's access and features. What happens to frames is in
// SimStream.cpp.

#include "SimCamera.h"

namespace camsdk::sim {

namespace {

const char* modelOf(const CameraConfig& config) {
    return config.transportType == CAM_TRANSPORT_GIGE ? "SimCam GigE" : "SimCam USB3";
}

Identity identityOf(const CameraConfig& config) {
    return Identity{kVendor, modelOf(config), config.serial, config.width, config.height};
}

}  // namespace

SimCamera::SimCamera(std::uint32_t deviceKey, const CameraConfig& config)
    : key(deviceKey), description(config), features(config.transportType, config.formats, identityOf(config)) {}

SimCamera::~SimCamera() = default;

DeviceInfo SimCamera::info() const {
    DeviceInfo out;
    out.transportType = description.transportType;
    out.deviceKey = key;
    out.serial = description.serial;
    out.model = modelOf(description);
    out.vendor = kVendor;
    out.firmwareVersion = kFirmwareVersion;
    std::lock_guard<std::mutex> lock(mutex);
    features.readString("DeviceUserID", out.userName);
    return out;
}

// --- Access ----------------------------------------------------------------

bool SimCamera::claim() { return access.claim(); }

void SimCamera::release() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stream.reset();  // the lent buffers go with it
    }
    access.release();
}

std::size_t SimCamera::buffersLent() const {
    std::lock_guard<std::mutex> lock(mutex);
    return grabbing() ? stream->lent.size() : 0;
}

// --- Features --------------------------------------------------------------

int SimCamera::describe(const char* name, FeatureInfo& info) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.describe(name, info);
}

int SimCamera::readEnum(const char* name, EnumEntry& current) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.readEnum(name, current);
}

int SimCamera::writeEnum(const char* name, const EnumEntry& entry) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto modeBefore = features.held(FeatureId::TriggerMode);
    FeatureId written = FeatureId::Count;
    const int status = features.writeEnum(name, entry, written);
    if (status == CAM_OK && grabbing() && written == FeatureId::TriggerMode &&
        features.held(FeatureId::TriggerMode) != modeBefore) {
        // Free-running restarts its clock, so that leaving trigger mode does
        // not release a burst of frames that were "due" while it was on.
        stream->nextDue = Clock::now() + stream->period;
    }
    return status;
}

int SimCamera::readFloat(const char* name, double& value) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.readFloat(name, value);
}

int SimCamera::writeFloat(const char* name, double value) {
    std::lock_guard<std::mutex> lock(mutex);
    return features.writeFloat(name, value);
}

int SimCamera::readInt(const char* name, std::int64_t& value) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.readInt(name, value);
}

int SimCamera::writeInt(const char* name, std::int64_t value) {
    std::lock_guard<std::mutex> lock(mutex);
    return features.writeInt(name, value);
}

int SimCamera::execute(const char* name) {
    std::lock_guard<std::mutex> lock(mutex);
    FeatureId which = FeatureId::Count;
    const int status = features.command(name, which);
    // Accepted whatever the state; it yields a frame only while grabbing with
    // TriggerMode On and TriggerSource Software.
    if (status == CAM_OK && which == FeatureId::TriggerSoftware) trigger(CAM_TRIGGER_SOURCE_SOFTWARE, true);
    if (status == CAM_OK && which == FeatureId::TimestampLatch) {
        features.store(FeatureId::TimestampLatchValue, static_cast<std::int64_t>(deviceTicks(Clock::now())));
    }
    return status;
}

int SimCamera::readBool(const char* name, bool& value) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.readBool(name, value);
}

int SimCamera::writeBool(const char* name, bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    return features.writeBool(name, value);
}

int SimCamera::readString(const char* name, std::string& value) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.readString(name, value);
}

int SimCamera::writeString(const char* name, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex);
    return features.writeString(name, value);
}

int SimCamera::listNodes(std::vector<NodeInfo>& out) const {
    std::lock_guard<std::mutex> lock(mutex);
    features.listNodes(out);
    return CAM_OK;
}

int SimCamera::describeNode(const char* name, NodeInfo& info) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.describeNode(name, info);
}

int SimCamera::optimalPacketSize() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (description.transportType != CAM_TRANSPORT_GIGE) return CAM_E_NOT_SUPPORTED;
    return optimalPacket;
}

}  // namespace camsdk::sim
