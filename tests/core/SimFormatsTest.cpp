// Simulated cameras in other pixel formats, through the camera object: a
// Bayer-only camera asked for RGB8 delivers BGR images, a Mono12p camera
// 16-bit ones with the pattern's values.

#include <opencv2/core.hpp>

#include "CameraFixture.h"

namespace {

class SimFormats : public CameraTest {
protected:
    void useCamera(const std::string& entry) {
        ASSERT_EQ(camtest::setSimCameras(entry), 1);
        ASSERT_EQ(camera->open("FMT"), TevraCamera::OK);
    }
};

TEST_F(SimFormats, BayerOnlyCameraAskedForRgbDeliversBgr) {
    useCamera("gige:FMT:64x48:0:BayerRG8+Mono8");
    EXPECT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    double held = 0;
    ASSERT_TRUE(camtest::simFeatureValue("FMT", "PixelFormat", held));
    EXPECT_EQ(held, CAM_PIXEL_BAYERRG8);
    // Said once, at warning level, through the log module.
    const auto warnings = log->messages(tevralog::Level::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("BayerRG8"), std::string::npos) << warnings[0];

    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    ASSERT_EQ(image.type(), CV_8UC3);
    ASSERT_EQ(image.size(), cv::Size(64, 48));
    // Away from the border the demosaiced colours are the RGB8 pattern's, in
    // blue, green, red order (the pattern is linear there, so interpolation is exact).
    for (int y = 2; y < 46; ++y) {
        for (int x = 2; x < 62; ++x) {
            const auto pixel = image.at<cv::Vec3b>(y, x);
            ASSERT_EQ(pixel, cv::Vec3b(static_cast<uchar>(x + y), static_cast<uchar>(y), static_cast<uchar>(x)))
                << "at " << x << "," << y;
        }
    }
}

TEST_F(SimFormats, CameraWithRgbKeepsRgb) {
    useCamera("gige:FMT:64x48:0:BayerRG8+RGB8");
    EXPECT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    double held = 0;
    ASSERT_TRUE(camtest::simFeatureValue("FMT", "PixelFormat", held));
    EXPECT_EQ(held, CAM_PIXEL_RGB8);
    EXPECT_TRUE(log->messages(tevralog::Level::Warn).empty());
}

TEST_F(SimFormats, Mono12pCameraDeliversSixteenBitValuesAsSent) {
    useCamera("usb3:FMT:63x47:0:Mono12p");  // odd width: rows are not byte-aligned in the packing
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    ASSERT_EQ(image.type(), CV_16UC1);
    ASSERT_EQ(image.size(), cv::Size(63, 47));
    for (int y = 0; y < 47; ++y) {
        for (int x = 0; x < 63; ++x) ASSERT_EQ(image.at<std::uint16_t>(y, x), (x + 2 * y) % 4096) << x << "," << y;
    }
}

}  // namespace
