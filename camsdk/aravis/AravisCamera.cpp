#include "AravisCamera.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AravisFeatures.h"
#include "AravisReaper.h"
#include "AravisStatus.h"
#include "DescriptionCheck.h"
#include "DescriptionUrl.h"
#include "GvcpProbe.h"
#include "Log.h"
#include "NetworkPath.h"
#include "PacketSize.h"
#include "UsbManifest.h"

namespace camsdk::aravis {
namespace {

// The register read before open: three tries of 200 ms, so that a camera that
// does not answer is given up on within about 0.6 s.
constexpr unsigned kOpenProbeTimeoutMs = 200;
constexpr unsigned kOpenProbeAttempts = 3;
constexpr unsigned kAbandonPollMs = 100;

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

// CAM_E_BAD_DESCRIPTION when the camera announces a description larger than
// any camera's (DescriptionUrl.h); CAM_OK otherwise, also when its URL cannot
// be read (Aravis then reports what it finds).
int checkAnnouncedSize(const AravisDevice& entry, GvcpProbe& probe) {
    const std::optional<std::string> url = readFirstUrl(probe, kOpenProbeTimeoutMs);
    if (!url) return CAM_OK;
    const std::optional<std::uint64_t> size = localDescriptionSize(*url);
    if (!size || *size <= genicam::kMaxDescriptionBytes) return CAM_OK;
    logWarning(
        "aravis: %s has a broken description, not opened: its URL %s announces %llu bytes, more than the %zu "
        "taken",
        entry.deviceId.c_str(), quotedForLog(*url, 128).c_str(), static_cast<unsigned long long>(*size),
        genicam::kMaxDescriptionBytes);
    return CAM_E_BAD_DESCRIPTION;
}

// CAM_E_BAD_DESCRIPTION when the USB3 Vision camera's manifest announces a
// description of no bytes or larger than any camera's (UsbManifest.h);
// CAM_OK otherwise, also when the manifest cannot be read.
int checkManifestSize(const AravisDevice& entry) {
    const std::optional<std::uint64_t> size = usbDescriptionSize(entry.deviceId);
    if (!size || (*size != 0 && *size <= genicam::kMaxDescriptionBytes)) return CAM_OK;
    logWarning(
        "aravis: %s has a broken description, not opened: its manifest announces a file of %llu bytes (1 to %zu "
        "taken)",
        entry.deviceId.c_str(), static_cast<unsigned long long>(*size), genicam::kMaxDescriptionBytes);
    return CAM_E_BAD_DESCRIPTION;
}

// Whether a camera that is held lets go within its heartbeat time-out (at
// most kLongestAbandonWaitMs), as one whose controller died does. The camera
// is asked for its time-out meanwhile rather than for its privilege: some
// cameras count any read of the privilege register as the controller's
// heartbeat, and reads of another register let them notice the time-out.
bool releasedWhenAbandoned(GvcpProbe& probe, std::uint32_t& privilege) {
    std::uint32_t timeoutMs = 0;
    if (probe.readRegister(gigevision::reg::kHeartbeatTimeout, timeoutMs, kOpenProbeTimeoutMs) != ProbeAnswer::Value) {
        return false;
    }
    const auto waitMs = std::min<std::uint32_t>(timeoutMs, kLongestAbandonWaitMs) + kAbandonPollMs;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(waitMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kAbandonPollMs));
        std::uint32_t ignored = 0;
        if (probe.readRegister(gigevision::reg::kHeartbeatTimeout, ignored, kOpenProbeTimeoutMs) !=
            ProbeAnswer::Value) {
            return false;
        }
    }
    if (probe.readRegister(gigevision::reg::kControlPrivilege, privilege, kOpenProbeTimeoutMs) != ProbeAnswer::Value) {
        return false;
    }
    if (controlled(privilege)) return false;
    logDebug("aravis: the camera's controller let go after its heartbeat time-out of %u ms", timeoutMs);
    return true;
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
    if (controlled(privilege) && !releasedWhenAbandoned(probe, privilege)) {
        logWarning("aravis: %s is held by another application (%s); not opened", entry.deviceId.c_str(),
                   holderOf(probe, privilege).c_str());
        return CAM_E_ACCESS_DENIED;
    }
    return checkAnnouncedSize(entry, probe);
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

// The GigE Vision device at `address`, reached from the host's `from`
// address (empty: the one the routing picks), or null with `error`.
ArvDevice* openAtAddress(const std::string& address, const std::string& from, ErrorSlot& error) {
    const std::string local = from.empty() ? localAddressFor(address) : from;
    if (local.empty()) return nullptr;
    GObjectRef<GInetAddress> interfaceAddress(g_inet_address_new_from_string(local.c_str()));
    GObjectRef<GInetAddress> deviceAddress(g_inet_address_new_from_string(address.c_str()));
    if (!interfaceAddress || !deviceAddress) return nullptr;
    return arv_gv_device_new(interfaceAddress.get(), deviceAddress.get(), error.out());
}

std::string text(const char* value) { return value != nullptr ? value : ""; }

// A NUL-padded string register of `size` bytes at `address`.
int readBootstrapText(ArvDevice* device, std::uint64_t address, std::size_t size, std::string& out) {
    std::vector<char> bytes(size + 1, '\0');
    ErrorSlot error;
    if (!arv_device_read_memory(device, address, static_cast<guint32>(size), bytes.data(), error.out())) {
        return error ? loggedStatus("read the bootstrap registers of", error.get()) : CAM_E_TRANSPORT;
    }
    out = bytes.data();
    return CAM_OK;
}

int readBootstrap(ArvDevice* device, DeviceInfo& info) {
    struct Field {
        std::uint64_t address;
        std::size_t size;
        std::string* out;
    };
    const Field fields[] = {{0x0048, 32, &info.vendor},
                            {0x0068, 32, &info.model},
                            {0x0088, 32, &info.firmwareVersion},
                            {0x00D8, 16, &info.serial},
                            {0x00E8, 16, &info.userName}};
    for (const auto& field : fields) {
        if (int status = readBootstrapText(device, field.address, field.size, *field.out)) return status;
    }
    std::uint8_t mac[8] = {};
    ErrorSlot error;
    if (arv_device_read_memory(device, gigevision::reg::kMacHigh, sizeof mac, mac, error.out())) {
        char textMac[18];
        std::snprintf(textMac, sizeof textMac, "%02x:%02x:%02x:%02x:%02x:%02x", mac[2], mac[3], mac[4], mac[5], mac[6],
                      mac[7]);
        info.macAddress = textMac;
    }
    return CAM_OK;
}

// CAM_E_BAD_DESCRIPTION, logged with the feature at fault, when the
// description Aravis fetched cannot be evaluated safely (DescriptionCheck.h).
int checkDescriptionOf(ArvDevice* device, const std::string& deviceId) {
    size_t size = 0;
    const char* xml = arv_device_get_genicam_xml(device, &size);
    const genicam::DescriptionCheck check = genicam::checkDescription(xml, size);
    if (check.sound) return CAM_OK;
    logWarning("aravis: %s has a broken description, not opened: %s", deviceId.c_str(), check.message().c_str());
    return CAM_E_BAD_DESCRIPTION;
}

}  // namespace

