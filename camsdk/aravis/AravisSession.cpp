#include "AravisSession.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "AravisFeatures.h"
#include "AravisStatus.h"

namespace camsdk::aravis {
namespace {

// Features that fix the payload's geometry: the stream's buffers are sized by
// them, so they stay as they are while grabbing.
constexpr const char* kLockedWhileGrabbing[] = {
    "PixelFormat", "Width", "Height", "BinningHorizontal", "BinningVertical", "GevSCPSPacketSize",
};

constexpr const char* kPacketSizeFeature = "GevSCPSPacketSize";

}  // namespace

AravisSession::AravisSession(std::shared_ptr<AravisDevice> device) : entry(std::move(device)) {}

AravisSession::~AravisSession() { release(); }

int AravisSession::open(unsigned accessMode) {
    if (camera) return CAM_E_CALL_ORDER;
    if (accessMode != CAM_ACCESS_EXCLUSIVE) return CAM_E_PARAMETER;  // the only mode we define
    if (!entry->claim()) return CAM_E_ACCESS_DENIED;

    ErrorSlot error;
    {
        std::lock_guard<std::mutex> lock(deviceListLock());
        camera.reset(arv_camera_new(entry->deviceId.c_str(), error.out()));
    }
    if (!camera) {
        entry->unclaim();
        if (!error) return CAM_E_NO_DEVICE;
        return loggedStatus(("open " + entry->deviceId).c_str(), error.get());
    }
    ArvDevice* openedDevice = device();
    if (ARV_IS_GV_DEVICE(openedDevice) && !arv_gv_device_is_controller(ARV_GV_DEVICE(openedDevice))) {
        // Aravis opens a GigE camera whose control channel another application
        // holds as a monitor only; we want it exclusively.
        std::fprintf(stderr, "tevracamsdk: aravis: %s is controlled by another application\n", entry->deviceId.c_str());
        camera.reset();
        entry->unclaim();
        return CAM_E_ACCESS_DENIED;
    }
    // Aravis leaves both off by default: refuse out-of-range values and writes
    // to read-only features instead of sending them to the camera.
    arv_camera_set_range_check_policy(camera.get(), ARV_RANGE_CHECK_POLICY_ENABLE);
    arv_camera_set_access_check_policy(camera.get(), ARV_ACCESS_CHECK_POLICY_ENABLE);
    opened.store(true);
    return CAM_OK;
}

int AravisSession::endStream() {
    std::unique_ptr<AravisStream> ending;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        ending = std::move(stream);
    }
    if (!ending) return CAM_OK;
    const int status = ending->stop();
    ending.reset();
    return status;
}

void AravisSession::release() {
    endStream();
    if (camera) {
        camera.reset();
        entry->unclaim();
    }
    opened.store(false);
}

int AravisSession::close() {
    if (!camera) return CAM_E_CALL_ORDER;
    release();
    return CAM_OK;
}

int AravisSession::startGrabbing() {
    if (!camera || stream) return CAM_E_CALL_ORDER;
    std::unique_ptr<AravisStream> fresh;
    const int status = AravisStream::start(camera.get(), fresh);
    if (status != CAM_OK) return status;
    std::lock_guard<std::mutex> lock(streamMutex);
    stream = std::move(fresh);
    return CAM_OK;
}

int AravisSession::stopGrabbing() {
    if (!stream) return CAM_E_CALL_ORDER;
    return endStream();
}

int AravisSession::getImageBuffer(frameOut& frame, unsigned timeoutMs) {
    if (!stream) return CAM_E_CALL_ORDER;
    return stream->fetch(frame, timeoutMs);
}

int AravisSession::freeImageBuffer(frameOut& frame) {
    if (!stream) return CAM_E_CALL_ORDER;
    return stream->giveBack(frame);
}

std::size_t AravisSession::buffersLent() const {
    std::lock_guard<std::mutex> lock(streamMutex);
    return stream ? stream->lentCount() : 0;
}

int AravisSession::writeGate(const char* name) const {
    if (!camera) return CAM_E_CALL_ORDER;
    if (stream) {
        for (const char* locked : kLockedWhileGrabbing) {
            if (std::strcmp(name, locked) == 0 && hasFeature(device(), name)) return CAM_E_NOT_WRITABLE;
        }
    }
    return CAM_OK;
}

int AravisSession::setEnumValue(const char* name, std::uint32_t value) {
    if (int status = writeGate(name)) return status;
    return setEnumFeature(device(), name, value);
}

int AravisSession::getEnumValue(const char* name, std::uint32_t& value) {
    if (!camera) return CAM_E_CALL_ORDER;
    return getEnumFeature(device(), name, value);
}

int AravisSession::setFloatValue(const char* name, float value) {
    if (int status = writeGate(name)) return status;
    return setFloatFeature(device(), name, value);
}

int AravisSession::getFloatValue(const char* name, floatValue& value) {
    if (!camera) return CAM_E_CALL_ORDER;
    return getFloatFeature(device(), name, value);
}

int AravisSession::setIntValue(const char* name, std::int64_t value) {
    if (int status = writeGate(name)) return status;
    return setIntFeature(device(), name, value);
}

int AravisSession::getIntValue(const char* name, std::int64_t& value) {
    if (!camera) return CAM_E_CALL_ORDER;
    return getIntFeature(device(), name, value);
}

int AravisSession::executeCommand(const char* name) {
    if (!camera) return CAM_E_CALL_ORDER;
    return executeCommandFeature(device(), name);
}

int AravisSession::optimalPacketSize() {
    if (!camera) return CAM_E_CALL_ORDER;
    if (entry->transportType != CAM_TRANSPORT_GIGE) return CAM_E_NOT_SUPPORTED;
    ArvDevice* dev = device();
    if (ARV_IS_GV_DEVICE(dev) && !stream) {
        // Aravis fires test packets of falling sizes and keeps the largest that
        // arrives; it also applies that size to the camera.
        ErrorSlot error;
        const guint size = arv_gv_device_auto_packet_size(ARV_GV_DEVICE(dev), error.out());
        if (error) return loggedStatus("negotiate the packet size", error.get());
        if (size == 0 || size > INT_MAX) return CAM_E_TRANSPORT;
        return static_cast<int>(size);
    }
    // No negotiation while streaming, nor for the in-process fake camera (it has
    // no network): its current packet size is the one that works.
    std::int64_t current = 0;
    if (int status = getIntFeature(dev, kPacketSizeFeature, current)) {
        return status == CAM_E_UNKNOWN_FEATURE ? CAM_E_NOT_SUPPORTED : status;
    }
    if (current <= 0 || current > INT_MAX) {
        std::fprintf(stderr, "tevracamsdk: aravis: %s reports a packet size of %lld\n", entry->deviceId.c_str(),
                     static_cast<long long>(current));
        return CAM_E_UNKNOWN;
    }
    return static_cast<int>(current);
}

}  // namespace camsdk::aravis
