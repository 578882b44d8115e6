// The test-control API (tevracamsdk/TestControl.h), all of it: it reaches the
// call recorder (CallRecorder.h), the front's handle counters and provider
// registry, and the test library's own simulated cameras.

#include "tevracamsdk/TestControl.h"
#include "CallRecorder.h"
#include "HandleRegistry.h"
#include "ProviderRegistry.h"
#include "TestProvider.h"
#include "sim/SimRegistry.h"

namespace camtest {

using camsdk::sim::cameraBySerial;

void reset() {
    detail::resetRecorder();
    camsdk::resetProviders();
    camsdk::sim::reloadFromEnvironment();
}

int setSimCameras(const std::string& cameraList) { return camsdk::sim::replaceCameras(cameraList, "setSimCameras"); }

// --- Fault injection and the call log ----------------------------------------

void failNext(const std::string& function, unsigned count, int status) { detail::armFault(function, count, status); }

void setFaultHook(std::function<int(const char*)> hook) { detail::setFaultHook(std::move(hook)); }

void clearFaults() { detail::clearFaults(); }

unsigned callCount(const std::string& function) { return detail::callCount(function); }

void recordCalls(bool on) { detail::setRecording(on); }

std::vector<std::string> calls() { return detail::recordedCalls(); }

void resetCalls() { detail::resetCallCounts(); }

// --- Raw device records --------------------------------------------------------

void setRawDeviceList(std::uint32_t count, const std::vector<const deviceRecord*>& records) {
    std::vector<std::optional<deviceRecord>> copies;
    for (std::size_t i = 0; i < records.size() && i < CAM_MAX_DEVICES; ++i) {
        if (records[i] != nullptr) {
            copies.emplace_back(*records[i]);
        } else {
            copies.emplace_back(std::nullopt);
        }
    }
    detail::setRawDevices(count, std::move(copies));
}

void clearRawDeviceList() { detail::clearRawDevices(); }

bool simDeviceRecord(const std::string& serial, deviceRecord& out) {
    auto camera = cameraBySerial(serial);
    if (!camera) return false;
    camsdk::fillDeviceRecord(camera->info(), camsdk::testProviderId(), out);
    return true;
}

// --- Simulated cameras ---------------------------------------------------------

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

int setCameraLost(const std::string& serial, bool lost) {
    auto camera = camsdk::sim::cameraBySerial(serial, camsdk::sim::Listing::IncludingLost);
    if (!camera) return CAM_E_NO_DEVICE;
    camera->setLost(lost);
    return CAM_OK;
}

// CAM_E_PARAMETER for bufferBytes below -1, or above 1 GiB with a real buffer,
// or a bufferOffset above 7;
// CAM_E_RESOURCE when the buffer cannot be allocated.
int injectFrame(const std::string& serial, const RawFrame& frame) {
    auto camera = cameraBySerial(serial);
    if (!camera) return CAM_E_NO_DEVICE;
    return camera->injectFrame(frame);
}

bool simFeatureValue(const std::string& serial, const std::string& feature, double& value) {
    auto camera = cameraBySerial(serial);
    return camera && camera->featureValue(feature, value);
}

int setSimSelectors(const std::string& serial, const SimSelectors& selectors) {
    auto camera = cameraBySerial(serial);
    if (!camera) return CAM_E_NO_DEVICE;
    camsdk::sim::Selectors chosen;
    chosen.triggers = selectors.triggers;
    chosen.triggerSelectorReadOnly = selectors.triggerSelectorReadOnly;
    chosen.gains = selectors.gains;
    chosen.softwareTriggerNeedsSoftwareSource = selectors.softwareTriggerNeedsSoftwareSource;
    camera->setSelectors(chosen);
    return CAM_OK;
}

int setSimEnumEntry(const std::string& serial, const std::string& feature, const std::string& entry) {
    auto camera = cameraBySerial(serial);
    return camera ? camera->writeEntry(feature, entry) : CAM_E_NO_DEVICE;
}

int simEnumEntry(const std::string& serial, const std::string& feature, std::string& entry) {
    auto camera = cameraBySerial(serial);
    return camera ? camera->readEntry(feature, entry) : CAM_E_NO_DEVICE;
}

// --- Counters ------------------------------------------------------------------

Counters counters() {
    const auto totals = camsdk::handleTotals();
    Counters result;
    result.buffersLent = totals.buffersLent;
    result.handlesAlive = totals.handles;
    result.devicesOpen = totals.open;
    return result;
}

}  // namespace camtest
