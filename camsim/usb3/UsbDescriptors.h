#pragma once

// The USB descriptors of a simulated USB3 Vision camera, as its firmware
// would answer GET_DESCRIPTOR: a device of class EF/02/01 (miscellaneous,
// interface association) with two interfaces of class EF/05, the control
// interface (protocol 0: one bulk OUT and one bulk IN endpoint, then the USB3
// Vision device info descriptor) and the streaming interface (protocol 2: one
// bulk IN endpoint). No event interface: the simulator sends no events.

#include <cstdint>
#include <string>
#include <vector>

namespace camsim::usb3 {

// Endpoint addresses (IN endpoints have bit 7 set).
constexpr std::uint8_t kControlOutEndpoint = 0x01;
constexpr std::uint8_t kControlInEndpoint = 0x81;
constexpr std::uint8_t kStreamInEndpoint = 0x82;
constexpr std::uint8_t kControlInterface = 0;
constexpr std::uint8_t kStreamInterface = 1;

// String descriptor indexes.
enum StringIndex : std::uint8_t {
    kStringManufacturer = 1,
    kStringProduct = 2,
    kStringSerial = 3,
    kStringGuid = 4,
    kStringVersion = 5,
};

struct DeviceStrings {
    std::string manufacturer;
    std::string product;
    std::string serial;
    std::string guid;
    std::string version;
};

std::vector<std::uint8_t> deviceDescriptor();
std::vector<std::uint8_t> configurationDescriptor();

// String descriptor `index` (0: the language list) in UTF-16LE; empty for an
// index the device does not have.
std::vector<std::uint8_t> stringDescriptor(const DeviceStrings& strings, std::uint8_t index);

// The device GUID that USB3 Vision hosts match cameras by: 16 hex digits
// derived from who the camera says it is, so that the same camera keeps it
// across plug-ins and two simulated cameras differ.
std::string deviceGuid(const std::string& manufacturer, const std::string& product, const std::string& serial);

}  // namespace camsim::usb3
