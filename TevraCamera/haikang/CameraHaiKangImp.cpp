// The camera object's life cycle: discovery, open, close, start and stop of
// acquisition, destruction. The state machine is described in the header.

#include "haikang/CameraHaiKangImp.h"
#include "haikang/FeatureNames.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "haikang/LibraryStatus.h"
#include "log/LogLine.h"

namespace tevra {
namespace {

constexpr unsigned kDiscoveredTransports = CAM_TRANSPORT_GIGE | CAM_TRANSPORT_USB3;
constexpr std::size_t kEnumerateSerialCapacity = 256;
constexpr std::size_t kOpenSerialCapacity = 128;

// The number of records a list really holds: a library that reports more than
// its 256 slots is read as 256.
std::uint32_t listedCount(const deviceList& list) {
    return list.deviceCount < CAM_MAX_DEVICES ? list.deviceCount : CAM_MAX_DEVICES;
}

// Formats the record's serial into `buffer` (cut to `capacity`). A null record or
// one of another transport type leaves the buffer empty. The serial arrays are
// read up to their own length, NUL or not.
void formatSerial(const deviceRecord* record, char* buffer, std::size_t capacity) {
    if (record == nullptr) return;
    if (record->transportType == CAM_TRANSPORT_GIGE) {
        std::snprintf(buffer, capacity, "%.*s", static_cast<int>(sizeof record->gige.serialNumber),
                      reinterpret_cast<const char*>(record->gige.serialNumber));
    } else if (record->transportType == CAM_TRANSPORT_USB3) {
        std::snprintf(buffer, capacity, "%.*s", static_cast<int>(sizeof record->usb3.serialNumber),
                      reinterpret_cast<const char*>(record->usb3.serialNumber));
    }
}

}  // namespace

CameraHaiKangImp::~CameraHaiKangImp() {
    // Calls this class's own close (never an override). A handle that close
    // could not release (grabbing refused to stop) goes with `device`.
    CameraHaiKangImp::close();
}

Status CameraHaiKangImp::enumerateDevices(std::vector<std::string>& serials) {
    deviceList list{};
    int status = HaiKangDevice::enumerate(kDiscoveredTransports, &list);
    if (status != CAM_OK || list.deviceCount == 0) {
        logLine(LogLevel::Debug, "Find no device!\r\n");
        return NO_DEVICE;
    }
    const std::uint32_t count = listedCount(list);
    logLine(LogLevel::Debug, "Find %d devices!\r\n", static_cast<int>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        char serial[kEnumerateSerialCapacity] = {};
        formatSerial(list.devices[i], serial, sizeof serial);
        serials.emplace_back(serial);
        logLine(LogLevel::Debug, "<device %d> : %s\n", static_cast<int>(i), serial);
    }
    return OK;
}

Status CameraHaiKangImp::open(const char* serial) {
    lastOpenRefusal = CAM_OK;
    if (serial == nullptr) return NOT_FOUND;

    auto list = std::make_shared<deviceList>();
    std::memset(list.get(), 0, sizeof *list);
    // Discovery ends where the camera of that serial answers; without one the
    // list is the whole listing, which tells NO_DEVICE from NOT_FOUND.
    int status = HaiKangDevice::enumerateUntil(kDiscoveredTransports, serial, list.get());
    if (status != CAM_OK || list->deviceCount == 0) return NO_DEVICE;

    const deviceRecord* record = nullptr;
    const std::uint32_t count = listedCount(*list);
    for (std::uint32_t i = 0; i < count && record == nullptr; ++i) {
        if (list->devices[i] == nullptr) continue;  // never matches
        char listedSerial[kOpenSerialCapacity] = {};
        formatSerial(list->devices[i], listedSerial, sizeof listedSerial);
        if (std::strcmp(listedSerial, serial) == 0) record = list->devices[i];
    }
    if (record == nullptr) return NOT_FOUND;

    status = device.open(record);
    if (status != CAM_OK) {
        logLine(LogLevel::Error, "Cam open failed\r\n");
        lastOpenRefusal = status;
        return OPEN_FAILED;
    }
    return finishOpen(record->transportType, serial);
}

Status CameraHaiKangImp::finishOpen(std::uint32_t transportType, const std::string& serial) {
    int status = CAM_OK;
    if (transportType == CAM_TRANSPORT_GIGE) {
        unsigned packetSize = 0;
        status = device.getOptimalPacketSize(&packetSize);
        if (packetSize > 0) {
            status = device.setIntValue(kPacketSizeFeature, packetSize);
        }
        if (packetSize == 0 || status != CAM_OK) {
            logLine(LogLevel::Error, "Set Packet Size fail! nRet[%#x]\r", low32(status));
            // Release the camera again so that a later open can succeed.
            device.close();
            lastOpenRefusal = status != CAM_OK ? status : CAM_E_UNKNOWN;
            return status != CAM_OK ? libraryStatus(status) : OPEN_FAILED;
        }
    } else if (transportType != CAM_TRANSPORT_USB3) {
        logLine(LogLevel::Error, "Unknown device enumerated");
        device.close();
        lastOpenRefusal = CAM_E_NOT_SUPPORTED;
        return OPEN_FAILED;
    }

    serialNumber = serial;
    isOpened.store(true);
    return OK;
}

std::string CameraHaiKangImp::getSerialNumber() { return serialNumber; }

Status CameraHaiKangImp::close() {
    Status status = stopGrabbing();
    if (status != OK) return status;
    if (isOpened.load()) {
        status = libraryStatus(device.close());
        // The handle is gone even when MV_CC_DestroyHandle reports a failure.
        isOpened.exchange(false);
    }
    return status;
}

Status CameraHaiKangImp::reserved1() { return OK; }
Status CameraHaiKangImp::reserved2() { return OK; }

Status CameraHaiKangImp::startGrabbing() {
    int status = device.startGrabbing();
    if (status == CAM_OK) isGrabbing.exchange(true);
    return libraryStatus(status);
}

Status CameraHaiKangImp::stopGrabbing() {
    if (!isGrabbing.load()) return OK;
    int status = device.stopGrabbing();
    if (status == CAM_OK) isGrabbing.exchange(false);
    return libraryStatus(status);
}

}  // namespace tevra
