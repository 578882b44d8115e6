#pragma once

// Human-readable text of a TevraCamera Status for error messages.

#include <string>

#include <TevraCamera.h>

namespace tevracam {

// The interface's own codes by name ("NOT_FOUND (-1)"); camera-library codes
// as the hex of their low 32 bits, which is how the library's documentation
// and its log lines name them, then the name TevraCamera.h gives the code, if
// any, and the decimal value ("0x80000012 (TIMEOUT, -2147483630)",
// "0x80000021 (-2147483615)").
std::string statusText(Status status);

}  // namespace tevracam
