#pragma once

// tevracamera.CameraError: every failed operation of the interface raises it
// with the interface's status and a message naming the operation and the
// status. C++ code of the module throws CameraFailure; the translator
// registered by registerCameraError turns it into the Python exception.

#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include "TevraCamera.h"

namespace tevrapy {

class CameraFailure : public std::runtime_error {
public:
    CameraFailure(Status status, const std::string& operation);
    // `detail` follows the status ("Width=999999 refused: outside 16..640 px");
    // nothing follows it when `detail` is empty.
    CameraFailure(Status status, const std::string& operation, const std::string& detail);
    Status status() const { return failedStatus; }

private:
    Status failedStatus;
};

// Throws CameraFailure unless status is OK.
void check(Status status, const std::string& operation);

// Defines CameraError and the status constants in `module`.
void registerCameraError(pybind11::module_& module);

}  // namespace tevrapy
