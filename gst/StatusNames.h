#pragma once

// Names of the interface's statuses for the element's messages.

#include <string>

#include "TevraCamera.h"

namespace tevragst {

// TevraCamera::statusName ("DEVICE_LOST", "TIMEOUT", ...), with the code
// added for a camera-library code that has no name ("camera library error
// 0x80000007").
std::string statusName(Status status);

}  // namespace tevragst
