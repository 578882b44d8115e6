#pragma once

// The USB3 Vision tests: tevra-camsim's USB3 front end serving the zoo's USB3
// cameras, reached by the aravis provider through the test libusb
// (support/TestUsbStack.h). The aravis provider also runs GigE Vision
// discovery when it lists cameras, so main (Usb3Main.cpp) first moves the
// process into a loopback-only network namespace; every test that lists
// cameras is skipped where none can be made.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "TestUsbStack.h"
#include "TevraCamera.h"
#include "Usb3Simulator.h"
#include "ZooCameras.h"

namespace tevratest {

using tevratest::Colour;
using tevratest::ZooCamera;

// Why tests that list cameras cannot run here; empty when they can.
inline std::string& namespaceProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

// The variable that makes the test binary a second host process: "open:SERIAL"
// opens that camera through a camera object, prints "status <Status>", waits
// for its stdin to close, then closes the camera.
constexpr const char* kRoleVariable = "TEVRA_USB3_TEST_ROLE";

// A region of interest that keeps frames small.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline std::string cameraName(const ::testing::TestParamInfo<ZooCamera>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

// Skips the test where cameras cannot be listed, and checks that the process
// talks to simulated USB only.
inline void requireTestUsbStack() {
    if (!namespaceProblem().empty()) GTEST_SKIP() << namespaceProblem();
    ASSERT_TRUE(testUsbStackLoaded()) << "libusb comes from " << loadedLibusbPath();
}

// One simulated zoo camera, exposed alone, and a camera object.
class Usb3CameraTest : public ::testing::Test {
protected:
    void startCamera(const ZooCamera& zoo) {
        requireTestUsbStack();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(simulator.startZoo(zoo.name, zoo.serial,
                                       {"Width=" + std::to_string(kWidth), "Height=" + std::to_string(kHeight)}))
            << simulator.error();
        exposeSimulators({&simulator});
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override {
        if (camera) camera->close();
        camera.reset();
    }

    Usb3Simulator simulator;  // declared first: outlives the camera
    std::shared_ptr<TevraCamera> camera;
};

}  // namespace tevratest
