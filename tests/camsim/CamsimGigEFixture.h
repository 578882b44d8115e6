#pragma once

// Tests against tevra-camsim as a GigE Vision camera on 127.0.0.2, each with
// a camera process of its own, inside the loopback-only network namespace
// that main entered.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "CamsimProcess.h"
#include "LoopbackNamespace.h"
#include "TestMain.h"
#include "TevraCamera.h"

namespace tevratest {

constexpr const char* kCameraAddress = "127.0.0.2";

// A seed file written for one test.
inline std::string seedFile(const std::string& text) {
    static int count = 0;
    const std::string path =
        ::testing::TempDir() + "camsim-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".seed";
    std::ofstream(path) << text;
    return path;
}

// How many pixels of a Mono8 image differ from the pattern (x + 2y) mod 256.
inline long mono8PatternErrors(const cv::Mat& image) {
    long wrong = 0;
    for (int y = 0; y < image.rows; ++y) {
        const auto* row = image.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x)
            if (row[x] != static_cast<std::uint8_t>(x + 2 * y)) ++wrong;
    }
    return wrong;
}

class CamsimGigETest : public LoopbackTest {
protected:
    // Starts the camera with the simulator's own description and `extra`
    // options; `serial` is the one it reports.
    void startCamera(const std::string& serial, const std::vector<std::string>& extra = {},
                     const std::string& description = TEVRA_CAMSIM_SIM_XML) {
        std::vector<std::string> options = {"--serial", serial};
        options.insert(options.end(), extra.begin(), extra.end());
        ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, kCameraAddress, description, options)) << camera.error();
    }

    CamsimProcess camera;
};

// One host of the camera through the public interface, closed at the end.
class CamsimHostTest : public CamsimGigETest {
protected:
    void openFreeRunning(const std::string& serial) {
        host = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->open(serial.c_str()), TevraCamera::OK);
        ASSERT_EQ(host->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
        ASSERT_EQ(host->startGrabbing(), TevraCamera::OK);
    }

    void TearDown() override {
        if (host) {
            EXPECT_EQ(host->close(), TevraCamera::OK);
            host.reset();
        }
    }

    std::shared_ptr<TevraCamera> host;
};

}  // namespace tevratest
