// The host's scenario on each USB3 zoo camera, through TevraCamera alone:
// open by serial, initCamera, software trigger (no frame before a trigger,
// exactly one per trigger), exposure and gain round trips, trigger delay,
// Mono8 and a colour format checked against the pattern, stop, close.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "PatternFormulas.h"
#include "Usb3Fixture.h"

namespace usb3test {
namespace {

cv::Mat monoPattern(int width, int height) {
    cv::Mat image(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>((x + 2 * y) % 256);
    }
    return image;
}

// The RGB pattern as the library delivers colour: blue, green, red.
cv::Mat colourPattern(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<std::uint8_t>(rgbAt(x, y, 'B') % 256),
                                                  static_cast<std::uint8_t>(rgbAt(x, y, 'G') % 256),
                                                  static_cast<std::uint8_t>(rgbAt(x, y, 'R') % 256));
        }
    }
    return image;
}

class Usb3ScenarioTest : public Usb3CameraTest, public ::testing::WithParamInterface<ZooCase> {
protected:
    void SetUp() override {
        startCamera(GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(camera->open(GetParam().serial), TevraCamera::OK);
        ASSERT_EQ(camera->initCamera(), TevraCamera::OK);
        ASSERT_EQ(camera->getSerialNumber(), GetParam().serial);
    }

    // Software-triggered grabbing: `count` triggers, each giving exactly one
    // frame that `check` inspects.
    template <typename Check>
    void grabTriggered(int count, Check check) {
        ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
        ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        cv::Mat image;
        EXPECT_EQ(camera->grabImage(image), TevraCamera::TIMEOUT) << "a frame before any trigger";
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(camera->triggerSoftware(), TevraCamera::OK) << "trigger " << i;
            ASSERT_EQ(camera->grabImage(image), TevraCamera::OK) << "trigger " << i;
            check(image, i);
            cv::Mat extra;
            EXPECT_EQ(camera->grabImage(extra), TevraCamera::TIMEOUT) << "a second frame for trigger " << i;
        }
        EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    }
};

TEST_P(Usb3ScenarioTest, Mono8FramesFollowThePatternOnePerTrigger) {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    ASSERT_EQ(camera->getWidth(width), TevraCamera::OK);
    ASSERT_EQ(camera->getHeight(height), TevraCamera::OK);
    ASSERT_GT(width, 0u);
    ASSERT_GT(height, 0u);
    ASSERT_EQ(camera->setPixelFormat(0), TevraCamera::OK);
    const cv::Mat expected = monoPattern(static_cast<int>(width), static_cast<int>(height));
    std::uint64_t lastFrame = 0;
    grabTriggered(3, [&](const cv::Mat& image, int i) {
        ASSERT_EQ(image.type(), CV_8UC1) << "trigger " << i;
        ASSERT_EQ(image.size(), expected.size()) << "trigger " << i;
        EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0) << "trigger " << i;
        std::uint64_t frame = 0;
        ASSERT_EQ(camera->getFrameNumber(frame), TevraCamera::OK);
        EXPECT_EQ(frame, lastFrame + 1) << "trigger " << i;
        lastFrame = frame;
    });
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

TEST_P(Usb3ScenarioTest, ColourFramesFollowThePattern) {
    if (!GetParam().colour) GTEST_SKIP() << GetParam().file << " is a monochrome camera";
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    ASSERT_EQ(camera->getWidth(width), TevraCamera::OK);
    ASSERT_EQ(camera->getHeight(height), TevraCamera::OK);
    ASSERT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    const cv::Mat expected = colourPattern(static_cast<int>(width), static_cast<int>(height));
    grabTriggered(2, [&](const cv::Mat& image, int i) {
        ASSERT_EQ(image.type(), CV_8UC3) << "trigger " << i;
        ASSERT_EQ(image.size(), expected.size()) << "trigger " << i;
        EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0) << "trigger " << i;
    });
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

TEST_P(Usb3ScenarioTest, ExposureAndGainRoundTrip) {
    for (float exposure : {5000.0f, 20000.0f}) {
        ASSERT_EQ(camera->setExposureTime(exposure), TevraCamera::OK) << exposure;
        EXPECT_NEAR(camera->getExposureTime(), exposure, exposure * 0.01f) << exposure;
    }
    for (float gain : {6.0f, 1.5f}) {
        ASSERT_EQ(camera->setGain(gain), TevraCamera::OK) << gain;
        EXPECT_NEAR(camera->getGain(), gain, 0.1f) << gain;
    }
}

TEST_P(Usb3ScenarioTest, TriggerDelayWithinTheCameraRangeIsTaken) {
    EXPECT_EQ(camera->setTriggerDelay(0), TevraCamera::OK);
    EXPECT_EQ(camera->setTriggerDelay(2), TevraCamera::OK);
    // Far beyond any of these cameras' trigger delay range.
    EXPECT_NE(camera->setTriggerDelay(3600 * 1000), TevraCamera::OK);
}

INSTANTIATE_TEST_SUITE_P(Zoo, Usb3ScenarioTest, ::testing::ValuesIn(kZooCameras), caseName);

}  // namespace
}  // namespace usb3test
