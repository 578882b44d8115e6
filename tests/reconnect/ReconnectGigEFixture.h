#pragma once

// A GigE Vision camera simulator as a process of its own on 127.0.0.1
// (Aravis's arv-fake-gv-camera-0.8), which a test kills and starts again, as a
// camera is unplugged or powered off. Only inside the loopback-only
// namespace that main set up.

#include <gtest/gtest.h>

#include <string>

#include "LoopbackNamespace.h"
#include "Processes.h"
#include "TestMain.h"

namespace tevratest {

constexpr const char* kGigESerial = "GV-RECONNECT";

class ReconnectGigETest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        if (setUpFailed()) return;
        ASSERT_TRUE(simulator.start()) << simulator.error();
    }

    tevratest::FakeCameraProcess simulator{kGigESerial};
};

}  // namespace tevratest
