#pragma once

// The contract between the camera library's front (the MV_CC_ functions) and
// the providers that reach cameras.
//
// Adding a provider
// -----------------
// What its author writes, and nothing else:
//   1. camsdk/<name>/: the three classes below (Provider, ListedCamera, Device)
//      and, in namespace camsdk, its factory
//        std::unique_ptr<Provider> make<Name>Provider();
//      which returns null when the provider cannot start (a library missing
//      at run time, for instance).
//   2. One row in CAMSDK_PROVIDERS (ProviderRegistry.cpp): the name
//      TEVRA_PROVIDERS selects it by, the id its device records carry (the
//      next unused number) and the factory. The row's place is its listing
//      order.
//   3. One tevra_camsdk_provider() line in camsdk/CMakeLists.txt, and, when it
//      needs a library of its own, a TEVRA_WITH_<NAME> option beside
//      TEVRA_WITH_ARAVIS in the top CMakeLists.txt.
// A provider outside this library (the test-control library's) registers its
// row at run time instead (ProviderRegistry.h: addProvider).
//
// Who calls what, and when
// ------------------------
// The front owns every handle and its state, and checks the call order once,
// before a provider is asked (CallOrder.h has the table):
//
//   MV_CC_EnumDevices   -> Provider::enumerate       (any thread, any time)
//   MV_CC_EnumDevicesUntil -> Provider::enumerateUntil (the same)
//   MV_CC_CreateHandle  -> Provider::select          (a record the provider listed)
//   MV_CC_OpenDevice    -> ListedCamera::open        (handle Created)
//   feature calls       -> Device feature primitives (handle Open or Grabbing)
//   MV_CC_StartGrabbing -> Device::startStream       (handle Open)
//   MV_CC_GetImageBuffer / FreeImageBuffer
//                       -> Device::fetchFrame / returnFrame (handle Grabbing)
//   MV_CC_GetFrameInfo  -> Device::frameInfo          (handle Grabbing)
//   MV_CC_StopGrabbing  -> Device::stopStream        (handle Grabbing)
//   MV_CC_CloseDevice   -> stopStream if grabbing, then the Device is destroyed
//   MV_CC_DestroyHandle -> the same, then the ListedCamera is destroyed
//
// Calls on one handle come from one thread at a time; different handles may be
// used from different threads at once, so a provider guards what its devices
// share. Device::framesLent and Device::lost may be called from any thread.
// Names passed to a provider are never null; references are valid for the call.
//
// What the front does, so that a provider does not
// ------------------------------------------------
// - The state table: a wrong call order is CAM_E_CALL_ORDER before any provider
//   call; an access mode other than CAM_ACCESS_EXCLUSIVE is CAM_E_PARAMETER.
// - Feature meaning (FeatureAccess.h): the order of checks (unknown feature,
//   wrong kind, locked or not writable, value not allowed), enumeration values
//   mapped to entry names (Vocabulary.h), float and integer ranges, the
//   features locked while grabbing, legacy feature names, absent auto features,
//   the colour fallback of PixelFormat, and the trigger and gain selectors
//   (FeatureSelectors.h). A provider describes a feature as the camera offers
//   it now (never from a cache: availability, entries and ranges move with
//   other settings) and reads or writes it; it checks nothing that the
//   description already says.
// - Lost devices: once Device::lost() is true the front answers every call on
//   the handle with CAM_E_DEVICE_LOST at once, except stop and close, which
//   still stop the stream and destroy the Device, and succeed.
//
// Buffers
// -------
// fetchFrame lends a buffer that the provider owns; the frameOut it fills stays
// valid until returnFrame with the same record, or until the stream stops (stop,
// close, destruction), which frees every buffer, lent ones included.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

