// A USB3 camera unplugged while grabbing: the host hears DEVICE_LOST within
// 4 s, stopGrabbing and close release it at once, and once the camera is
// plugged back in under the same serial a new open works.

#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>

#include "Usb3Fixture.h"

namespace tevratest {
namespace {

constexpr double kLostWithinSeconds = 4.0;
// What "at once" allows for a call that must not wait on the lost camera.
constexpr double kPromptSeconds = 0.5;

class Usb3UnplugTest : public Usb3CameraTest {
protected:
    void SetUp() override {
        startAndOpen(kUsb3Cameras[0]);
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(camera->initCamera(), TevraCamera::OK);
        ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
        ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        cv::Mat image;
        ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    }

    // Grabs until a grab fails; that status, and when it came.
    Status grabUntilFailure(double& seconds) {
        const auto start = Clock::now();
        cv::Mat image;
        Status status = TevraCamera::OK;
        while (status == TevraCamera::OK && secondsSince(start) < 3 * kLostWithinSeconds) {
            status = camera->grabImage(image);
        }
        seconds = secondsSince(start);
        return status;
    }
};

TEST_F(Usb3UnplugTest, UnplugWhileGrabbingIsDeviceLostAndReleasesAtOnce) {
    ASSERT_TRUE(simulator.unplug()) << simulator.error();
    double seconds = 0;
    EXPECT_EQ(grabUntilFailure(seconds), TevraCamera::DEVICE_LOST);
    EXPECT_LT(seconds, kLostWithinSeconds);
    RecordProperty("secondsToDeviceLost", std::to_string(seconds));
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::DEVICE_LOST) << "lost for good";
    auto start = Clock::now();
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_LT(secondsSince(start), kPromptSeconds);
    start = Clock::now();
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_LT(secondsSince(start), kPromptSeconds);
}

TEST_F(Usb3UnplugTest, PluggedBackUnderTheSameSerialOpensAnew) {
    ASSERT_TRUE(simulator.unplug()) << simulator.error();
    double seconds = 0;
    ASSERT_EQ(grabUntilFailure(seconds), TevraCamera::DEVICE_LOST);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    ASSERT_TRUE(simulator.plug()) << simulator.error();

    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    EXPECT_EQ(serials, std::vector<std::string>{kUsb3Cameras[0].serial});
    ASSERT_EQ(camera->open(kUsb3Cameras[0].serial), TevraCamera::OK);
    ASSERT_EQ(camera->initCamera(), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

TEST_F(Usb3UnplugTest, SimulatorEndingIsDeviceLost) {
    simulator.stop();
    double seconds = 0;
    EXPECT_EQ(grabUntilFailure(seconds), TevraCamera::DEVICE_LOST);
    EXPECT_LT(seconds, kLostWithinSeconds);
    RecordProperty("secondsToDeviceLost", std::to_string(seconds));
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

}  // namespace
}  // namespace tevratest
