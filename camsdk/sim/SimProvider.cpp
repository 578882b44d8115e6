// The sim provider: simulated GigE Vision and USB3 Vision cameras, listed by
// TEVRA_SIM_CAMERAS (grammar in SimCameraList.h), none when it is unset.
//
// Supports:
// - discovery by transport mask, in entry order; records with vendor "Tevra",
//   model "SimCam GigE" or "SimCam USB3" and the entry's serial;
// - exclusive open;
// - the features of SimFeatures.cpp, held by the camera across opens;
// - free-running and triggered streams of test-pattern frames in any of the
//   camera's pixel formats (SimPattern.h), from a fixed pool of buffers
//   (SimStream.cpp);
// - optimal packet size for GigE cameras (1500 unless a test sets it);
//   CAM_E_NOT_SUPPORTED for USB3;
// - a camera unplugged: its open device is lost.
// The test-control library builds these sources too, with what a test does to
// a camera from outside (tests/control/SimCameraControl.cpp): replacing the
// list, unplugging, line triggers, injected raw frames, packet sizes, reading
// features.
// Does not simulate: exposure or trigger delay timing, dropped packets (the
// fault injection of the front covers those by status).

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "Log.h"
#include "ProviderRegistry.h"
#include "SimRegistry.h"

namespace camsdk {
namespace sim {
namespace {

struct Registry {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::shared_ptr<SimCamera>> cameras;
    std::uint32_t nextKey = 1;
    // The environment's problems are reported once per value, not at every
    // reset by the test control.
    bool environmentReported = false;
    std::string reportedEnvironment;
};

// Never destroyed: a host's camera destroyed during exit may still close.
Registry& registry() {
    static Registry& instance = *new Registry;
    return instance;
}

// Caller holds reg.mutex.
int replaceLocked(Registry& reg, const std::string& cameraList, const char* source, bool report) {
    std::vector<std::string> problems;
    const auto configs = parseCameraList(cameraList, problems);
    if (report) {
        for (const auto& problem : problems) logWarning("%s %s; ignored", source, problem.c_str());
    }
    std::vector<std::shared_ptr<SimCamera>> cameras;
    cameras.reserve(configs.size());
    for (const auto& config : configs) {
        if (reg.nextKey == 0) reg.nextKey = 1;  // 0 stays "no camera", even after wrapping
        cameras.push_back(std::make_shared<SimCamera>(reg.nextKey++, config));
    }
    reg.cameras = std::move(cameras);  // old cameras live on in their handles
    reg.loaded = true;
    return static_cast<int>(reg.cameras.size());
}

// Caller holds reg.mutex.
void loadEnvironment(Registry& reg) {
    const char* value = std::getenv("TEVRA_SIM_CAMERAS");
    const std::string cameraList = value != nullptr ? value : "";
    const bool report = !reg.environmentReported || reg.reportedEnvironment != cameraList;
    reg.environmentReported = true;
    reg.reportedEnvironment = cameraList;
    replaceLocked(reg, cameraList, "TEVRA_SIM_CAMERAS", report);
}

// The open camera of one handle: SimCamera does the work.
class SimDevice final : public Device {
public:
    explicit SimDevice(std::shared_ptr<SimCamera> claimed) : camera(std::move(claimed)) {}
    ~SimDevice() override { camera->release(); }
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    int describe(const char* name, FeatureInfo& info) override { return camera->describe(name, info); }
    int readEnum(const char* name, EnumEntry& current) override { return camera->readEnum(name, current); }
    int writeEnum(const char* name, const EnumEntry& entry) override { return camera->writeEnum(name, entry); }
    int readFloat(const char* name, double& value) override { return camera->readFloat(name, value); }
    int writeFloat(const char* name, double value) override { return camera->writeFloat(name, value); }
    int readInt(const char* name, std::int64_t& value) override { return camera->readInt(name, value); }
    int writeInt(const char* name, std::int64_t value) override { return camera->writeInt(name, value); }
    int execute(const char* name) override { return camera->execute(name); }
    int listNodes(std::vector<NodeInfo>& out) override { return camera->listNodes(out); }
    int details(DeviceInfo& info) override {
        info = camera->info();
        return CAM_OK;
    }
    int describeNode(const char* name, NodeInfo& info) override { return camera->describeNode(name, info); }
    int readBool(const char* name, bool& value) override { return camera->readBool(name, value); }
    int writeBool(const char* name, bool value) override { return camera->writeBool(name, value); }
    int readString(const char* name, std::string& value) override { return camera->readString(name, value); }
    int writeString(const char* name, const std::string& value) override { return camera->writeString(name, value); }
    int optimalPacketSize(bool) override { return camera->optimalPacketSize(); }

