#pragma once

// What the providers told of each record that the calling thread's last
// MV_CC_EnumDevices or MV_CC_EnumDevicesUntil listed (CameraLibrary.cpp keeps
// both).

#include "Provider.h"

namespace camsdk {

// The provider's description of `record`, or null for a record that list did
// not hold (a test's injected list, a copy, another thread's).
const DeviceInfo* listedDeviceInfo(const deviceRecord* record);

}  // namespace camsdk
