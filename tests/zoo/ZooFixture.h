#pragma once

// One zoo camera served by tevra-camsim for each test, with a 640 x 480
// region of interest so that frames stay small: a GigE Vision camera on
// 127.0.0.1 inside the test binary's loopback-only namespace (ZooMain.cpp),
// or a USB3 Vision camera behind the test libusb, which the binary runs with.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "TestUsbStack.h"
#include "Usb3Simulator.h"
#include "ZooCameras.h"
#include "ZooCamsim.h"

namespace tevratest {

// Set to a serial, it makes the test binary a second host that opens that
// camera once and prints the status of TevraCamera::open.
constexpr const char* kRoleVariable = "TEVRA_ZOO_SECOND_HOST";

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Why the tests cannot run here; empty when they can.
inline std::string& zooProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

class ZooTest : public ::testing::TestWithParam<ZooCamera> {
protected:
    void SetUp() override {
        if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
        const ZooCamera& camera = GetParam();
        const std::vector<std::string> region = {"Width=" + std::to_string(kWidth),
                                                 "Height=" + std::to_string(kHeight)};
        if (camera.transport == Transport::GigE) {
            exposeSimulators({});  // no USB3 camera beside it
            ASSERT_TRUE(simulator.start(camera.name, camera.serial, region)) << simulator.error();
            return;
        }
        ASSERT_TRUE(testUsbStackLoaded()) << "libusb comes from " << loadedLibusbPath();
        ASSERT_TRUE(usbSimulator.startZoo(camera.name, camera.serial, region)) << usbSimulator.error();
        exposeSimulators({&usbSimulator});
    }

    ZooCamsim simulator;         // a GigE Vision camera
    Usb3Simulator usbSimulator;  // a USB3 Vision camera
};

// The GigE Vision cameras, then the USB3 Vision ones.
inline std::vector<ZooCamera> everyZooCamera() {
    std::vector<ZooCamera> cameras(std::begin(kGigECameras), std::end(kGigECameras));
    cameras.insert(cameras.end(), std::begin(kUsb3Cameras), std::end(kUsb3Cameras));
    return cameras;
}

}  // namespace tevratest
