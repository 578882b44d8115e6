// The heartbeat (AravisHeartbeat.h) against tevra-camsim, which counts only
// its controller's packets as heartbeats: a host that lives keeps the camera
// while its caller's thread is too busy to call the library, and a host
// killed with SIGKILL leaves a camera that another host opens, even when it
// meets the camera still held (how much longer that open takes than a free
// one is measured by bench/camsim/HeartbeatBench.cpp). The holder is this
// binary run again (kRoleVariable=hold, HostileMain.cpp), in the same
// namespace.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "AravisHeartbeat.h"
#include "CameraControlled.h"
#include "Gvcp.h"
#include "GvcpProbe.h"
#include "HostileFixture.h"
#include "ListedRecords.h"
#include "Processes.h"
#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {
namespace {

using Clock = std::chrono::steady_clock;

// How long the second host may take to open the killed host's camera.
constexpr double kAbandonedOpenBoundMs = 30000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::uint32_t heartbeatRegister() {
    camsdk::aravis::GvcpProbe probe(kCameraAddress);
    std::uint32_t value = 0;
    EXPECT_EQ(probe.readRegister(gigevision::reg::kHeartbeatTimeout, value, 200, 3),
              camsdk::aravis::ProbeAnswer::Value);
    return value;
}

// The short time-out lasts while the host holds the camera; closed, the
// camera has its own again, so that an application with a slower heartbeat
// can keep it.
TEST(HeartbeatTest, OpenSetsTheShortTimeOutAndCloseGivesTheCamerasBack) {
    if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
    tevratest::CamsimProcess camera;
    ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, kCameraAddress, TEVRA_CAMSIM_SIM_XML, {"--serial", kHeldSerial}))
        << camera.error();
    const std::uint32_t own = heartbeatRegister();
    ASSERT_NE(own, camsdk::aravis::kDefaultHeartbeatMs);
    auto host = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(host->open(kHeldSerial), TevraCamera::OK);
    EXPECT_EQ(heartbeatRegister(), camsdk::aravis::kDefaultHeartbeatMs);
    EXPECT_EQ(host->close(), TevraCamera::OK);
    EXPECT_EQ(heartbeatRegister(), own);
}

TEST(HeartbeatTest, BusyHostKeepsTheCameraAndAKilledHostsCameraOpensSoon) {
    if (!suiteProblem().empty()) GTEST_SKIP() << suiteProblem();
    const std::string seed = ::testing::TempDir() + "hostile-heartbeat-" + std::to_string(::getpid()) + ".seed";
    std::ofstream(seed) << "Width=160\nHeight=120\nPixelFormat=Mono8\nAcquisitionFrameRate=30\n";
    tevratest::CamsimProcess camera;
    ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, kCameraAddress, TEVRA_CAMSIM_SIM_XML,
                             {"--serial", kHeldSerial, "--seed", seed}))
        << camera.error();

    tevratest::ChildProcess holder;
    ASSERT_TRUE(holder.start({"/proc/self/exe"}, {std::string(kRoleVariable) + "=hold"})) << holder.error();
    const auto waitStart = Clock::now();
    while (!tevratest::cameraControlled(kCameraAddress) && millisecondsSince(waitStart) < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(tevratest::cameraControlled(kCameraAddress)) << "the holder never opened the camera";

    // Four heartbeat time-outs while the holder's caller thread spins.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * camsdk::aravis::kDefaultHeartbeatMs));
    auto host = TevraCamera::createInstance(HaiKang);
    auto start = Clock::now();
    EXPECT_EQ(host->open(kHeldSerial), TevraCamera::OPEN_FAILED) << "the busy holder lost the camera";
    const double refusedMs = millisecondsSince(start);

    // Listed before the kill, so that the open meets the camera still held
    // and has to wait for it to let go.
    void* handle = nullptr;
    for (const deviceRecord& record : tevratest::listed(CAM_TRANSPORT_GIGE)) {
        if (tevratest::serialOf(record) != kHeldSerial) continue;
        ASSERT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK);
    }
    ASSERT_NE(handle, nullptr);
    std::unique_ptr<void, int (*)(void*)> destroy(handle, MV_CC_DestroyHandle);
    holder.kill();
    // The event is the open that succeeds; each try itself waits for the
    // camera to let go. The bound is far beyond the heartbeat so that a
    // loaded machine cannot miss it: how much longer than a free open this
    // takes is measured by tevra-bench-heartbeat (make bench-heartbeat).
    start = Clock::now();
    int status = MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0);
    int tries = 1;
    while (status != CAM_OK && millisecondsSince(start) < kAbandonedOpenBoundMs) {
        status = MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0);
        ++tries;
    }
    const double abandonedMs = millisecondsSince(start);
    ASSERT_EQ(status, CAM_OK) << "the killed holder's camera stays held: " << MV_CC_StatusName(status);
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
    std::printf(
        "[figures] heartbeat %u ms: busy holder kept the camera (second TevraCamera::open refused in %.0f ms, "
        "discovery included); after SIGKILL MV_CC_OpenDevice opened in %.0f ms (%d tries)\n",
        camsdk::aravis::kDefaultHeartbeatMs, refusedMs, abandonedMs, tries);
}

}  // namespace
}  // namespace tevratest
