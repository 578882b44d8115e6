// What a test does to a simulated camera from outside: unplug it, fire its
// input lines, feed it raw frames, set its packet size, read its features.
// Built into the test-control library only; the shipped sim provider has none
// of it.

#include <algorithm>
#include <cstring>
#include <new>

#include "sim/SimCamera.h"

namespace camsdk::sim {
namespace {

// Bytes of an injected frame whose length the test left to us: 3 per pixel for
// RGB8, 1 for Mono8 and any other type.
std::uint64_t injectedBytesPerPixel(std::uint32_t pixelType) { return pixelType == CAM_PIXEL_RGB8 ? 3 : 1; }

}  // namespace

void SimCamera::setLost(bool lost) {
    std::lock_guard<std::mutex> lock(mutex);
    unplugged.store(lost);
    frameArrived.notify_all();  // a fetch waiting on the camera learns of it at once
}

void SimCamera::setOptimalPacketSize(int size) {
    std::lock_guard<std::mutex> lock(mutex);
    optimalPacket = size;
}

bool SimCamera::featureValue(const std::string& name, double& value) const {
    std::lock_guard<std::mutex> lock(mutex);
    return features.numericValue(name, value);
}

int SimCamera::fireLineTrigger(unsigned line) {
    if (line > 3 && line != 13) return CAM_E_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex);
    trigger(line);
    return CAM_OK;
}

int SimCamera::injectFrame(const camtest::RawFrame& raw) {
    if (raw.bufferBytes < -1 || raw.bufferOffset > 7) return CAM_E_PARAMETER;
    InjectedFrame frame;
    frame.header = raw;
    frame.length = raw.bufferBytes == -1 ? std::uint64_t{raw.width} * raw.height * injectedBytesPerPixel(raw.pixelType)
                                         : static_cast<std::uint64_t>(raw.bufferBytes);
    // A null buffer costs nothing, so it may claim any length; a real one is capped.
    if (!raw.nullBuffer) {
        if (frame.length > kMaxInjectedBytes) return CAM_E_PARAMETER;
        const auto length = static_cast<std::size_t>(frame.length);
        frame.bytes.reset(new (std::nothrow) std::uint8_t[raw.bufferOffset + length]);
        if (!frame.bytes) return CAM_E_RESOURCE;
        std::uint8_t* buffer = frame.bytes.get() + raw.bufferOffset;
        std::memset(buffer, 0x5A, length);
        if (!raw.content.empty()) std::memcpy(buffer, raw.content.data(), std::min(length, raw.content.size()));
    }
    std::lock_guard<std::mutex> lock(mutex);
    injected.push_back(std::move(frame));
    frameArrived.notify_all();
    return CAM_OK;
}

void SimCamera::setSelectors(const Selectors& selectors) {
    std::lock_guard<std::mutex> lock(mutex);
    features.setSelectors(selectors);
    if (stream) stream->pendingTriggers.assign(features.triggerCount(), 0);
}

int SimCamera::writeEntry(const std::string& feature, const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex);
    FeatureInfo info;
    if (int status = features.describe(feature.c_str(), info)) return status;
    if (info.kind != FeatureKind::Enumeration) return CAM_E_FEATURE_TYPE;
    for (const auto& offered : info.entries) {
        if (offered.name != entry) continue;
        FeatureId written = FeatureId::Count;
        return features.writeEnum(feature.c_str(), offered, written);
    }
    return CAM_E_VALUE_NOT_ALLOWED;
}

int SimCamera::readEntry(const std::string& feature, std::string& entry) const {
    std::lock_guard<std::mutex> lock(mutex);
    EnumEntry held;
    if (int status = features.readEnum(feature.c_str(), held)) return status;
    entry = held.name;
    return CAM_OK;
}

}  // namespace camsdk::sim
