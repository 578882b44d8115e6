#pragma once

// libusb's parsed descriptor structures from the bytes a device answers.

#include <libusb.h>

#include <cstdint>
#include <vector>

namespace tevra_libusb {

bool parseDeviceDescriptor(const std::vector<std::uint8_t>& bytes, libusb_device_descriptor& out);

// Null when the bytes are not a configuration descriptor. Free with
// freeConfiguration.
libusb_config_descriptor* parseConfiguration(const std::vector<std::uint8_t>& bytes);
void freeConfiguration(libusb_config_descriptor* configuration);

}  // namespace tevra_libusb