int AravisCamera::open(const std::shared_ptr<AravisDevice>& entry, std::unique_ptr<Device>& out, bool direct) {
    if (!entry->access.claim()) return CAM_E_ACCESS_DENIED;
    const std::string address = entry->gigEVision ? entry->address() : std::string();
    if (!address.empty()) {
        if (int status = checkUncontrolled(*entry, address)) {
            entry->access.release();
            return status;
        }
    }
    if (entry->transportType == CAM_TRANSPORT_USB3) {
        if (int status = checkManifestSize(*entry)) {
            entry->access.release();
            return status;
        }
    }
    ErrorSlot error;
    GObjectRef<ArvDevice> device;
    {
        std::lock_guard<std::mutex> lock(deviceListLock());
        const std::string from = entry->gigEVision ? entry->reachedFrom() : std::string();
        if (direct || !from.empty()) {
            device.reset(openAtAddress(address, from, error));
        } else {
            device.reset(arv_open_device(entry->deviceId.c_str(), error.out()));
        }
    }
    if (!device) {
        entry->access.release();
        if (!error) return CAM_E_NO_DEVICE;
        return loggedStatus(("open " + entry->deviceId).c_str(), error.get());
    }
    // The camera object reads features as it is made: the description is
    // checked before.
    if (int status = checkDescriptionOf(device.get(), entry->deviceId)) {
        device.reset();
        entry->access.release();
        return status;
    }
    GObjectRef<ArvCamera> camera(arv_camera_new_with_device(device.get(), error.out()));
    device.reset();  // the camera holds its own reference
    if (!camera) {
        entry->access.release();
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
        entry->access.release();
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
    std::unique_ptr<AravisCamera> fresh(new AravisCamera(entry, std::move(camera)));
    if (ARV_IS_GV_DEVICE(opened)) fresh->keepAlive = std::make_unique<KeepAlive>(opened, heartbeatTimeoutMs());
    out = std::move(fresh);
    return CAM_OK;
}

AravisCamera::AravisCamera(std::shared_ptr<AravisDevice> listed, GObjectRef<ArvCamera> opened)
    : entry(std::move(listed)), camera(std::move(opened)) {
    liveness = std::make_unique<Liveness>(device(), entry->deviceId);
}

AravisCamera::~AravisCamera() {
    stopStream();
    const bool gone = liveness->lost();
    if (keepAlive) keepAlive->release(gone);
    keepAlive.reset();
    liveness.reset();
    if (gone) {
        releaseInBackground({G_OBJECT(camera.release())});
    } else {
        camera.reset();
    }
    entry->access.release();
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

int AravisCamera::listNodes(std::vector<NodeInfo>& out) { return checked(listFeatureNodes(device(), out)); }

int AravisCamera::describeNode(const char* name, NodeInfo& info) {
    return checked(describeFeatureNode(device(), name, info));
}

int AravisCamera::readBool(const char* name, bool& value) { return checked(readBoolFeature(device(), name, value)); }

int AravisCamera::writeBool(const char* name, bool value) { return checked(writeBoolFeature(device(), name, value)); }

int AravisCamera::readString(const char* name, std::string& value) {
    return checked(readStringFeature(device(), name, value));
}

int AravisCamera::writeString(const char* name, const std::string& value) {
    return checked(writeStringFeature(device(), name, value));
}

int AravisCamera::details(DeviceInfo& info) {
    DeviceInfo out;
    out.transportType = entry->transportType;
    out.deviceKey = entry->key;
    if (ARV_IS_GV_DEVICE(device())) {
        // The GigE Vision bootstrap registers, as a discovery answer copies them.
        if (int status = checked(readBootstrap(device(), out))) return status;
        out.address = entry->address();
    } else {
        out.serial = text(arv_camera_get_device_serial_number(camera.get(), nullptr));
        out.vendor = text(arv_camera_get_vendor_name(camera.get(), nullptr));
        out.model = text(arv_camera_get_model_name(camera.get(), nullptr));
    }
    info = std::move(out);
    return CAM_OK;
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
        // The largest size the path to the camera carries (PacketSize.h); it is
        // also applied to the camera.
        return checked(negotiatePacketSize(ARV_GV_DEVICE(dev), entry->deviceId, entry->address()));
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
