#pragma once

// The test libusb's asynchronous transfers, as Devices.cpp needs them when a
// handle closes.

#include "Internal.h"

namespace tevra_libusb {

// The private part of a transfer that libusb_alloc_transfer made.
TransferState* stateOf(libusb_transfer* transfer);

// Stops the handle's endpoint threads (before it is closed).
void stopEndpointQueues(libusb_device_handle* handle);

}  // namespace tevra_libusb
