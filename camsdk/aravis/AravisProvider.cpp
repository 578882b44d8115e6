// The aravis provider: every GigE Vision and USB3 Vision camera that Aravis
// discovers, or, with TEVRA_ARAVIS_FAKE=1, Aravis's in-process fake camera alone
// (its Fake interface; the GigE Vision and USB3 Vision interfaces are disabled,
// so nothing goes on the network).
//
// Supports:
// - discovery by transport mask in Aravis's order: GigEVision devices as
//   CAM_TRANSPORT_GIGE, USB3Vision ones as CAM_TRANSPORT_USB3, the fake camera
//   as GigE (it has GevSCPSPacketSize, like a GigE camera); serial, model and
//   vendor as Aravis reads them. A serial longer than the record's array is cut
//   by the front and the cut is logged here, once per serial;
// - a search for one serial (enumerateUntil) that ends where the camera
//   answers: USB3 Vision cameras listed by Aravis's USB3 interface alone, while
//   the answers to our own GigE Vision discovery (GigEDiscovery.h) arrive,
//   then those answers until the camera's, which is opened at its address;
// - exclusive open, with a fast refusal of a GigE Vision camera that another
//   application holds (AravisCamera.h), range and access checks on;
// - lost cameras: Aravis's control-lost signal and a watch of our own on GigE
//   Vision cameras (AravisLiveness.h);
// - features by GenICam name, enumerations written by entry name
//   (AravisFeatures.h);
// - streams from a pool of Aravis buffers, lent in place (AravisStream.cpp);
// - the optimal packet size from Aravis's negotiation for GigE cameras, the
//   current one for the fake camera, CAM_E_NOT_SUPPORTED for USB3.
// Does not support: line triggers from the test-control API, injected frames
// (those belong to the simulated cameras), access modes other than exclusive.

#include <arv.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "AravisCamera.h"
#include "AravisDevices.h"
#include "GigEDiscovery.h"
#include "GvcpProbe.h"
#include "Log.h"
#include "Provider.h"
#include "ProviderRegistry.h"

