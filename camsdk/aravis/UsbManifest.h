#pragma once

// The size a USB3 Vision camera's manifest announces for its description
// file, read before Aravis opens the camera: Aravis allocates a buffer of the
// first manifest entry's size for the download and aborts the process when
// it cannot (terabytes), or reads nothing into a buffer of none (zero). The
// read goes through libusb itself: the camera's control interface claimed
// for a moment, three GenCP memory reads (the ABRM's manifest table address,
// then the table's first entry), released before Aravis opens the camera.

#include <cstdint>
#include <optional>
#include <string>

namespace camsdk::aravis {

// The first manifest entry's file size of the USB3 Vision camera with
// Aravis's device id `deviceId` (manufacturer-GUID-serial, from its string
// descriptors); nullopt when no such camera is found or it does not answer
// (then Aravis's own open says why).
std::optional<std::uint64_t> usbDescriptionSize(const std::string& deviceId);

}  // namespace camsdk::aravis
