// The sim provider: simulated GigE Vision and USB3 Vision cameras, listed by
// TEVRA_SIM_CAMERAS (grammar in SimCameraList.h), none when it is unset.
//
// Supports:
// - discovery by transport mask, in entry order; records with vendor "Tevra",
//   model "SimCam GigE" or "SimCam USB3" and the entry's serial;
// - exclusive open (CAM_ACCESS_EXCLUSIVE only), state table in SimCamera.h;
// - the features of SimFeatures.cpp, held by the camera across handles;
// - free-running and triggered streams of Mono8 or RGB8 test-pattern frames
//   from a fixed pool of buffers (SimStream.cpp);
// - optimal packet size for GigE cameras (1500 unless a test sets it);
//   CAM_E_NOT_SUPPORTED for USB3;
// - the test-control hooks of SimTestControl.cpp: replacing the list, line
//   triggers, injected raw frames, packet sizes, reading features.
// Does not simulate: exposure or trigger delay timing, dropped packets, lost
// devices (the fault injection of the front covers those by status).

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Provider.h"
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
    // camtest::reset() of a test suite.
    bool environmentReported = false;
    std::string reportedEnvironment;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Caller holds reg.mutex.
int replaceLocked(Registry& reg, const std::string& cameraList, const char* source, bool report) {
    std::vector<std::string> problems;
    const auto configs = parseCameraList(cameraList, problems);
    if (report) {
        for (const auto& problem : problems) {
            std::fprintf(stderr, "tevracamsdk: %s %s; ignored\n", source, problem.c_str());
        }
    }
    std::vector<std::shared_ptr<SimCamera>> cameras;
    cameras.reserve(configs.size());
    for (const auto& config : configs) {
        if (reg.nextKey == 0) reg.nextKey = 1;  // 0 stays "no camera", even after wrapping
        cameras.push_back(std::make_shared<SimCamera>(reg.nextKey++, config));
    }
    reg.cameras = std::move(cameras);  // old cameras live on in their sessions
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

// Caller holds reg.mutex.
void ensureLoaded(Registry& reg) {
    if (!reg.loaded) loadEnvironment(reg);
}

std::uint64_t newSessionId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

class SimSession final : public Session {
public:
    explicit SimSession(std::shared_ptr<SimCamera> simCamera) : camera(std::move(simCamera)), id(newSessionId()) {}
    ~SimSession() override { camera->release(id); }
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    int open(unsigned accessMode) override { return camera->open(id, accessMode); }
    int close() override { return camera->close(id); }
    int startGrabbing() override { return camera->startGrabbing(id); }
    int stopGrabbing() override { return camera->stopGrabbing(id); }
    int getImageBuffer(frameOut& frame, unsigned timeoutMs) override {
        return camera->getImageBuffer(id, frame, timeoutMs);
    }
    int freeImageBuffer(frameOut& frame) override { return camera->freeImageBuffer(id, frame); }

    int setEnumValue(const char* name, std::uint32_t value) override { return camera->setEnum(id, name, value); }
    int getEnumValue(const char* name, std::uint32_t& value) override { return camera->getEnum(id, name, value); }
    int setFloatValue(const char* name, float value) override { return camera->setFloat(id, name, value); }
    int getFloatValue(const char* name, floatValue& value) override { return camera->getFloat(id, name, value); }
    int setIntValue(const char* name, std::int64_t value) override { return camera->setInt(id, name, value); }
    int getIntValue(const char* name, std::int64_t& value) override { return camera->getInt(id, name, value); }
    int executeCommand(const char* name) override { return camera->executeCommand(id, name); }

    int optimalPacketSize() override { return camera->optimalPacketSize(id); }

    bool isOpen() const override { return camera->isOpenBy(id); }
    std::size_t buffersLent() const override { return camera->buffersLentTo(id); }

private:
    const std::shared_ptr<SimCamera> camera;
    const SessionId id;
};

class SimProvider final : public Provider {
public:
    ProviderId id() const override { return PROVIDER_SIM; }
    const char* name() const override { return "sim"; }

    int enumerate(std::uint32_t transportMask, std::vector<DeviceInfo>& out) override {
        for (const auto& camera : listedCameras()) {
            if ((camera->config().transportType & transportMask) != 0) out.push_back(camera->info());
        }
        return CAM_OK;
    }

    int createSession(const deviceRecord& record, std::unique_ptr<Session>& out) override {
        // The deviceKey alone names the camera, as a device address would: a
        // record whose other fields were altered still opens the camera it
        // names, so hosts can be tested against records they must reject.
        auto camera = cameraByKey(record.deviceKey);
        if (!camera) return CAM_E_NO_DEVICE;
        out = std::make_unique<SimSession>(std::move(camera));
        return CAM_OK;
    }
};

}  // namespace

std::vector<std::shared_ptr<SimCamera>> listedCameras() {
    auto& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    ensureLoaded(reg);
    return reg.cameras;
}

std::shared_ptr<SimCamera> cameraBySerial(const std::string& serial) {
    for (auto& camera : listedCameras()) {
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

}  // namespace sim

std::unique_ptr<Provider> makeSimProvider() {
    // Reads TEVRA_SIM_CAMERAS only if nothing has loaded the list yet: a list
    // set by camtest::setSimCameras survives the providers being made again.
    sim::listedCameras();
    return std::make_unique<sim::SimProvider>();
}

void resetSimCameras() {
    auto& reg = sim::registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    sim::loadEnvironment(reg);
}

}  // namespace camsdk
