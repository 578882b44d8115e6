#pragma once

// The host's scenario on one zoo camera, through the TevraCamera interface
// alone, whatever transport serves it (GigE Vision in tests/zoo, USB3 Vision
// in tests/usb3): listed, opened, set up, triggered by software (no frame
// before a trigger, exactly one per trigger), exposure and gain read back (and
// refused beyond their range), trigger delay within and beyond the camera's
// range, Mono8 and colour frames checked pixel by pixel against the
// simulator's patterns, free-running frames, stopped and closed. The camera is
// served at `width` x `height`.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "PatternFormulas.h"
#include "TevraCamera.h"
#include "ZooCameras.h"

namespace tevratest {

inline void expectMonoPattern(const cv::Mat& image, int width, int height, const std::string& what) {
    ASSERT_EQ(image.type(), CV_8UC1) << what;
    ASSERT_EQ(image.cols, width) << what;
    ASSERT_EQ(image.rows, height) << what;
    const std::vector<unsigned> expected = monoValues(width, height, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(image.at<std::uint8_t>(y, x), expected[static_cast<std::size_t>(y * width + x)])
                << what << " at " << x << "," << y;
        }
    }
}

inline void expectColourPattern(const cv::Mat& image, int width, int height, const std::string& what) {
    ASSERT_EQ(image.type(), CV_8UC3) << what;
    ASSERT_EQ(image.cols, width) << what;
    ASSERT_EQ(image.rows, height) << what;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const cv::Vec3b expected(static_cast<std::uint8_t>(rgbAt(x, y, 'B')),
                                     static_cast<std::uint8_t>(rgbAt(x, y, 'G')),
                                     static_cast<std::uint8_t>(rgbAt(x, y, 'R')));
            ASSERT_EQ(image.at<cv::Vec3b>(y, x), expected) << what << " at " << x << "," << y;
        }
    }
}

inline void runHostScenario(TevraCamera& camera, const ZooCamera& c, int width, int height) {
    std::vector<std::string> serials;
    ASSERT_EQ(camera.enumerateDevices(serials), TevraCamera::OK);
    ASSERT_NE(std::find(serials.begin(), serials.end(), c.serial), serials.end()) << "not listed";
    ASSERT_EQ(camera.open(c.serial), TevraCamera::OK);
    EXPECT_EQ(camera.getSerialNumber(), c.serial);
    EXPECT_EQ(camera.initCamera(), TevraCamera::OK);

    // Trigger on, from software; Line0 only where the camera has it.
    ASSERT_EQ(camera.setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    if (c.hasLine0) {
        EXPECT_EQ(camera.setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0), TevraCamera::OK);
    } else {
        EXPECT_NE(camera.setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0), TevraCamera::OK)
            << "the camera has no Line0";
    }
    ASSERT_EQ(camera.setTriggerSource(TevraCamera::TRIGGER_SOURCE_SOFTWARE), TevraCamera::OK);

    // Exposure and gain read back as written, to the camera's resolution.
    ASSERT_EQ(camera.setExposureTime(2500.0f), TevraCamera::OK);
    EXPECT_NEAR(camera.getExposureTime(), 2500.0f, 1.0f);
    EXPECT_NE(camera.setExposureTime(2 * c.longestExposureUs), TevraCamera::OK) << "beyond the exposure range";
    EXPECT_NEAR(camera.getExposureTime(), 2500.0f, 1.0f) << "a refused exposure left the camera as it was";
    ASSERT_EQ(camera.setGain(c.gain), TevraCamera::OK);
    EXPECT_NEAR(camera.getGain(), c.gain, c.gainTolerance);

    // The delay within the camera's range is taken, one past it refused.
    EXPECT_EQ(camera.setTriggerDelay(2), TevraCamera::OK);
    EXPECT_EQ(camera.setTriggerDelay(c.largestDelayMs), TevraCamera::OK);
    EXPECT_NE(camera.setTriggerDelay(c.largestDelayMs + 1), TevraCamera::OK);
    EXPECT_EQ(camera.setTriggerDelay(0), TevraCamera::OK);

    // Mono8: nothing before a trigger, then exactly one frame per trigger.
    ASSERT_EQ(camera.setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
    ASSERT_EQ(camera.startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    EXPECT_EQ(camera.grabImage(image), TevraCamera::TIMEOUT) << "a frame came before any trigger";
    ASSERT_EQ(camera.triggerGrabImage(image), TevraCamera::OK);
    expectMonoPattern(image, width, height, "Mono8 frame");
    EXPECT_EQ(camera.grabImage(image), TevraCamera::TIMEOUT) << "one trigger gave a second frame";
    std::uint64_t previous = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(camera.triggerSoftware(), TevraCamera::OK);
        std::uint64_t number = 0;
        ASSERT_EQ(camera.getFrameNumber(number), TevraCamera::OK) << "trigger " << i;
        if (i > 0) {
            EXPECT_EQ(number, previous + 1) << "trigger " << i;
        }
        previous = number;
    }
    std::uint64_t frameWidth = 0;
    std::uint64_t frameHeight = 0;
    ASSERT_EQ(camera.triggerSoftware(), TevraCamera::OK);
    ASSERT_EQ(camera.getWidth(frameWidth), TevraCamera::OK);
    ASSERT_EQ(camera.triggerSoftware(), TevraCamera::OK);
    ASSERT_EQ(camera.getHeight(frameHeight), TevraCamera::OK);
    EXPECT_EQ(frameWidth, static_cast<std::uint64_t>(width));
    EXPECT_EQ(frameHeight, static_cast<std::uint64_t>(height));
    ASSERT_EQ(camera.stopGrabbing(), TevraCamera::OK);

    // Colour: RGB8 where the camera has it; a monochrome camera refuses it
    // and keeps sending Mono8.
    ASSERT_EQ(camera.setPixelFormat(TevraCamera::PIXEL_FORMAT_RGB8), TevraCamera::OK);
    ASSERT_EQ(camera.startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camera.triggerGrabImage(image), TevraCamera::OK);
    if (c.colour == Colour::Rgb8) {
        expectColourPattern(image, width, height, "colour frame");
    } else {
        expectMonoPattern(image, width, height, "frame after RGB8 was asked of a monochrome camera");
    }
    ASSERT_EQ(camera.stopGrabbing(), TevraCamera::OK);

    // Free-running at the camera's frame rate: consecutive frames, no trigger.
    ASSERT_EQ(camera.setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera.startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camera.getFrameNumber(previous), TevraCamera::OK);
    std::uint64_t next = 0;
    ASSERT_EQ(camera.getFrameNumber(next), TevraCamera::OK);
    EXPECT_EQ(next, previous + 1);
    EXPECT_EQ(camera.stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera.close(), TevraCamera::OK);
}

}  // namespace tevratest
