#pragma once

// The fixed records of the Tevra camera library: what discovery lists, what a
// frame fetch lends, what a float query fills. Plain data and one reader of a
// record's serial, so that a host or tool can read the camera library's device
// list without the rest of its interface.

#include <cstdint>
#include <cstring>
#include <string>

#include "tevracamsdk/PixelFormats.h"

// Transport-layer types, also the bits of MV_CC_EnumDevices's mask.
constexpr std::uint32_t CAM_TRANSPORT_GIGE = 0x00000001u;
constexpr std::uint32_t CAM_TRANSPORT_USB3 = 0x00000004u;

constexpr unsigned CAM_MAX_DEVICES = 256;
constexpr unsigned CAM_GIGE_SERIAL_SIZE = 16;
constexpr unsigned CAM_USB3_SERIAL_SIZE = 64;
constexpr unsigned CAM_NAME_SIZE = 32;

// Access mode of MV_CC_OpenDevice.
constexpr unsigned CAM_ACCESS_EXCLUSIVE = 1u;

// One camera as discovery lists it. `provider` and `deviceKey` are the library's
// own bookkeeping: pass a listed record to MV_CC_CreateHandle unchanged.
struct deviceRecord {
    std::uint32_t transportType;  // CAM_TRANSPORT_GIGE or CAM_TRANSPORT_USB3
    std::uint32_t provider;
    std::uint32_t deviceKey;
    std::uint32_t reserved;
    struct {
        std::uint8_t vendorName[CAM_NAME_SIZE];
        std::uint8_t modelName[CAM_NAME_SIZE];
        std::uint8_t serialNumber[CAM_GIGE_SERIAL_SIZE];  // NUL-terminated when shorter
    } gige;
    struct {
        std::uint8_t vendorName[CAM_NAME_SIZE];
        std::uint8_t modelName[CAM_NAME_SIZE];
        std::uint8_t serialNumber[CAM_USB3_SERIAL_SIZE];  // NUL-terminated when shorter
    } usb3;
};

struct deviceList {
    std::uint32_t deviceCount;
    deviceRecord* devices[CAM_MAX_DEVICES];
};

// A frame lent by MV_CC_GetImageBuffer. Hand the same record back to
// MV_CC_FreeImageBuffer unchanged.
struct frameOut {
    std::uint8_t* buffer;  // rows follow one another without gaps
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t pixelType;
    std::uint32_t frameNumber;
    std::uint32_t reserved0;
    std::uint64_t frameLength;  // bytes the buffer holds
    std::uint64_t bufferId;     // the library's bookkeeping
    std::uint32_t reserved[8];
};

struct floatValue {
    float current;
    float maximum;
    float minimum;
    std::uint32_t reserved[4];
};

// The serial of `record`: the USB3 array for a USB3 record, the GigE array for
// any other, read up to its NUL or the array's end (a serial that fills its
// array has no NUL).
inline std::string camRecordSerial(const deviceRecord& record) {
    const bool usb3 = record.transportType == CAM_TRANSPORT_USB3;
    const auto* bytes = reinterpret_cast<const char*>(usb3 ? record.usb3.serialNumber : record.gige.serialNumber);
    const std::size_t size = usb3 ? sizeof record.usb3.serialNumber : sizeof record.gige.serialNumber;
    const void* end = std::memchr(bytes, '\0', size);
    return std::string(bytes, end != nullptr ? static_cast<const char*>(end) - bytes : size);
}
