#pragma once

// A device list set by a test (camtest::setRawDeviceList) that
// MV_CC_EnumDevices returns instead of the providers' cameras.

#include <cstdint>
#include <optional>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

namespace camsdk {

struct RawDeviceList {
    std::uint32_t count = 0;
    std::vector<std::optional<deviceRecord>> records;  // at most CAM_MAX_DEVICES
};

// True, with a copy of the list, while a test has one set.
bool rawDeviceList(RawDeviceList& out);

}  // namespace camsdk
