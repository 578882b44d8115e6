// The simulated cameras' part of the test-control API (TestControl.h). The
// front's part (reset, faults, call log, raw device lists, counters) is in
// src/TestControl.cpp.

#include "Provider.h"
#include "SimRegistry.h"
#include "tevracamsdk/TestControl.h"

namespace camtest {

using camsdk::sim::cameraBySerial;

int setSimCameras(const std::string& cameraList) { return camsdk::sim::replaceCameras(cameraList, "setSimCameras"); }

bool simDeviceRecord(const std::string& serial, deviceRecord& out) {
    auto camera = cameraBySerial(serial);
    if (!camera) return false;
    camsdk::fillDeviceRecord(camera->info(), camsdk::PROVIDER_SIM, out);
    return true;
}

// False for an unknown serial and for a USB3 camera, which has no packet size.
bool setOptimalPacketSize(const std::string& serial, int size) {
    auto camera = cameraBySerial(serial);
    if (!camera || camera->config().transportType != CAM_TRANSPORT_GIGE) return false;
    camera->setOptimalPacketSize(size);
    return true;
}

// CAM_E_PARAMETER for a line other than 0 to 3 and 13.
int fireLineTrigger(const std::string& serial, unsigned line) {
    auto camera = cameraBySerial(serial);
    return camera ? camera->fireLineTrigger(line) : CAM_E_NO_DEVICE;
}

// CAM_E_PARAMETER for bufferBytes below -1, or above 1 GiB with a real buffer;
// CAM_E_RESOURCE when the buffer cannot be allocated.
int injectFrame(const std::string& serial, const RawFrame& frame) {
    auto camera = cameraBySerial(serial);
    return camera ? camera->injectFrame(frame) : CAM_E_NO_DEVICE;
}

bool simFeatureValue(const std::string& serial, const std::string& feature, double& value) {
    auto camera = cameraBySerial(serial);
    return camera && camera->featureValue(feature, value);
}

}  // namespace camtest
