#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chrono>

#include <opencv2/core.hpp>

#include "CameraFixture.h"

using tevralog::Level;

namespace {

// The simulated camera's patterns.
std::uint8_t monoAt(int x, int y) { return static_cast<std::uint8_t>((x + 2 * y) % 256); }
cv::Vec3b bgrAt(int x, int y) {
    return cv::Vec3b(static_cast<std::uint8_t>((x + y) % 256), static_cast<std::uint8_t>(y % 256),
                     static_cast<std::uint8_t>(x % 256));
}

cv::Mat marked() { return cv::Mat(4, 4, CV_8UC1, cv::Scalar(77)); }

bool sameContents(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(CameraTest, Mono8FrameBecomesOneChannelImage) {
    openAndGrab();
    cv::Mat image;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    ASSERT_EQ(image.rows, 480);
    ASSERT_EQ(image.cols, 640);
    ASSERT_EQ(image.type(), CV_8UC1);
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            ASSERT_EQ(image.at<std::uint8_t>(y, x), monoAt(x, y)) << x << "," << y;
        }
    }
}

TEST_F(CameraTest, Rgb8FrameBecomesBlueGreenRedImage) {
    openGige();
    ASSERT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    for (int round = 0; round < 2; ++round) {  // the second frame reuses the image
        ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
        ASSERT_EQ(image.rows, 480);
        ASSERT_EQ(image.cols, 640);
        ASSERT_EQ(image.type(), CV_8UC3);
        // red 10, green 20, blue 30 in the camera
        EXPECT_EQ(image.at<cv::Vec3b>(20, 10), cv::Vec3b(30, 20, 10));
        for (int y = 0; y < image.rows; ++y) {
            for (int x = 0; x < image.cols; ++x) {
                ASSERT_EQ(image.at<cv::Vec3b>(y, x), bgrAt(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(CameraTest, ImageBufferIsReusedOnlyWhenSolelyOwned) {
    openAndGrab();
    cv::Mat image(480, 640, CV_8UC1, cv::Scalar(0));
    const std::uint8_t* before = image.data;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(image.data, before) << "same size and type, sole owner: reused";

    cv::Mat shared = image;
    cv::Mat snapshot = image.clone();
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_NE(image.data, shared.data) << "shared: a fresh buffer";
    EXPECT_TRUE(sameContents(shared, snapshot)) << "the other owner's pixels are never written";

    cv::Mat wrongSize(10, 10, CV_8UC1);
    ASSERT_EQ(camera->grabImage(wrongSize), TevraCamera::OK);
    EXPECT_EQ(wrongSize.rows, 480);
}

// Frames that cannot be converted leave the image as it was, go back to the
// library, and are reported as FRAME_UNCONVERTIBLE with one warning.
TEST_F(CameraTest, UnconvertibleFramesAreReportedNotDelivered) {
    struct Case {
        const char* name;
        camtest::RawFrame frame;
        const char* warning;  // the start of the warning
    };
    auto raw = [](std::uint32_t type, std::uint16_t width, std::uint16_t height, bool nullBuffer, std::int64_t bytes) {
        camtest::RawFrame frame;
        frame.pixelType = type;
        frame.width = width;
        frame.height = height;
        frame.nullBuffer = nullBuffer;
        frame.bufferBytes = bytes;
        return frame;
    };
    const Case cases[] = {
        {"Mono14", raw(0x01100025, 64, 48, false, -1), "unsupported pixel format\n"},
        {"pixel type 0", raw(0, 64, 48, false, -1), "unsupported pixel format\n"},
        {"null buffer", raw(CAM_PIXEL_RGB8, 64, 48, true, -1), "unusable frame"},
        {"zero width", raw(CAM_PIXEL_MONO8, 0, 48, false, 16), "unusable frame"},
        {"zero height", raw(CAM_PIXEL_RGB8, 64, 0, false, 16), "unusable frame"},
        {"buffer shorter than the frame", raw(CAM_PIXEL_RGB8, 65535, 65535, false, 4096), "frame buffer too short"},
    };
    openAndGrab();
    for (const auto& c : cases) {
        for (bool trigger : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (trigger ? " triggerGrabImage" : " grabImage"));
            log->clear();
            ASSERT_EQ(camtest::injectFrame(GIGE_SERIAL, c.frame), CAM_OK);
            cv::Mat image = marked();
            const cv::Mat before = image.clone();
            Status status = trigger ? camera->triggerGrabImage(image) : camera->grabImage(image);
            EXPECT_EQ(status, TevraCamera::FRAME_UNCONVERTIBLE);
            EXPECT_TRUE(sameContents(image, before));
            auto warnings = log->messages(Level::Warn);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
            if (std::string(c.warning) == "unsupported pixel format\n") {
                EXPECT_EQ(warnings[0], c.warning);
            }
            EXPECT_EQ(camtest::counters().buffersLent, 0u);
        }
    }
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK) << "the stream goes on";
}

TEST_F(CameraTest, FetchTimeOutLeavesTheImageUntouched) {
    openGige();
    ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image = marked();
    const cv::Mat before = image.clone();
    EXPECT_EQ(camera->grabImage(image), asStatus(CAM_E_TIMEOUT));
    EXPECT_TRUE(sameContents(image, before));
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(CameraTest, TriggerRefusedThreeTimesMakesNoFetch) {
    openAndGrab();
    camtest::failNext("MV_CC_SetCommandValue", 3, CAM_E_NOT_WRITABLE);
    camtest::resetCalls();
    cv::Mat image = marked();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->triggerGrabImage(image), asStatus(CAM_E_NOT_WRITABLE));
    EXPECT_GE(millisecondsSince(start), 60) << "a 20 ms pause after each refusal";
    EXPECT_EQ(camtest::callCount("MV_CC_SetCommandValue"), 3u);
    EXPECT_EQ(camtest::callCount("MV_CC_GetImageBuffer"), 0u);
    EXPECT_TRUE(sameContents(image, marked()));
}

TEST_F(CameraTest, TriggerAcceptedOnTheThirdAttemptDeliversTheFrame) {
    openGige();
    ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    camtest::failNext("MV_CC_SetCommandValue", 2, CAM_E_NOT_WRITABLE);
    camtest::resetCalls();
    cv::Mat image;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::OK);
    EXPECT_GE(millisecondsSince(start), 40);
    EXPECT_EQ(camtest::callCount("MV_CC_SetCommandValue"), 3u);
    EXPECT_EQ(camtest::callCount("MV_CC_GetImageBuffer"), 1u);
    EXPECT_EQ(image.rows, 480);
}

TEST_F(CameraTest, ThreeFailedFetchesReturnTheLastStatus) {
    openAndGrab();
    camtest::failNext("MV_CC_GetImageBuffer", 3, CAM_E_TIMEOUT);
    camtest::resetCalls();
    cv::Mat image = marked();
    EXPECT_EQ(camera->triggerGrabImage(image), asStatus(CAM_E_TIMEOUT));
    EXPECT_EQ(camtest::callCount("MV_CC_GetImageBuffer"), 3u);
    EXPECT_TRUE(sameContents(image, marked()));

    camtest::failNext("MV_CC_GetImageBuffer", 2, CAM_E_FRAME_INCOMPLETE);
    EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::OK) << "the third fetch succeeds";
}

// A frame that came but was refused tells why the triggered frame is
// missing better than the time-outs of the fetches after it; otherwise the
// last fetch's status stands.
TEST_F(CameraTest, ARefusedFrameOutranksTheTimeOutsAfterIt) {
    openAndGrab();
    struct Case {
        std::vector<int> fetches;  // the statuses of the three fetches
        int expected;
    };
    const Case cases[] = {
        {{CAM_E_FRAME_WRONG_SIZE, CAM_E_TIMEOUT, CAM_E_TIMEOUT}, CAM_E_FRAME_WRONG_SIZE},
        {{CAM_E_TIMEOUT, CAM_E_FRAME_FOREIGN, CAM_E_TIMEOUT}, CAM_E_FRAME_FOREIGN},
        {{CAM_E_FRAME_WRONG_SIZE, CAM_E_FRAME_FOREIGN, CAM_E_TIMEOUT}, CAM_E_FRAME_WRONG_SIZE},
        {{CAM_E_FRAME_WRONG_SIZE, CAM_E_TIMEOUT, CAM_E_FRAME_INCOMPLETE}, CAM_E_FRAME_INCOMPLETE},
        {{CAM_E_TIMEOUT, CAM_E_TIMEOUT, CAM_E_TIMEOUT}, CAM_E_TIMEOUT},
    };
    for (const Case& c : cases) {
        std::size_t fetch = 0;
        camtest::setFaultHook([&](const char* function) {
            if (std::string(function) != "MV_CC_GetImageBuffer" || fetch >= c.fetches.size()) return 0;
            return c.fetches[fetch++];
        });
        cv::Mat image = marked();
        EXPECT_EQ(camera->triggerGrabImage(image), asStatus(c.expected)) << MV_CC_StatusName(c.fetches[0]);
        EXPECT_EQ(fetch, 3u);
        EXPECT_TRUE(sameContents(image, marked()));
        camtest::setFaultHook(nullptr);
    }
}

TEST_F(CameraTest, FrameQueriesReportOneFrameEach) {
    openAndGrab();
    std::uint64_t width = 0, height = 0, first = 0, second = 0;
    EXPECT_EQ(camera->getWidth(width), TevraCamera::OK);
    EXPECT_EQ(camera->getHeight(height), TevraCamera::OK);
    EXPECT_EQ(camera->getFrameNumber(first), TevraCamera::OK);
    EXPECT_EQ(camera->getFrameNumber(second), TevraCamera::OK);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_EQ(first, 3u) << "frames 1 and 2 went to the width and height";
    EXPECT_EQ(second, 4u);

    camtest::failNext("MV_CC_GetImageBuffer", 1, CAM_E_TIMEOUT);
    width = 99;
    EXPECT_EQ(camera->getWidth(width), asStatus(CAM_E_TIMEOUT));
    EXPECT_EQ(width, 0u);
}

TEST_F(CameraTest, FrameNumbersStartAtOneAfterEachStart) {
    openAndGrab();
    std::uint64_t number = 0;
    ASSERT_EQ(camera->getFrameNumber(number), TevraCamera::OK);
    ASSERT_EQ(camera->getFrameNumber(number), TevraCamera::OK);
    EXPECT_EQ(number, 2u);
    ASSERT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camera->getFrameNumber(number), TevraCamera::OK);
    EXPECT_EQ(number, 1u);
}

TEST_F(CameraTest, HundredsOfQueriesLeaveNoBufferLent) {
    openAndGrab();
    std::uint64_t number = 0;
    for (int i = 1; i <= 500; ++i) {
        ASSERT_EQ(camera->getFrameNumber(number), TevraCamera::OK);
        ASSERT_EQ(number, static_cast<std::uint64_t>(i));
    }
    cv::Mat image;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
        ASSERT_EQ(camera->triggerGrabImage(image), TevraCamera::OK);
    }
    EXPECT_EQ(camtest::counters().buffersLent, 0u);
}

TEST_F(CameraTest, FrameOperationsWithoutADeviceReturnTheLibrarysRefusal) {
    cv::Mat image = marked();
    std::uint64_t value = 5;
    const Status noHandle = asStatus(CAM_E_NO_HANDLE);
    EXPECT_EQ(camera->grabImage(image), noHandle);
    EXPECT_EQ(camera->triggerGrabImage(image), noHandle);
    EXPECT_EQ(camera->getFrameNumber(value), noHandle);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(sameContents(image, marked()));
}
