// The frame-information extension (TevraCameraExtensions.h) on simulated
// cameras: grabFrame and triggerGrabFrame deliver the frame as grabImage does
// and fill FrameInfo; failures leave it as it was; objects of another
// library are refused.

#include <chrono>

#include "CameraFixture.h"
#include "ForeignCamera.h"
#include "TevraCameraExtensions.h"

namespace {

using tevratest::ForeignCamera;

using tevra::FrameInfo;

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST_F(CameraTest, GrabFrameDeliversTheFrameWithItsInformation) {
    openGige();
    ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    FrameInfo info;
    for (std::uint64_t expected = 1; expected <= 3; ++expected) {
        const std::int64_t before = steadyNs();
        ASSERT_EQ(tevra::grabFrame(*camera, image, info), TevraCamera::OK);
        const std::int64_t after = steadyNs();
        EXPECT_EQ(info.frameId, expected);
        EXPECT_EQ(info.lostSincePrevious, 0u);
        EXPECT_EQ(info.width, 640u);
        EXPECT_EQ(info.height, 480u);
        EXPECT_EQ(info.pixelFormat, CAM_PIXEL_MONO8);
        EXPECT_TRUE(info.hasDeviceTimestamp);
        EXPECT_GT(info.deviceTimestampNs, 0u);
        EXPECT_GE(info.hostMonotonicNs, before);
        EXPECT_LE(info.hostMonotonicNs, after);
        EXPECT_TRUE(info.chunks.empty()) << "chunks are off by default";
        EXPECT_EQ(image.cols, 640);
        EXPECT_EQ(image.rows, 480);
        EXPECT_EQ(image.type(), CV_8UC1);
    }
}

TEST_F(CameraTest, FramesFetchedWithoutInformationAreNotCountedLost) {
    openAndGrab();
    cv::Mat image;
    FrameInfo info;
    ASSERT_EQ(tevra::grabFrame(*camera, image, info), TevraCamera::OK);
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    ASSERT_EQ(tevra::grabFrame(*camera, image, info), TevraCamera::OK);
    EXPECT_EQ(info.frameId, 3u);
    EXPECT_EQ(info.lostSincePrevious, 0u);
}

TEST_F(CameraTest, TriggerGrabFrameFetchesTheTriggeredFrame) {
    openGige();
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_SOFTWARE), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    FrameInfo info;
    ASSERT_EQ(tevra::triggerGrabFrame(*camera, image, info), TevraCamera::OK);
    EXPECT_EQ(info.frameId, 1u);
    ASSERT_EQ(tevra::triggerGrabFrame(*camera, image, info), TevraCamera::OK);
    EXPECT_EQ(info.frameId, 2u);
}

TEST_F(CameraTest, AFailedGrabFrameLeavesTheInformationAsItWas) {
    openGige();
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    FrameInfo info;
    info.frameId = 77;
    info.chunks.push_back({"Gain", true, 1, 1.5});
    EXPECT_EQ(tevra::grabFrame(*camera, image, info, 20), asStatus(CAM_E_TIMEOUT)) << "no trigger, no frame";
    EXPECT_EQ(info.frameId, 77u);
    ASSERT_EQ(info.chunks.size(), 1u);
}

TEST_F(CameraTest, GrabFrameFetchesWithItsInformationInOneCall) {
    openAndGrab();
    camtest::recordCalls(true);
    cv::Mat image;
    FrameInfo info;
    ASSERT_EQ(tevra::grabFrame(*camera, image, info, 250), TevraCamera::OK);
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    camtest::recordCalls(false);
    const std::vector<std::string> expected = {"MV_CC_GetImageBufferWithInfo 250", "MV_CC_FreeImageBuffer",
                                               "MV_CC_GetImageBuffer 1000", "MV_CC_FreeImageBuffer"};
    EXPECT_EQ(camtest::calls(), expected) << "grabImage fetches as before";
    camtest::failNext("MV_CC_GetImageBufferWithInfo", 1, CAM_E_DEVICE_LOST);
    info.frameId = 99;
    EXPECT_EQ(tevra::grabFrame(*camera, image, info), asStatus(CAM_E_DEVICE_LOST));
    EXPECT_EQ(info.frameId, 99u);
}

TEST(FrameInfoExtension, ObjectsOfAnotherLibraryAreUnsupported) {
    ForeignCamera foreign;
    cv::Mat image;
    FrameInfo info;
    EXPECT_EQ(tevra::grabFrame(foreign, image, info), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::triggerGrabFrame(foreign, image, info), tevra::UNSUPPORTED);
}

}  // namespace
