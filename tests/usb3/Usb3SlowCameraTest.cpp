// A camera slower than the response time it announces: each answer is
// preceded by a pending acknowledge, and the host waits for it rather than
// giving up or reporting the camera lost.

#include <gtest/gtest.h>

#include "Usb3Fixture.h"

namespace tevratest {
namespace {

// Half again the simulator's announced maximum response time (100 ms), past
// which a host stops waiting for an answer that was not announced.
constexpr std::chrono::milliseconds kSlowAnswer(150);

class Usb3SlowCameraTest : public Usb3CameraTest {
protected:
    void SetUp() override {
        startAndOpen(kUsb3Cameras[0]);
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(simulator.setResponseDelay(kSlowAnswer)) << simulator.error();
    }
};

TEST_F(Usb3SlowCameraTest, SettingsRoundTripThroughPendingAcknowledges) {
    ASSERT_EQ(camera->setExposureTime(4000.0f), TevraCamera::OK);
    EXPECT_NEAR(camera->getExposureTime(), 4000.0f, 1.0f);
    EXPECT_EQ(camera->close(), TevraCamera::OK) << "still the same open camera, not lost";
}

}  // namespace
}  // namespace tevratest
