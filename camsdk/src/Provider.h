#pragma once

// The private interface between the camera library's front (CameraLibrary.cpp:
// handles, fault injection, call counters) and the providers that reach cameras.
// A provider lists its cameras and creates one Session per handle. The front
// checks handles and pointers before a Session is called, so a Session gets
// valid references and non-null names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

namespace camsdk {

// Stable provider ids, stored in deviceRecord::provider.
enum ProviderId : std::uint32_t {
    PROVIDER_NONE = 0,
    PROVIDER_SIM = 1,
    PROVIDER_ARAVIS = 2,
};

// One camera as a provider lists it. The front copies it into a deviceRecord,
// cutting strings to the record's arrays.
struct DeviceInfo {
    std::uint32_t transportType = 0;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    std::uint32_t deviceKey = 0;      // the provider's own id of the camera
    std::string serial;
    std::string model;
    std::string vendor;
};

// What one handle does. Destruction releases everything the handle holds: the
// stream, every lent buffer, and the open device.
class Session {
public:
    virtual ~Session() = default;

    virtual int open(unsigned accessMode) = 0;
    virtual int close() = 0;
    virtual int startGrabbing() = 0;
    virtual int stopGrabbing() = 0;
    virtual int getImageBuffer(frameOut& frame, unsigned timeoutMs) = 0;
    virtual int freeImageBuffer(frameOut& frame) = 0;

    virtual int setEnumValue(const char* name, std::uint32_t value) = 0;
    virtual int getEnumValue(const char* name, std::uint32_t& value) = 0;
    virtual int setFloatValue(const char* name, float value) = 0;
    virtual int getFloatValue(const char* name, floatValue& value) = 0;
    virtual int setIntValue(const char* name, std::int64_t value) = 0;
    virtual int getIntValue(const char* name, std::int64_t& value) = 0;
    virtual int executeCommand(const char* name) = 0;

    // A packet size above 0, or a CAM_E_ code.
    virtual int optimalPacketSize() = 0;

    // Read by the test-control counters.
    virtual bool isOpen() const = 0;
    virtual std::size_t buffersLent() const = 0;
};

class Provider {
public:
    virtual ~Provider() = default;

    virtual ProviderId id() const = 0;
    virtual const char* name() const = 0;

    // The cameras of the transports in `transportMask`, in the provider's order.
    virtual int enumerate(std::uint32_t transportMask, std::vector<DeviceInfo>& out) = 0;

    // A session for the camera that `record` names (record.provider is this
    // provider's id). CAM_E_NO_DEVICE when the record names no camera of it.
    virtual int createSession(const deviceRecord& record, std::unique_ptr<Session>& out) = 0;
};

// Copies `info` into `record` for provider `provider`, cutting the strings to
// the record's arrays (NUL-terminated when shorter than the array).
void fillDeviceRecord(const DeviceInfo& info, ProviderId provider, deviceRecord& record);

// Reads a NUL-terminated string from a fixed array, never past its end.
std::string boundedString(const std::uint8_t* bytes, std::size_t size);

// Factories of the providers that were built; each returns null when the
// provider cannot start (its library missing at run time, for instance).
std::unique_ptr<Provider> makeSimProvider();

// Puts the simulated cameras back as a fresh process has them (camtest::reset).
void resetSimCameras();
#if defined(TEVRACAMSDK_WITH_ARAVIS)
std::unique_ptr<Provider> makeAravisProvider();
#endif

}  // namespace camsdk
