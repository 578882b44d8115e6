// The heartbeat (AravisHeartbeat.h) against tevra-camsim, which counts only
// its controller's packets as heartbeats: a host that lives keeps the camera
// while its caller's thread is too busy to call the library, and a host
// killed with SIGKILL leaves a camera that another host opens within about
// a second more than a free open takes, even when it meets the camera still
// held. The holder is this binary run again
// (kRoleVariable=hold, HostileMain.cpp), in the same namespace.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "AravisHeartbeat.h"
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

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether the camera has a controller, by a read from our own socket (not
// counted as a heartbeat by this camera).
bool controlled() {
    camsdk::aravis::GvcpProbe probe(kCameraAddress);
    std::uint32_t privilege = 0;
    return probe.readRegister(gigevision::reg::kControlPrivilege, privilege, 200, 3) ==
               camsdk::aravis::ProbeAnswer::Value &&
           (privilege & (gigevision::kPrivilegeControl | gigevision::kPrivilegeExclusive)) != 0;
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
    ASSERT_TRUE(holder.start({ownExecutable()}, tevratest::withEnvironment({std::string(kRoleVariable) + "=hold"})))
        << holder.error();
    const auto waitStart = Clock::now();
    while (!controlled() && millisecondsSince(waitStart) < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(controlled()) << "the holder never opened the camera";

    // Four heartbeat time-outs while the holder's caller thread spins.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * camsdk::aravis::kDefaultHeartbeatMs));
    auto host = TevraCamera::createInstance(HaiKang);
    auto start = Clock::now();
    EXPECT_EQ(host->open(kHeldSerial), TevraCamera::OPEN_FAILED) << "the busy holder lost the camera";
    const double refusedMs = millisecondsSince(start);

    // Listed before the kill, so that the open meets the camera still held
    // and has to wait for it to let go.
    const tevratest::Handle handle = tevratest::handleFor(kHeldSerial, CAM_TRANSPORT_GIGE);
    ASSERT_NE(handle, nullptr);
    holder.kill();
    start = Clock::now();
    EXPECT_EQ(MV_CC_OpenDevice(handle.get(), CAM_ACCESS_EXCLUSIVE, 0), CAM_OK)
        << "the killed holder's camera stays held";
    const double abandonedMs = millisecondsSince(start);
    EXPECT_EQ(MV_CC_CloseDevice(handle.get()), CAM_OK);

    start = Clock::now();
    EXPECT_EQ(MV_CC_OpenDevice(handle.get(), CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    const double freeMs = millisecondsSince(start);
    EXPECT_EQ(MV_CC_CloseDevice(handle.get()), CAM_OK);
    EXPECT_LT(abandonedMs, freeMs + 1500) << "more than about a second beyond a free open";
    std::printf(
        "[figures] heartbeat %u ms: busy holder kept the camera (second TevraCamera::open refused in %.0f ms, "
        "discovery included); after SIGKILL MV_CC_OpenDevice opened in %.0f ms; a free one %.0f ms\n",
        camsdk::aravis::kDefaultHeartbeatMs, refusedMs, abandonedMs, freeMs);
}

}  // namespace
}  // namespace tevratest
