// The simulated cameras' test control for the Python tests, as C functions that
// ctypes can call: unplug and plug back a camera, replace the cameras, read a
// feature as the camera holds it. Loaded into the test's interpreter, it
// shares the camera library with the tevracamera module.

#include <string>

#include "tevracamsdk/TestControl.h"

#define SIM_CONTROL_API extern "C" __attribute__((visibility("default")))

// 0, or the camera library's code for an unknown serial.
SIM_CONTROL_API int simSetCameraLost(const char* serial, int lost) { return camtest::setCameraLost(serial, lost != 0); }

// The number of cameras now listed.
SIM_CONTROL_API int simSetCameras(const char* cameraList) { return camtest::setSimCameras(cameraList); }

// 1 and the value, or 0 when the camera or the feature does not exist.
SIM_CONTROL_API int simFeatureValue(const char* serial, const char* feature, double* value) {
    return camtest::simFeatureValue(serial, feature, *value) ? 1 : 0;
}