    int startStream() override { return camera->startStream(); }
    int stopStream() override {
        camera->stopStream();
        return CAM_OK;
    }
    int fetchFrame(frameOut& frame, unsigned timeoutMs) override { return camera->fetchFrame(frame, timeoutMs); }
    int returnFrame(const frameOut& frame) override { return camera->returnFrame(frame); }
    int frameInfo(const frameOut& frame, frameInfoOut& info) override { return camera->frameInfo(frame, info); }
    int fetchFrameWithInfo(frameOut& frame, frameInfoOut& info, unsigned timeoutMs, int& infoStatus) override {
        const int status = camera->fetchFrame(frame, timeoutMs, &info);
        infoStatus = status;
        return status;
    }
    std::size_t framesLent() const override { return camera->buffersLent(); }
    // Once lost, lost for good: a camera plugged back in needs a new open.
    bool lost() const override {
        if (camera->isLost()) lostOnce.store(true);
        return lostOnce.load();
    }

private:
    const std::shared_ptr<SimCamera> camera;
    mutable std::atomic<bool> lostOnce{false};
};

class SimListedCamera final : public ListedCamera {
public:
    explicit SimListedCamera(std::shared_ptr<SimCamera> listed) : camera(std::move(listed)) {}

    int open(std::unique_ptr<Device>& out) override {
        if (camera->isLost()) return CAM_E_NO_DEVICE;  // unplugged since the handle was made
        if (!camera->claim()) return CAM_E_ACCESS_DENIED;
        out = std::make_unique<SimDevice>(camera);
        return CAM_OK;
    }

private:
    const std::shared_ptr<SimCamera> camera;
};

class SimProvider final : public Provider {
public:
    int enumerate(std::uint32_t transportMask, std::vector<DeviceInfo>& out) override {
        for (const auto& camera : listedCameras()) {
            if ((camera->config().transportType & transportMask) != 0) out.push_back(camera->info());
        }
        return CAM_OK;
    }

    int select(const deviceRecord& record, std::unique_ptr<ListedCamera>& out) override {
        // The deviceKey alone names the camera, as a device address would: a
        // record whose other fields were altered still opens the camera it
        // names, so hosts can be tested against records they must reject.
        auto camera = cameraByKey(record.deviceKey);
        if (!camera) return CAM_E_NO_DEVICE;
        out = std::make_unique<SimListedCamera>(std::move(camera));
        return CAM_OK;
    }
};

}  // namespace

std::vector<std::shared_ptr<SimCamera>> listedCameras(Listing listing) {
    std::vector<std::shared_ptr<SimCamera>> cameras;
    {
        auto& reg = registry();
        std::lock_guard<std::mutex> lock(reg.mutex);
        if (!reg.loaded) loadEnvironment(reg);
        cameras = reg.cameras;
    }
    if (listing == Listing::PluggedIn) {
        cameras.erase(std::remove_if(cameras.begin(), cameras.end(), [](const auto& c) { return c->isLost(); }),
                      cameras.end());
    }
    return cameras;
}

std::shared_ptr<SimCamera> cameraBySerial(const std::string& serial, Listing listing) {
    for (auto& camera : listedCameras(listing)) {
        if (camera->config().serial == serial) return camera;
    }
    return nullptr;
}

std::shared_ptr<SimCamera> cameraByKey(std::uint32_t deviceKey) {
    if (deviceKey == 0) return nullptr;
    for (auto& camera : listedCameras()) {
        if (camera->deviceKey() == deviceKey) return camera;
    }
    return nullptr;
}

int replaceCameras(const std::string& cameraList, const char* source) {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return replaceLocked(reg, cameraList, source, true);
}

void reloadFromEnvironment() {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    loadEnvironment(reg);
}

}  // namespace sim

std::unique_ptr<Provider> makeSimProvider() {
    // Reads TEVRA_SIM_CAMERAS only if nothing has loaded the list yet: a list
    // a test set survives the providers being made again.
    sim::listedCameras();
    return std::make_unique<sim::SimProvider>();
}

}  // namespace camsdk
