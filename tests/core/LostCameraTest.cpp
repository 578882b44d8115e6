// A camera that stops answering, through the camera object: operations say
// DEVICE_LOST at once, stop and close succeed, and the camera opens again once
// it is back.

#include <chrono>

#include "CameraFixture.h"
#include "tevracamsdk/CameraLibrary.h"

namespace {

using LostCamera = CameraTest;

long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(LostCamera, IsReportedAsLostAndClosesCleanly) {
    EXPECT_EQ(TevraCamera::DEVICE_LOST, asStatus(CAM_E_DEVICE_LOST));
    EXPECT_EQ(TevraCamera::TIMEOUT, asStatus(CAM_E_TIMEOUT));
    openAndGrab();
    cv::Mat image;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    ASSERT_EQ(camtest::setCameraLost(GIGE_SERIAL, true), CAM_OK);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->grabImage(image), TevraCamera::DEVICE_LOST);
    EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::DEVICE_LOST);
    std::uint64_t width = 1;
    EXPECT_EQ(camera->getWidth(width), TevraCamera::DEVICE_LOST);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(camera->setExposureTime(500), TevraCamera::DEVICE_LOST);
    EXPECT_EQ(camera->getGain(), 0.0f);
    EXPECT_LT(msSince(start), 1000);  // no fetch waited out its time-out

    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::NOT_FOUND);  // unplugged: not listed

    ASSERT_EQ(camtest::setCameraLost(GIGE_SERIAL, false), CAM_OK);
    openAndGrab();
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);
}

TEST_F(LostCamera, ClosingWhileGrabbingReleasesEverything) {
    openAndGrab();
    ASSERT_EQ(camtest::setCameraLost(GIGE_SERIAL, true), CAM_OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camtest::counters().devicesOpen, 0u);
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
}

}  // namespace
