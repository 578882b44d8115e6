// The host's scenario on every USB3 Vision camera of the zoo, through the
// TevraCamera interface alone, as tests/zoo runs it on the GigE ones: listed,
// opened by serial, set up, triggered by software (no frame before a trigger,
// exactly one per trigger), exposure and gain read back (and refused beyond
// their range), trigger delay within and beyond the camera's range, Mono8 and
// colour frames checked pixel by pixel against the simulator's patterns,
// free-running frames, stopped and closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "HostScenario.h"
#include "Usb3Fixture.h"

namespace tevratest {
namespace {

class Usb3ScenarioTest : public Usb3CameraTest, public ::testing::WithParamInterface<ZooCamera> {
protected:
    void SetUp() override { startCamera(GetParam()); }
};

TEST_P(Usb3ScenarioTest, HostScenario) {
    const ZooCamera& c = GetParam();
    tevratest::runHostScenario(*camera, c, kWidth, kHeight);
}

INSTANTIATE_TEST_SUITE_P(Usb3, Usb3ScenarioTest, ::testing::ValuesIn(kUsb3Cameras), cameraName);

}  // namespace
}  // namespace tevratest
