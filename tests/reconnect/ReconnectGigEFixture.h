#pragma once

// A GigE Vision camera simulator as a process of its own on 127.0.0.1
// (Aravis's arv-fake-gv-camera-0.8), which a test kills and starts again, as a
// camera is unplugged or powered off. Only inside the loopback-only
// namespace that main set up.

#include <gtest/gtest.h>

#include <string>

#include "LoopbackNamespace.h"
#include "Processes.h"

namespace tevratest {

constexpr const char* kGigESerial = "GV-RECONNECT";

// Why the tests cannot run here; empty when they can.
inline std::string& gigeProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

class ReconnectGigETest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gigeProblem().empty()) GTEST_SKIP() << gigeProblem();
        ASSERT_EQ(tevratest::networkInterfaces(), "lo");  // discovery only where loopback is all there is
        ASSERT_TRUE(simulator.start()) << simulator.error();
    }

    tevratest::FakeCameraProcess simulator{kGigESerial};
};

}  // namespace tevratest
