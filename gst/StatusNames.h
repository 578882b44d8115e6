#pragma once

// Names of the interface's statuses for the element's messages.

#include <string>

#include "TevraCamera.h"

namespace tevragst {

// "DEVICE_LOST", "TIMEOUT", ...; a camera-library code without a name as
// "library code 0x80000007".
std::string statusName(Status status);

}  // namespace tevragst
