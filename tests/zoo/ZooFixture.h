#pragma once

// One zoo camera served by tevra-camsim for each test, on 127.0.0.1 inside
// the test binary's loopback-only namespace (ZooMain.cpp), with a 640 x 480
// region of interest so that frames stay small.

#include <gtest/gtest.h>

#include <string>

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
        ASSERT_TRUE(simulator.start(camera.name, camera.serial,
                                    {"Width=" + std::to_string(kWidth), "Height=" + std::to_string(kHeight)}))
            << simulator.error();
    }

    ZooCamsim simulator;
};

}  // namespace tevratest
