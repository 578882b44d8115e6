// Simulated cameras in other pixel formats, through the camera object: a
// Bayer-only camera asked for RGB8 delivers BGR images, a Mono12p camera
// 16-bit ones with the pattern's values, and every format the conversion
// takes is selected by its PFNC code.

#include <iterator>
#include <string>

#include <opencv2/core.hpp>

#include "tevracamsdk/PixelFormats.h"

#include "CameraFixture.h"

namespace {

class SimFormats : public CameraTest {
protected:
    void useCamera(const std::string& entry) {
        ASSERT_EQ(camtest::setSimCameras(entry), 1);
        ASSERT_EQ(camera->open("FMT"), TevraCamera::OK);
    }

    double heldFormat() {
        double held = 0;
        EXPECT_TRUE(camtest::simFeatureValue("FMT", "PixelFormat", held));
        return held;
    }
};

// The image type the interface gives a format, by the rules of its header.
int imageTypeOf(const std::string& name) {
    const bool eightBit = name.find("8") != std::string::npos && name.find("Mono") == std::string::npos;
    if (name == "Mono8") return CV_8UC1;
    if (name.rfind("Mono", 0) == 0) return CV_16UC1;
    if (name.rfind("Bayer", 0) == 0) return eightBit ? CV_8UC3 : CV_16UC3;
    return CV_8UC3;  // RGB8, BGR8, YUV 4:2:2
}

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

TEST_F(SimFormats, EveryFormatTheConversionTakesIsSelectedByItsCode) {
    // The interface's list is the camera library's, name for name.
    ASSERT_EQ(std::size(TEVRA_PIXEL_FORMATS), std::size(CAM_PIXEL_FORMAT_NAMES));
    for (const auto& format : TEVRA_PIXEL_FORMATS) {
        SCOPED_TRACE(format.name);
        const char* libraryName = camPixelFormatName(static_cast<std::uint32_t>(format.code));
        ASSERT_NE(libraryName, nullptr);
        EXPECT_STREQ(libraryName, format.name);

        camera = TevraCamera::createInstance(HaiKang);
        const char* other = std::string(format.name) == "Mono8" ? "BGR8" : "Mono8";
        useCamera(std::string("usb3:FMT:64x48:0:") + other + "+" + format.name);
        log->clear();
        EXPECT_EQ(camera->setPixelFormat(format.code), TevraCamera::OK);
        EXPECT_EQ(heldFormat(), static_cast<double>(format.code));
        EXPECT_TRUE(log->messages(tevralog::Level::Warn).empty());
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        cv::Mat image;
        EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);
        EXPECT_EQ(image.type(), imageTypeOf(format.name));
        EXPECT_EQ(image.size(), cv::Size(64, 48));
        EXPECT_EQ(camera->close(), TevraCamera::OK);
    }
}

TEST_F(SimFormats, TwelveBitFormatsArriveAsSixteenBitImagesWithTheValuesSent) {
    useCamera("gige:FMT:64x48:0:Mono8+Mono12+BayerGB12");
    EXPECT_EQ(camera->setPixelFormat(static_cast<int>(CAM_PIXEL_MONO12)), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat mono;
    ASSERT_EQ(camera->grabImage(mono), TevraCamera::OK);
    ASSERT_EQ(mono.type(), CV_16UC1);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(mono.at<std::uint16_t>(y, x), x + 2 * y) << x << "," << y;
    }
    ASSERT_EQ(camera->stopGrabbing(), TevraCamera::OK);

    EXPECT_EQ(camera->setPixelFormat(static_cast<int>(CAM_PIXEL_BAYERGB12)), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat colour;
    ASSERT_EQ(camera->grabImage(colour), TevraCamera::OK);
    ASSERT_EQ(colour.type(), CV_16UC3);
    // The RGB8 pattern times 16, blue-green-red; exact away from the border.
    for (int y = 2; y < 46; ++y) {
        for (int x = 2; x < 62; ++x) {
            const cv::Vec3w expected(static_cast<std::uint16_t>((x + y) * 16), static_cast<std::uint16_t>(y * 16),
                                     static_cast<std::uint16_t>(x * 16));
            ASSERT_EQ(colour.at<cv::Vec3w>(y, x), expected) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(log->messages(tevralog::Level::Warn).empty());
}

TEST_F(SimFormats, AFormatTheCameraLacksIsARefusalAndOtherValuesAreUnsupported) {
    useCamera("gige:FMT:64x48:0:Mono8+RGB8");
    EXPECT_EQ(camera->setPixelFormat(static_cast<int>(CAM_PIXEL_BAYERRG12)), TevraCamera::OK);
    EXPECT_EQ(log->messages(tevralog::Level::Warn),
              std::vector<std::string>{"error: Set PixelFormat fail [80000021]\n"});
    EXPECT_EQ(heldFormat(), CAM_PIXEL_MONO8);

    // Neither selector nor a code the conversion takes: nothing reaches the library.
    for (int value : {2, -1, 0x01080002 /* a PFNC code, Mono8s */, 0x0210003B /* another */, 0x02180014 + 1000}) {
        SCOPED_TRACE(value);
        log->clear();
        camtest::resetCalls();
        EXPECT_EQ(camera->setPixelFormat(value), TevraCamera::OK);
        EXPECT_EQ(camtest::callCount(), 0u);
        EXPECT_EQ(log->messages(tevralog::Level::Warn), std::vector<std::string>{"error: Unsupport PixelFormat\n"});
    }
    EXPECT_EQ(heldFormat(), CAM_PIXEL_MONO8);
}

}  // namespace
