#pragma once

// The fixture of the GigE Vision simulator tests: Aravis's simulator on
// 127.0.0.1 with our device description, 640x480 frames, and a camera object.
// Every test is skipped unless main got the process into a loopback-only
// network namespace.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "GigESimulator.h"
#include "LoopbackNamespace.h"
#include "TestMain.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"

namespace tevratest {

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
constexpr double kFramesPerSecond = 200;

// The image TevraCamera must return for a frame of the simulator's pattern:
// Mono8 as it is, RGB8 in blue-green-red order.
inline cv::Mat expectedImage(std::uint32_t pixelFormat, unsigned width, unsigned height) {
    const bool colour = pixelFormat == ARV_PIXEL_FORMAT_RGB_8_PACKED;
    cv::Mat image(static_cast<int>(height), static_cast<int>(width), colour ? CV_8UC3 : CV_8UC1);
    for (unsigned y = 0; y < height; ++y) {
        auto* row = image.ptr<std::uint8_t>(static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t pixel[3];
            tevratest::GigESimulator::expectedPixel(pixelFormat, x, y, pixel);
            if (colour) {
                row[3 * x] = pixel[2];
                row[3 * x + 1] = pixel[1];
                row[3 * x + 2] = pixel[0];
            } else {
                row[x] = pixel[0];
            }
        }
    }
    return image;
}

class AravisGigETest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        if (setUpFailed()) return;
        camtest::reset();
        ASSERT_TRUE(simulator.start(kWidth, kHeight, kFramesPerSecond));
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override {
        camera.reset();  // before the simulator it talks to
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.buffersLent, 0u);
    }

    std::uint32_t simulatorRegister(std::uint32_t address) {
        std::uint32_t value = 0;
        EXPECT_TRUE(arv_fake_camera_read_register(simulator.camera(), address, &value));
        return value;
    }

    void openCamera() { ASSERT_EQ(camera->open(tevratest::kSimulatorSerial), TevraCamera::OK); }

    tevratest::GigESimulator simulator;  // declared first: outlives the camera
    std::shared_ptr<TevraCamera> camera;
};

}  // namespace tevratest