namespace camsdk {

// One camera as a provider lists it. The front copies it into a deviceRecord,
// cutting strings to the record's arrays.
struct DeviceInfo {
    std::uint32_t transportType = 0;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    std::uint32_t deviceKey = 0;      // the provider's own id of the camera
    std::string serial;
    std::string model;
    std::string vendor;
    // What discovery also tells, where the transport tells it (empty otherwise).
    std::string userName;
    std::string address;     // GigE: dotted IPv4
    std::string macAddress;  // GigE: aa:bb:cc:dd:ee:ff
    std::string firmwareVersion;
};

enum class FeatureKind { Enumeration, Float, Integer, Command };

// An entry of an enumeration as the camera names and numbers it.
struct EnumEntry {
    std::string name;
    std::int64_t value = 0;
};

// What a feature is, and what it takes now.
struct FeatureInfo {
    FeatureKind kind = FeatureKind::Integer;
    // Takes a write now: implemented, available, not read-only, not locked by
    // the camera itself (an auto mode, a selector). The front adds its own locks.
    bool writable = true;
    std::vector<EnumEntry> entries;  // enumerations: the entries available now
    double minimum = 0;              // floats and integers
    double maximum = 0;
    double increment = 0;  // integers: accepted values are minimum + k x increment; 0 or 1: any.
                           // floats: the camera's increment, 0 for none (not enforced)
};

// A node of the camera's feature tree, as the by-name calls list it.
enum class NodeType { Integer, Float, Enumeration, Boolean, String, Command, Register, Category };
enum class NodeAccess { None, ReadOnly, WriteOnly, ReadWrite };
enum class NodeVisibility { Beginner, Expert, Guru, Invisible };

struct NodeInfo {
    std::string name;
    std::string displayName;
    std::string category;  // the category that lists it; empty for the root
    std::string tooltip;
    std::string unit;
    NodeType type = NodeType::Integer;
    NodeAccess access = NodeAccess::None;  // as of now: availability and locks count
    NodeVisibility visibility = NodeVisibility::Beginner;
};

// One open camera, made by ListedCamera::open. Destruction releases everything
// it holds: the stream, every lent buffer, and the camera itself.
class Device {
public:
    virtual ~Device() = default;

    // --- Features -----------------------------------------------------------
    // CAM_E_UNKNOWN_FEATURE when the camera has no implemented feature of that
    // name. Any other failure is the camera's or the transport's.
    virtual int describe(const char* name, FeatureInfo& info) = 0;
    virtual int readEnum(const char* name, EnumEntry& current) = 0;
    // `entry` is one of the entries describe listed: a provider writes it by name
    // when its camera has names, else by value.
    virtual int writeEnum(const char* name, const EnumEntry& entry) = 0;
    virtual int readFloat(const char* name, double& value) = 0;
    virtual int writeFloat(const char* name, double value) = 0;  // finite, within the described range
    virtual int readInt(const char* name, std::int64_t& value) = 0;
    virtual int writeInt(const char* name, std::int64_t value) = 0;  // within the described range
    virtual int execute(const char* name) = 0;

    // --- The feature tree (FeatureNodes.h) ----------------------------------
    // A provider without them answers CAM_E_NOT_SUPPORTED.
    // Every implemented node, a category before what it lists.
    virtual int listNodes(std::vector<NodeInfo>& /*out*/) { return CAM_E_NOT_SUPPORTED; }
    virtual int describeNode(const char* /*name*/, NodeInfo& /*info*/) { return CAM_E_NOT_SUPPORTED; }
    virtual int readBool(const char* /*name*/, bool& /*value*/) { return CAM_E_NOT_SUPPORTED; }
    virtual int writeBool(const char* /*name*/, bool /*value*/) { return CAM_E_NOT_SUPPORTED; }
    virtual int readString(const char* /*name*/, std::string& /*value*/) { return CAM_E_NOT_SUPPORTED; }
    virtual int writeString(const char* /*name*/, const std::string& /*value*/) { return CAM_E_NOT_SUPPORTED; }
    // What the open camera tells of itself (serial, vendor, model, ...), as
    // discovery would list it.
    virtual int details(DeviceInfo& /*info*/) { return CAM_E_NOT_SUPPORTED; }

