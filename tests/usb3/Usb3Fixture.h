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

namespace usb3test {

// Why tests that list cameras cannot run here; empty when they can.
inline std::string& namespaceProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

// The variable that makes the test binary a second host process: "open:SERIAL"
// opens that camera through a camera object, prints "status <Status>", waits
// for its stdin to close, then closes the camera.
constexpr const char* kRoleVariable = "TEVRA_USB3_TEST_ROLE";

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ZooCase {
    const char* file;    // tests/cameras/<file>.xml and .seed
    const char* serial;  // the serial the simulator reports
    bool colour;         // whether the camera has a colour format
};

// The zoo's USB3 cameras.
inline const ZooCase kZooCameras[] = {
    {"PGR_GS3_U3_51S5C", "U3GS351", true},
    {"FLIR_FL3_U3_13S2C", "U3FL313", true},
    {"FLIR-BFS-U3-161S7M", "U3BFS161", false},
};

inline std::string caseName(const ::testing::TestParamInfo<ZooCase>& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

// One simulated zoo camera, exposed alone, and a camera object.
class Usb3CameraTest : public ::testing::Test {
protected:
    void startCamera(const ZooCase& zoo) {
        if (!namespaceProblem().empty()) GTEST_SKIP() << "no loopback-only network namespace: " << namespaceProblem();
        ASSERT_TRUE(testUsbStackLoaded()) << "libusb comes from " << loadedLibusbPath();
        ASSERT_TRUE(simulator.start(zooPath(std::string(zoo.file) + ".xml"), zooPath(std::string(zoo.file) + ".seed"),
                                    zoo.serial))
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

}  // namespace usb3test
