// The host's scenario on every GigE Vision camera of the zoo, through the
// TevraCamera interface alone: listed, opened, set up, triggered by software
// (no frame before a trigger, exactly one per trigger), exposure and gain
// read back (and refused beyond their range), trigger delay within and
// beyond the camera's range, Mono8 and colour frames checked pixel by pixel
// against the simulator's patterns, free-running frames, stopped and closed; and a second host refused while the first
// holds it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "HostScenario.h"
#include "Processes.h"
#include "TestNames.h"
#include "TevraCamera.h"
#include "ZooFixture.h"

namespace tevratest {
namespace {

// TevraCamera::open of `serial` from a second host process.
Status openFromSecondHost(const std::string& serial) {
    tevratest::ChildProcess second;
    if (!second.start({ownExecutable()}, tevratest::withEnvironment({std::string(kRoleVariable) + "=" + serial}))) {
        ADD_FAILURE() << second.error();
        return TevraCamera::OK;
    }
    EXPECT_EQ(second.wait(), 0) << second.output();
    // Unread, the status is one that no open returns.
    long long status = std::numeric_limits<long long>::min();
    if (!(std::istringstream(second.output()) >> status)) ADD_FAILURE() << "no status from the second host";
    return status;
}

class ZooScenarioTest : public ZooTest {};

TEST_P(ZooScenarioTest, HostScenario) {
    const ZooCamera& c = GetParam();
    auto camera = TevraCamera::createInstance(HaiKang);
    runHostScenario(*camera, c, kWidth, kHeight);
}

TEST_P(ZooScenarioTest, SecondHostIsRefusedWhileTheFirstHoldsTheCamera) {
    const ZooCamera& c = GetParam();
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(c.serial), TevraCamera::OK);
    EXPECT_EQ(openFromSecondHost(c.serial), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(openFromSecondHost(c.serial), TevraCamera::OK) << "released, the camera opens from another host";
}

INSTANTIATE_TEST_SUITE_P(GigE, ZooScenarioTest, ::testing::ValuesIn(kGigECameras), CaseName());

}  // namespace
}  // namespace tevratest
