#include "AravisCamera.h"

#include <climits>
#include <cstdio>
#include <string>

#include "AravisFeatures.h"
#include "AravisReaper.h"
#include "AravisStatus.h"
#include "GvcpProbe.h"
#include "Log.h"

namespace camsdk::aravis {
namespace {

// The register read before open: three tries of 200 ms, so that a camera that
// does not answer is given up on within about 0.6 s.
constexpr unsigned kOpenProbeTimeoutMs = 200;
constexpr unsigned kOpenProbeAttempts = 3;

constexpr const char* kPacketSizeFeature = "GevSCPSPacketSize";

std::string dottedAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

// Who holds the camera, for the log line: the privilege granted and, where
// the camera keeps them, its controller's address and port.
std::string holderOf(GvcpProbe& probe, std::uint32_t privilege) {
    std::string text = "privilege " + describePrivilege(privilege);
    std::uint32_t capability = 0;
    if (probe.readRegister(gigevision::reg::kGvcpCapability, capability, kOpenProbeTimeoutMs) != ProbeAnswer::Value ||
        (capability & gigevision::kCapabilityApplicationSocket) == 0) {
        return text;
    }
    std::uint32_t address = 0;
    std::uint32_t port = 0;
    if (probe.readRegister(gigevision::reg::kPrimaryApplicationAddress, address, kOpenProbeTimeoutMs) ==
            ProbeAnswer::Value &&
        address != 0) {
        text += ", controller " + dottedAddress(address);
        if (probe.readRegister(gigevision::reg::kPrimaryApplicationPort, port, kOpenProbeTimeoutMs) ==
                ProbeAnswer::Value &&
            (port & 0xFFFF) != 0) {
            text += ":" + std::to_string(port & 0xFFFF);
        }
    }
    return text;
}

bool controlled(std::uint32_t privilege) {
    return (privilege & (gigevision::kPrivilegeControl | gigevision::kPrivilegeExclusive)) != 0;
}

// CAM_E_ACCESS_DENIED, logged with the holder, when the GigE Vision camera
// at `address` has a controller; CAM_OK otherwise, also when it does not
// answer the read (Aravis then tries, and says why it cannot open it).
int checkUncontrolled(const AravisDevice& entry, const std::string& address) {
    GvcpProbe probe(address);
    if (!probe.usable()) return CAM_OK;
    std::uint32_t privilege = 0;
    std::uint16_t refusal = 0;
    switch (probe.readRegister(gigevision::reg::kControlPrivilege, privilege, refusal, kOpenProbeTimeoutMs,
                               kOpenProbeAttempts)) {
        case ProbeAnswer::Silent:
            logWarning("aravis: %s at %s does not answer a register read; opening it all the same",
                       entry.deviceId.c_str(), address.c_str());
            return CAM_OK;
        case ProbeAnswer::Refused:
            // A camera held exclusively answers no one but its controller.
            logWarning("aravis: %s is held by another application (it refuses reads: status 0x%04x); not opened",
                       entry.deviceId.c_str(), refusal);
            return CAM_E_ACCESS_DENIED;
        case ProbeAnswer::Value: break;
    }
    if (controlled(privilege)) {
        logWarning("aravis: %s is held by another application (%s); not opened", entry.deviceId.c_str(),
                   holderOf(probe, privilege).c_str());
        return CAM_E_ACCESS_DENIED;
    }
    return CAM_OK;
}

// Why Aravis could not take control of the camera, for the log line.
std::string refusalReason(const std::string& address) {
    if (address.empty()) return "another application holds it";
    GvcpProbe probe(address);
    std::uint32_t privilege = 0;
    if (probe.readRegister(gigevision::reg::kControlPrivilege, privilege, kOpenProbeTimeoutMs) != ProbeAnswer::Value) {
        return "its control register cannot be read";
    }
    return "another application holds it (" + holderOf(probe, privilege) + ")";
}

}  // namespace

int AravisCamera::open(const std::shared_ptr<AravisDevice>& entry, std::unique_ptr<Device>& out) {
    if (!entry->claim()) return CAM_E_ACCESS_DENIED;
    const std::string address = entry->gigEVision ? entry->address() : std::string();
    if (!address.empty()) {
        if (int status = checkUncontrolled(*entry, address)) {
            entry->unclaim();
            return status;
        }
    }
    ErrorSlot error;
    GObjectRef<ArvCamera> camera;
    {
        std::lock_guard<std::mutex> lock(deviceListLock());
        camera.reset(arv_camera_new(entry->deviceId.c_str(), error.out()));
    }
    if (!camera) {
        entry->unclaim();
        if (!error) return CAM_E_NO_DEVICE;
        return loggedStatus(("open " + entry->deviceId).c_str(), error.get());
    }
    ArvDevice* opened = arv_camera_get_device(camera.get());
    if (ARV_IS_GV_DEVICE(opened) && !arv_gv_device_is_controller(ARV_GV_DEVICE(opened))) {
        // Another application took the camera after our read: Aravis opened it
        // as a monitor only, and we want it exclusively.
        logWarning("aravis: %s is not ours to control: %s; not opened", entry->deviceId.c_str(),
                   refusalReason(address).c_str());
        // Its finalization asks to leave a control it never had, which a
        // camera may leave unanswered.
        releaseInBackground({G_OBJECT(camera.release())});
        entry->unclaim();
        return CAM_E_ACCESS_DENIED;
    }
    // Aravis leaves its access check off by default: refuse writes to
    // read-only features instead of sending them to the camera. Its range
    // check stays off: the camera library checks a feature's own range before
    // writing, while Aravis's would also hold the value to the ranges of the
    // nodes it passes through, and a converter's range computed through its
    // formula can exclude every value but one (a PixelFormat whose converter
    // maps PFNC codes to the camera's own coding reads as Mono8..Mono8).
    arv_camera_set_range_check_policy(camera.get(), ARV_RANGE_CHECK_POLICY_DISABLE);
    arv_camera_set_access_check_policy(camera.get(), ARV_ACCESS_CHECK_POLICY_ENABLE);
    out.reset(new AravisCamera(entry, std::move(camera)));
    return CAM_OK;
}

AravisCamera::AravisCamera(std::shared_ptr<AravisDevice> listed, GObjectRef<ArvCamera> opened)
    : entry(std::move(listed)), camera(std::move(opened)) {
    liveness = std::make_unique<Liveness>(device(), entry->deviceId);
}

AravisCamera::~AravisCamera() {
    stopStream();
    const bool gone = liveness->lost();
    liveness.reset();
    if (gone) {
        releaseInBackground({G_OBJECT(camera.release())});
    } else {
        camera.reset();
    }
    entry->unclaim();
}

int AravisCamera::checked(int status) {
    if (status == CAM_E_DEVICE_LOST) liveness->markLost("a control transaction went unanswered");
    return status;
}

int AravisCamera::describe(const char* name, FeatureInfo& info) {
    return checked(describeFeature(device(), name, info));
}

int AravisCamera::readEnum(const char* name, EnumEntry& current) {
    return checked(readEnumFeature(device(), name, current));
}

int AravisCamera::writeEnum(const char* name, const EnumEntry& entryToWrite) {
    return checked(writeEnumFeature(device(), name, entryToWrite));
}

int AravisCamera::readFloat(const char* name, double& value) {
    return checked(readFloatFeature(device(), name, value));
}

int AravisCamera::writeFloat(const char* name, double value) {
    return checked(writeFloatFeature(device(), name, value));
}

int AravisCamera::readInt(const char* name, std::int64_t& value) {
    return checked(readIntFeature(device(), name, value));
}

int AravisCamera::writeInt(const char* name, std::int64_t value) {
    return checked(writeIntFeature(device(), name, value));
}

int AravisCamera::execute(const char* name) { return checked(executeFeature(device(), name)); }

int AravisCamera::optimalPacketSize(bool grabbing) {
    if (entry->transportType != CAM_TRANSPORT_GIGE) return CAM_E_NOT_SUPPORTED;
    ArvDevice* dev = device();
    if (ARV_IS_GV_DEVICE(dev) && !grabbing) {
        // Aravis fires test packets of falling sizes and keeps the largest that
        // arrives; it also applies that size to the camera.
        ErrorSlot error;
        const guint size = arv_gv_device_auto_packet_size(ARV_GV_DEVICE(dev), error.out());
        if (error) return checked(loggedStatus("negotiate the packet size", error.get()));
        if (size == 0 || size > INT_MAX) return CAM_E_TRANSPORT;
        return static_cast<int>(size);
    }
    // No negotiation while streaming, nor for the in-process fake camera (it has
    // no network): its current packet size is the one that works.
    std::int64_t current = 0;
    if (int status = readInt(kPacketSizeFeature, current)) {
        return status == CAM_E_UNKNOWN_FEATURE ? CAM_E_NOT_SUPPORTED : status;
    }
    if (current <= 0 || current > INT_MAX) {
        logWarning("aravis: %s reports a packet size of %lld", entry->deviceId.c_str(),
                   static_cast<long long>(current));
        return CAM_E_UNKNOWN;
    }
    return static_cast<int>(current);
}

int AravisCamera::startStream() {
    std::unique_ptr<AravisStream> fresh;
    const int status = checked(AravisStream::start(camera.get(), *liveness, fresh));
    if (status != CAM_OK) return status;
    std::lock_guard<std::mutex> lock(streamMutex);
    stream = std::move(fresh);
    return CAM_OK;
}

int AravisCamera::stopStream() {
    std::unique_ptr<AravisStream> ending;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        ending = std::move(stream);
    }
    if (!ending) return CAM_OK;
    const int status = checked(ending->stop());
    ending.reset();
    // Nothing is left to stop on a lost camera: its stop succeeds.
    return lost() ? CAM_OK : status;
}

int AravisCamera::fetchFrame(frameOut& frame, unsigned timeoutMs) { return stream->fetch(frame, timeoutMs); }

int AravisCamera::returnFrame(const frameOut& frame) { return stream->giveBack(frame); }

int AravisCamera::frameInfo(const frameOut& frame, frameInfoOut& info) { return stream->frameInfo(frame, info); }

std::size_t AravisCamera::framesLent() const {
    std::lock_guard<std::mutex> lock(streamMutex);
    return stream ? stream->lentCount() : 0;
}

}  // namespace camsdk::aravis
