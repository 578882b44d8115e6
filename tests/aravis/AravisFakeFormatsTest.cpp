// Colour and deep frames from a camera we did not describe: Aravis's
// in-process fake camera offers Bayer 8-bit and Mono16, lent by the Aravis
// provider with their own pixel types and converted by the camera object's
// frame conversion into CV_8UC3 (BGR) and CV_16UC1 images.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <opencv2/core.hpp>

#include "AravisTestSupport.h"
#include "TestNetwork.h"
#include "haikang/conversion/FrameConversion.h"
#include "tevracamsdk/TestControl.h"

namespace {

using namespace tevratest;

struct FormatCase {
    const char* label;
    std::uint32_t pixelType;
    int matType;
};

class AravisFakeFormatsTest : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::AravisFake);  // the fake camera alone: no network
        camtest::reset();
        const auto records = listed();
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_OK);
        ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    }

    void TearDown() override {
        MV_CC_DestroyHandle(handle);
        EXPECT_EQ(camtest::counters().buffersLent, 0u);
    }

    void* handle = nullptr;
};

TEST_P(AravisFakeFormatsTest, FramesArriveConverted) {
    const FormatCase& c = GetParam();
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", c.pixelType), CAM_OK);
    unsigned held = 0;
    ASSERT_EQ(MV_CC_GetEnumValue(handle, "PixelFormat", &held), CAM_OK);
    EXPECT_EQ(held, c.pixelType);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    frameOut frame{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 2000), CAM_OK);
    EXPECT_EQ(frame.pixelType, c.pixelType);
    const frameOut sent = frame;
    std::vector<std::uint8_t> bytes(frame.buffer, frame.buffer + frame.frameLength);
    cv::Mat image;
    const Status converted = tevra::convertFrame(frame, image);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    ASSERT_EQ(converted, TevraCamera::OK);
    EXPECT_EQ(image.type(), c.matType);
    EXPECT_EQ(image.cols, sent.width);
    EXPECT_EQ(image.rows, sent.height);
    if (c.pixelType == CAM_PIXEL_MONO16) {
        // Values as sent: the 16-bit little-endian words of the buffer.
        for (int y = 0; y < image.rows; y += 37) {
            for (int x = 0; x < image.cols; x += 29) {
                std::uint16_t word = 0;
                std::memcpy(&word, &bytes[(static_cast<std::size_t>(y) * image.cols + x) * 2], sizeof word);
                ASSERT_EQ(image.at<std::uint16_t>(y, x), word) << x << "," << y;
            }
        }
    } else {
        // A demosaiced colour frame: not blank, and not grey (the fake camera
        // paints a colour map).
        cv::Scalar mean = cv::mean(image);
        EXPECT_GT(mean[0] + mean[1] + mean[2], 0.0);
        EXPECT_NE(mean[0], mean[2]);
    }
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
}

INSTANTIATE_TEST_SUITE_P(Formats, AravisFakeFormatsTest,
                         ::testing::Values(FormatCase{"BayerRG8", CAM_PIXEL_BAYERRG8, CV_8UC3},
                                           FormatCase{"BayerGR8", CAM_PIXEL_BAYERGR8, CV_8UC3},
                                           FormatCase{"BayerGB8", CAM_PIXEL_BAYERGB8, CV_8UC3},
                                           FormatCase{"BayerBG8", CAM_PIXEL_BAYERBG8, CV_8UC3},
                                           FormatCase{"Mono16", CAM_PIXEL_MONO16, CV_16UC1}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
