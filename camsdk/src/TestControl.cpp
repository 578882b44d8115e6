// The test-control API (tevracamsdk/TestControl.h), all of it: it reaches into
// the call hooks, the raw device list, the handle registry and the simulated
// cameras, which keep their own state.

#include <mutex>

#include "CallHooks.h"
#include "HandleRegistry.h"
#include "ProviderRegistry.h"
#include "RawDevices.h"
#include "sim/SimRegistry.h"
#include "tevracamsdk/TestControl.h"

namespace camsdk {
namespace {

struct RawDeviceState {
    std::mutex mutex;
    bool active = false;
    RawDeviceList list;
};

RawDeviceState& rawState() {
    static RawDeviceState& instance = *new RawDeviceState;
    return instance;
}

}  // namespace

bool rawDeviceList(RawDeviceList& out) {
    std::lock_guard<std::mutex> lock(rawState().mutex);
    if (!rawState().active) return false;
    out = rawState().list;
    return true;
}

}  // namespace camsdk

namespace camtest {

using camsdk::sim::cameraBySerial;

void reset() {
    camsdk::resetCallHooks();
    clearRawDeviceList();
    camsdk::resetProviders();
    camsdk::sim::reloadFromEnvironment();
}

int setSimCameras(const std::string& cameraList) { return camsdk::sim::replaceCameras(cameraList, "setSimCameras"); }

// --- Fault injection and the call log ----------------------------------------

void failNext(const std::string& function, unsigned count, int status) { camsdk::armFault(function, count, status); }

void setFaultHook(std::function<int(const char*)> hook) { camsdk::setFaultHook(std::move(hook)); }

void clearFaults() { camsdk::clearFaults(); }

unsigned callCount(const std::string& function) { return camsdk::callCount(function); }

void recordCalls(bool on) { camsdk::setRecording(on); }

std::vector<std::string> calls() { return camsdk::recordedCalls(); }

void resetCalls() { camsdk::resetCallCounts(); }

// --- Raw device records --------------------------------------------------------

void setRawDeviceList(std::uint32_t count, const std::vector<const deviceRecord*>& records) {
    camsdk::RawDeviceList list;
    list.count = count;
    for (std::size_t i = 0; i < records.size() && i < CAM_MAX_DEVICES; ++i) {
        if (records[i] != nullptr) {
            list.records.emplace_back(*records[i]);
        } else {
            list.records.emplace_back(std::nullopt);
        }
    }
    std::lock_guard<std::mutex> lock(camsdk::rawState().mutex);
    camsdk::rawState().list = std::move(list);
    camsdk::rawState().active = true;
}

void clearRawDeviceList() {
    std::lock_guard<std::mutex> lock(camsdk::rawState().mutex);
    camsdk::rawState().active = false;
    camsdk::rawState().list = {};
}

bool simDeviceRecord(const std::string& serial, deviceRecord& out) {
    auto camera = cameraBySerial(serial);
    if (!camera) return false;
    camsdk::fillDeviceRecord(camera->info(), camsdk::ProviderId::Sim, out);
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
