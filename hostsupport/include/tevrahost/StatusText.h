#pragma once

// Human-readable text of a TevraCamera Status, for hosts' messages. Every host
// names statuses through these, so that a status reads the same everywhere.

#include <string>

#include <TevraCamera.h>

#include "Export.h"

namespace tevra {

// The interface's own codes by name ("NOT_FOUND (-1)"); camera-library codes
// as the hex of their low 32 bits, which is how the library's documentation
// and its log lines name them, then the name TevraCamera.h gives the code, if
// any, and the decimal value ("0x80000012 (TIMEOUT, -2147483630)",
// "0x80000021 (-2147483615)").
TEVRA_HOST_EXPORT std::string statusText(Status status);

// statusText, a camera-library code preceded by "camera library code "
// ("camera library code 0x80000012 (TIMEOUT, -2147483630)"), for messages that
// stand alone (the Python module's exceptions).
TEVRA_HOST_EXPORT std::string statusDescription(Status status);

// The name alone (TevraCamera::statusName: "DEVICE_LOST", "TIMEOUT"), with the
// code added for a camera-library code that has no name ("camera library
// error 0x80000007").
TEVRA_HOST_EXPORT std::string statusBrief(Status status);

}  // namespace tevra
