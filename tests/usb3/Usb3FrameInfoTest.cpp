// Frame information from a simulated USB3 Vision camera through the
// library's Aravis provider: the 64-bit block ids rise by one, and the
// device timestamps (nanoseconds on USB3 Vision) rise with them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "TevraCameraExtensions.h"
#include "Usb3Fixture.h"

namespace tevratest {
namespace {

using Usb3FrameInfoTest = Usb3CameraTest;

TEST_F(Usb3FrameInfoTest, IdsRiseByOneAndDeviceTimestampsRise) {
    startAndOpen(kUsb3Cameras[0]);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    std::vector<tevra::FrameInfo> frames(30);
    for (auto& info : frames) ASSERT_EQ(tevra::grabFrame(*camera, image, info, 10000), TevraCamera::OK);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(frames[i].hasDeviceTimestamp);
        EXPECT_EQ(frames[i].width, static_cast<std::uint32_t>(kWidth));
        EXPECT_EQ(frames[i].height, static_cast<std::uint32_t>(kHeight));
        if (i == 0) continue;
        EXPECT_EQ(frames[i].frameId, frames[i - 1].frameId + 1) << "frame " << i;
        EXPECT_EQ(frames[i].lostSincePrevious, 0u) << "frame " << i;
        EXPECT_GT(frames[i].deviceTimestampNs, frames[i - 1].deviceTimestampNs) << "frame " << i;
    }
    // Nanoseconds already: over 29 frame periods the camera's span is the
    // host's within a factor of two, where another unit would be off by 1000.
    const auto device = static_cast<double>(frames.back().deviceTimestampNs - frames.front().deviceTimestampNs);
    const auto host = static_cast<double>(frames.back().hostMonotonicNs - frames.front().hostMonotonicNs);
    EXPECT_GT(device, 0.5 * host);
    EXPECT_LT(device, 2.0 * host);
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
}

// A real camera's own chunk layout (FLIR's: a chunk per value, little-endian
// registers and tags) read back through the USB3 Vision stream.
TEST_F(Usb3FrameInfoTest, ChunksReadBackTheSettingsTheFrameIdAndTheDeviceTimestamp) {
    const ZooCamera& zoo = kUsb3Cameras[2];
    ASSERT_STREQ(zoo.name, "FLIR-BFS-U3-161S7M");
    startCamera(zoo);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(camera->open(zoo.serial), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->setExposureTime(2000.0f), TevraCamera::OK);
    ASSERT_EQ(camera->setGain(zoo.gain), TevraCamera::OK);
    ASSERT_EQ(tevra::setBoolFeature(*camera, "ChunkModeActive", true), TevraCamera::OK);
    for (const char* entry : {"Timestamp", "FrameID", "ExposureTime", "Gain"}) {
        ASSERT_EQ(tevra::setEnumFeature(*camera, "ChunkSelector", entry), TevraCamera::OK) << entry;
        ASSERT_EQ(tevra::setBoolFeature(*camera, "ChunkEnable", true), TevraCamera::OK) << entry;
    }
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    for (int i = 0; i < 3; ++i) {
        tevra::FrameInfo info;
        ASSERT_EQ(tevra::grabFrame(*camera, image, info, 10000), TevraCamera::OK);
        EXPECT_EQ(image.cols, kWidth);
        EXPECT_EQ(image.rows, kHeight);
        std::map<std::string, tevra::ChunkValue> chunks;
        for (const auto& chunk : info.chunks) chunks[chunk.name] = chunk;
        ASSERT_EQ(chunks.size(), 4u) << "frame " << i;
        EXPECT_NEAR(chunks["ExposureTime"].real, 2000.0, 1.0);
        EXPECT_NEAR(chunks["Gain"].real, zoo.gain, zoo.gainTolerance);
        EXPECT_EQ(static_cast<std::uint64_t>(chunks["FrameID"].integer), info.frameId);
        // USB3 Vision timestamps are nanoseconds, the chunk's too.
        EXPECT_EQ(static_cast<std::uint64_t>(chunks["Timestamp"].integer), info.deviceTimestampNs);
    }
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
}

}  // namespace
}  // namespace tevratest
