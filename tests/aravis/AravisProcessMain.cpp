// main of the separate-process simulator tests. As the test binary: into a
// private network namespace with only loopback, then the tests. As the second
// host process (kRoleVariable set, started by a test in that namespace): stays
// in the namespace it inherited, opens the camera once and reports.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "AravisProcessFixture.h"
#include "LoopbackNamespace.h"
#include "TestMain.h"
#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"
#include "tevralog/TevraLog.h"

namespace {

// The camera library's open alone, after a listing of its own: its status
// and how long MV_CC_OpenDevice took.
void openThroughLibrary(int& status, double& milliseconds) {
    status = CAM_E_NO_DEVICE;
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE, &list) != CAM_OK) return;
    for (std::uint32_t i = 0; i < list.deviceCount && i < CAM_MAX_DEVICES; ++i) {
        const deviceRecord* record = list.devices[i];
        if (record == nullptr || std::strncmp(reinterpret_cast<const char*>(record->gige.serialNumber),
                                              tevratest::kProcessSerial, sizeof record->gige.serialNumber) != 0) {
            continue;
        }
        void* handle = nullptr;
        if ((status = MV_CC_CreateHandle(&handle, record)) != CAM_OK) return;
        const auto start = tevratest::Clock::now();
        status = MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0);
        milliseconds = tevratest::millisecondsSince(start);
        MV_CC_DestroyHandle(handle);
        return;
    }
}

// The second host: opens through the camera library alone, then through a
// camera object, and reports each status, the time each open took and the log
// line that says why, on one line; then closes.
int openOnce() {
    if (tevratest::networkInterfaces() != "lo") {
        std::fprintf(stderr, "second process: not in a loopback-only namespace (%s)\n",
                     tevratest::networkInterfaces().c_str());
        return 3;
    }
    std::mutex mutex;
    std::string reason;
    tevralog::setCallback([&](tevralog::Level, const char* line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (reason.empty() && std::string(line).find("held by") != std::string::npos) reason = line;
    });
    int deviceStatus = 0;
    double deviceMilliseconds = -1;
    openThroughLibrary(deviceStatus, deviceMilliseconds);
    auto camera = TevraCamera::createInstance(HaiKang);
    const auto start = tevratest::Clock::now();
    const Status status = camera->open(tevratest::kProcessSerial);
    const double elapsed = tevratest::millisecondsSince(start);
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::printf("status %lld ms %.0f deviceStatus %d deviceMs %.1f reason %s\n", static_cast<long long>(status),
                    elapsed, deviceStatus, deviceMilliseconds, reason.c_str());
    }
    std::fflush(stdout);
    camera->close();
    camera.reset();
    tevralog::setCallback(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The real interfaces, never the Fake one, and nothing simulated.
    tevratest::chooseProvider(tevratest::Provider::Aravis);
    if (const char* role = std::getenv(tevratest::kRoleVariable)) {
        if (std::string(role) == "open") return openOnce();
        std::fprintf(stderr, "unknown role '%s'\n", role);
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    tevratest::processTestProblem() =
        tevratest::enterTestNetwork(tevratest::Provider::Aravis, "separate-process simulator tests", [] {
            return tevratest::runCommand({tevratest::kFakeCameraProgram, "--help"}) == 0
                       ? std::string()
                       : std::string(tevratest::kFakeCameraProgram) + " does not run (Debian package aravis-tools)";
        });
    return RUN_ALL_TESTS();
}
