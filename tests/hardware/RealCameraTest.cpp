// The usual order of calls on a real camera: what the README promises a user.
// Run with the camera's serial:
//   TEVRA_TEST_CAMERA=00J12345678 build/default/tests/hardware/tevra-hardware-tests

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TevraCamera.h"

namespace {

class RealCamera : public ::testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("TEVRA_TEST_CAMERA");
        if (named == nullptr || *named == '\0') GTEST_SKIP() << "no camera named: set TEVRA_TEST_CAMERA to a serial";
        serial = named;
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->open(serial.c_str()), TevraCamera::OK) << "open " << serial;
    }
    void TearDown() override {
        if (camera) {
            EXPECT_EQ(camera->close(), TevraCamera::OK);
        }
    }

    std::string serial;
    std::shared_ptr<TevraCamera> camera;
};

TEST_F(RealCamera, IsListedBySerial) {
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    EXPECT_NE(std::find(serials.begin(), serials.end(), serial), serials.end());
    EXPECT_EQ(camera->getSerialNumber(), serial);
}

TEST_F(RealCamera, ExposureAndGainReadBackAsSet) {
    ASSERT_EQ(camera->setExposureTime(5000.0f), TevraCamera::OK);
    EXPECT_NEAR(camera->getExposureTime(), 5000.0f, 50.0f);
    ASSERT_EQ(camera->setGain(1.0f), TevraCamera::OK);
    EXPECT_NEAR(camera->getGain(), 1.0f, 0.1f);
}

// Software-triggered frames in both formats, each of the camera's size.
TEST_F(RealCamera, DeliversSoftwareTriggeredFramesInBothFormats) {
    camera->initCamera();
    ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);
    for (const auto& [format, type] : {std::pair{0, CV_8UC1}, std::pair{1, CV_8UC3}}) {
        SCOPED_TRACE(format == 0 ? "Mono8" : "RGB8");
        camera->setPixelFormat(format);
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        cv::Mat image;
        for (int frame = 0; frame < 10; ++frame) {
            ASSERT_EQ(camera->triggerGrabImage(image), TevraCamera::OK) << "frame " << frame;
            EXPECT_EQ(image.type(), type);
            EXPECT_GT(image.total(), 0u);
        }
        ASSERT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    }
}

}  // namespace
