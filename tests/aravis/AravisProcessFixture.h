#pragma once

// The tests against Aravis's GigE Vision simulator run as a process of its own
// (arv-fake-gv-camera-0.8 on 127.0.0.1, Aravis's own device description):
// what a camera on the network can do that one inside the process cannot. It
// dies, another host holds it, its packets get lost.
//
// main (AravisProcessMain.cpp) first moves the test process into a private
// network namespace with only loopback; the simulator and the second test
// process it starts inherit that namespace. Every test is skipped where no
// such namespace can be made, or where the simulator is not installed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Processes.h"

namespace tevratest {

constexpr const char* kProcessSerial = "GV42";

// The environment variable that makes the test binary a second host process
// (AravisProcessMain.cpp): "open" opens kProcessSerial once through the camera
// library and once through a camera object, prints one line
// "status <Status> ms <elapsed> deviceStatus <code> deviceMs <elapsed> reason
// <log line>" and exits.
constexpr const char* kRoleVariable = "TEVRA_ARAVIS_PROCESS_ROLE";

// Why the tests cannot run here; empty when they can.
inline std::string& processTestProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class AravisProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!processTestProblem().empty()) GTEST_SKIP() << processTestProblem();
        ASSERT_TRUE(camera.start()) << camera.error();
    }

    tevratest::FakeCameraProcess camera{kProcessSerial};
};

}  // namespace tevratest