    // A packet size above 0, or a CAM_E_ code (CAM_E_NOT_SUPPORTED for a camera
    // without one). `grabbing` tells whether the stream runs.
    virtual int optimalPacketSize(bool grabbing) = 0;

    // --- Stream -------------------------------------------------------------
    virtual int startStream() = 0;
    // Stops acquisition and frees every buffer, lent ones included, whatever
    // the camera answers; returns the camera's answer to the stop.
    virtual int stopStream() = 0;
    // Lends the next frame; `frame` is untouched on failure.
    virtual int fetchFrame(frameOut& frame, unsigned timeoutMs) = 0;
    // CAM_E_PARAMETER for a record this stream did not lend or already got back.
    virtual int returnFrame(const frameOut& frame) = 0;
    virtual std::size_t framesLent() const = 0;
    // The information of a frame this stream lent and has not got back
    // (FrameInfoRecords.h); CAM_E_PARAMETER for any other record.
    virtual int frameInfo(const frameOut& /*frame*/, frameInfoOut& /*info*/) { return CAM_E_NOT_SUPPORTED; }
    // fetchFrame, then frameInfo of the frame lent; a provider that can do
    // both at once does so. CAM_OK when the frame is lent, `infoStatus` the
    // answer to the information (`info` untouched unless CAM_OK).
    virtual int fetchFrameWithInfo(frameOut& frame, frameInfoOut& info, unsigned timeoutMs, int& infoStatus) {
        const int status = fetchFrame(frame, timeoutMs);
        infoStatus = status == CAM_OK ? frameInfo(frame, info) : status;
        return status;
    }

    // True once the camera stopped answering (its control channel is gone);
    // it never becomes false again for this Device.
    virtual bool lost() const { return false; }
};

// A camera chosen by MV_CC_CreateHandle and not yet opened. It keeps naming the
// same camera even if the provider's list changes meanwhile.
class ListedCamera {
public:
    virtual ~ListedCamera() = default;

    // Opens the camera for exclusive use. CAM_E_ACCESS_DENIED when another
    // handle or another host has it.
    virtual int open(std::unique_ptr<Device>& out) = 0;
};

class Provider {
public:
    virtual ~Provider() = default;

    // The cameras of the transports in `transportMask`, in the provider's order.
    virtual int enumerate(std::uint32_t transportMask, std::vector<DeviceInfo>& out) = 0;

    // As enumerate, but a provider may stop looking once it lists a camera
    // whose serial, cut to its record's array, is `serial` (MV_CC_EnumDevicesUntil);
    // what it lists before that camera stays in order. By default the whole
    // listing.
    virtual int enumerateUntil(std::uint32_t transportMask, const std::string& /*serial*/,
                               std::vector<DeviceInfo>& out) {
        return enumerate(transportMask, out);
    }

    // The camera `record` names (record.provider is this provider's id).
    // CAM_E_NO_DEVICE when the record names no camera of it.
    virtual int select(const deviceRecord& record, std::unique_ptr<ListedCamera>& out) = 0;

    // The GigE Vision camera at dotted IPv4 `address`, without discovery.
    // CAM_E_NO_DEVICE when the provider reaches none there (the default).
    virtual int selectAddress(const std::string& /*address*/, std::unique_ptr<ListedCamera>& /*out*/) {
        return CAM_E_NO_DEVICE;
    }

    // Completes what enumerate told of a listed camera with what takes more
    // than discovery's list (a GigE camera's user name and firmware version,
    // read from its bootstrap registers). Nothing by default.
    virtual void completeDetails(DeviceInfo& /*info*/) {}
};

// Copies `info` into `record` for the provider of id `provider`, cutting the strings to the
// record's arrays (NUL-terminated when shorter than the array).
void fillDeviceRecord(const DeviceInfo& info, std::uint32_t provider, deviceRecord& record);

}  // namespace camsdk