namespace camsdk {
namespace aravis {
namespace {

constexpr const char* kGigEInterface = "GigEVision";
constexpr const char* kUsb3Interface = "USB3Vision";
constexpr const char* kFakeInterface = "Fake";

std::string text(const char* value) { return value != nullptr ? value : ""; }

// The transport of an Aravis protocol name; 0 for one we do not list.
std::uint32_t transportOf(const std::string& protocol) {
    if (protocol == "GigEVision" || protocol == "Fake") return CAM_TRANSPORT_GIGE;
    if (protocol == "USB3Vision") return CAM_TRANSPORT_USB3;
    return 0;
}

void reportLongSerial(const DeviceInfo& info, const std::string& deviceId) {
    const std::size_t limit = info.transportType == CAM_TRANSPORT_USB3 ? CAM_USB3_SERIAL_SIZE : CAM_GIGE_SERIAL_SIZE;
    if (info.serial.size() <= limit) return;
    // Never destroyed, like the rest of the camera library's state.
    static std::mutex& mutex = *new std::mutex;
    static std::set<std::string>& reported = *new std::set<std::string>;
    std::lock_guard<std::mutex> lock(mutex);
    if (!reported.insert(info.serial).second) return;
    // The serial is the camera's own bytes: quoted and escaped.
    logWarning("aravis: serial %s of %s has %zu bytes, more than the record's %zu; listed cut to %s",
               quotedForLog(info.serial, 128).c_str(), quotedForLog(deviceId, 128).c_str(), info.serial.size(), limit,
               quotedForLog(info.serial.substr(0, limit), 128).c_str());
}

bool fakeOnly() {
    const char* value = std::getenv("TEVRA_ARAVIS_FAKE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

constexpr unsigned kDetailReadTimeoutMs = 200;

// A NUL-padded string register of `size` bytes (a multiple of 4) at
// `address`, read register by register; left as it was when a read fails.
void readBootstrapText(GvcpProbe& probe, std::uint32_t address, std::size_t size, std::string& out) {
    std::string bytes;
    for (std::size_t offset = 0; offset < size; offset += 4) {
        std::uint32_t word = 0;
        if (probe.readRegister(address + static_cast<std::uint32_t>(offset), word, kDetailReadTimeoutMs) !=
            ProbeAnswer::Value) {
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((word >> shift) & 0xFF);
    }
    out = bytes.substr(0, bytes.find('\0'));
}

// The serial as the camera's record holds it: cut to the record's array.
std::string recordSerial(const DeviceInfo& info) {
    const std::size_t limit = info.transportType == CAM_TRANSPORT_USB3 ? CAM_USB3_SERIAL_SIZE : CAM_GIGE_SERIAL_SIZE;
    return info.serial.substr(0, limit);
}

// A camera that answered our own discovery, reached from the interface it
// answered on.
DeviceInfo discoveredInfo(const DiscoveredCamera& camera) {
    auto entry = deviceForAddress(camera.address);
    entry->setReachedFrom(camera.interfaceAddress);
    DeviceInfo info;
    info.transportType = CAM_TRANSPORT_GIGE;
    info.deviceKey = entry->key;
    info.serial = camera.serial;
    info.model = camera.model;
    info.vendor = camera.vendor;
    info.userName = camera.userName;
    info.address = camera.address;
    info.macAddress = camera.macAddress;
    info.firmwareVersion = camera.firmwareVersion;
    reportLongSerial(info, camera.address);
    return info;
}

// Aravis's USB3 Vision cameras, listed by its USB3 interface alone (Aravis's
// whole listing would run its GigE Vision discovery too), in its order, up
// to the one of `serial`; true when that one was listed.
bool listUsb3Until(const std::string& serial, std::vector<DeviceInfo>& out) {
#if ARAVIS_HAS_USB
    ArvInterface* usb = arv_uv_interface_get_instance();
    arv_interface_update_device_list(usb);
    const unsigned count = arv_interface_get_n_devices(usb);
    for (unsigned i = 0; i < count; ++i) {
        const std::string deviceId = text(arv_interface_get_device_id(usb, i));
        if (deviceId.empty()) continue;
        auto entry = deviceForId(deviceId, CAM_TRANSPORT_USB3, false);
        DeviceInfo info;
        info.transportType = CAM_TRANSPORT_USB3;
        info.deviceKey = entry->key;
        info.serial = text(arv_interface_get_device_serial_nbr(usb, i));
        info.model = text(arv_interface_get_device_model(usb, i));
        info.vendor = text(arv_interface_get_device_vendor(usb, i));
        reportLongSerial(info, deviceId);
        out.push_back(std::move(info));
        if (recordSerial(out.back()) == serial) return true;
    }
#else
    (void)serial;
    (void)out;
#endif
    return false;
}

// A listed camera names its table entry, which outlives any re-listing.
class AravisListedCamera final : public ListedCamera {
public:
    AravisListedCamera(std::shared_ptr<AravisDevice> device, bool byAddress)
        : entry(std::move(device)), direct(byAddress) {}

    int open(std::unique_ptr<Device>& out) override { return AravisCamera::open(entry, out, direct); }

private:
    const std::shared_ptr<AravisDevice> entry;
    const bool direct;  // reached at its address, without discovery
};

// Aravis's physical id of a GigE Vision camera is its MAC address; written
// in lower case, as aa:bb:cc:dd:ee:ff.
std::string macAddress(const std::string& physicalId) {
    std::string mac;
    for (char c : physicalId) mac += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mac;
}

class AravisProvider final : public Provider {
public:
    int enumerate(std::uint32_t transportMask, std::vector<DeviceInfo>& out) override {
        if ((transportMask & (CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3)) == 0) return CAM_OK;
        std::lock_guard<std::mutex> lock(deviceListLock());
        arv_update_device_list();
        const unsigned count = arv_get_n_devices();
        for (unsigned i = 0; i < count; ++i) {
            const std::string deviceId = text(arv_get_device_id(i));
            const std::string protocol = text(arv_get_device_protocol(i));
            const std::uint32_t transport = transportOf(protocol);
            if (deviceId.empty() || (transport & transportMask) == 0) continue;
            const bool gigEVision = protocol == kGigEInterface;
            auto entry = deviceForId(deviceId, transport, gigEVision);
            DeviceInfo info;
            if (gigEVision) {
                info.address = text(arv_get_device_address(i));
                info.macAddress = macAddress(text(arv_get_device_physical_id(i)));
                entry->setAddress(info.address);
            }
            info.transportType = transport;
            info.deviceKey = entry->key;
            info.serial = text(arv_get_device_serial_nbr(i));
            info.model = text(arv_get_device_model(i));
            info.vendor = text(arv_get_device_vendor(i));
            reportLongSerial(info, deviceId);
            out.push_back(std::move(info));
        }
        return CAM_OK;
    }

    int enumerateUntil(std::uint32_t transportMask, const std::string& serial, std::vector<DeviceInfo>& out) override {
        if ((transportMask & (CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3)) == 0) return CAM_OK;
        if (fakeOnly()) return enumerate(transportMask, out);
        std::lock_guard<std::mutex> lock(deviceListLock());
        const bool gige = (transportMask & CAM_TRANSPORT_GIGE) != 0;
        GigEDiscovery discovery;
        if (gige) discovery.send();  // the answers arrive while USB3 lists, as Aravis lists USB3 first
        if ((transportMask & CAM_TRANSPORT_USB3) != 0 && listUsb3Until(serial, out)) return CAM_OK;
        if (gige) {
            discovery.collect([&](const DiscoveredCamera& camera) {
                out.push_back(discoveredInfo(camera));
                return recordSerial(out.back()) == serial;
            });
        }
        return CAM_OK;
    }

    int select(const deviceRecord& record, std::unique_ptr<ListedCamera>& out) override {
        // The deviceKey alone names the camera, as for the simulated ones.
        auto device = deviceByKey(record.deviceKey);
        if (!device) return CAM_E_NO_DEVICE;
        out = std::make_unique<AravisListedCamera>(std::move(device), false);
        return CAM_OK;
    }

    void completeDetails(DeviceInfo& info) override {
        if (info.address.empty()) return;  // the fake camera and USB3 cameras
        GvcpProbe probe(info.address);
        if (!probe.usable()) return;
        // A camera that another application holds exclusively answers no one
        // else: the details stay empty.
        readBootstrapText(probe, gigevision::reg::kUserName, 16, info.userName);
        readBootstrapText(probe, gigevision::reg::kDeviceVersion, 32, info.firmwareVersion);
    }

    int selectAddress(const std::string& address, std::unique_ptr<ListedCamera>& out) override {
        if (fakeOnly()) return CAM_E_NO_DEVICE;  // the fake camera has no address
        out = std::make_unique<AravisListedCamera>(deviceForAddress(address), true);
        return CAM_OK;
    }
};

}  // namespace
}  // namespace aravis

std::unique_ptr<Provider> makeAravisProvider() {
    std::lock_guard<std::mutex> lock(aravis::deviceListLock());
    if (aravis::fakeOnly()) {
        arv_enable_interface(aravis::kFakeInterface);
        arv_disable_interface(aravis::kGigEInterface);
        arv_disable_interface(aravis::kUsb3Interface);
    } else {
        arv_disable_interface(aravis::kFakeInterface);
        arv_enable_interface(aravis::kGigEInterface);
        arv_enable_interface(aravis::kUsb3Interface);
    }
    return std::make_unique<aravis::AravisProvider>();
}

}  // namespace camsdk
