#pragma once

// A camera object on simulated cameras, with every log line captured and the
// camera library's counters checked when the test ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"
#include "tevralog/TevraLog.h"

struct LoggedLine {
    tevralog::Level level;
    std::string text;
};

// Collects every line the library logs, at every level, while alive.
class LogCapture {
public:
    LogCapture() {
        previousLevel = tevralog::level();
        tevralog::setLevel(tevralog::Level::Debug);
        tevralog::setCallback([this](tevralog::Level level, const char* line) {
            std::lock_guard<std::mutex> lock(mutex);
            captured.push_back({level, line});
        });
    }
    ~LogCapture() {
        tevralog::setCallback(nullptr);
        tevralog::setLevel(previousLevel);
    }
    std::vector<LoggedLine> lines() {
        std::lock_guard<std::mutex> lock(mutex);
        return captured;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        captured.clear();
    }
    // The lines' texts after the "[tid:N] :   " prefix, at `level`.
    std::vector<std::string> messages(tevralog::Level level) {
        std::vector<std::string> result;
        for (auto& line : lines()) {
            if (line.level != level) continue;
            auto at = line.text.find(":   ");
            result.push_back(at == std::string::npos ? line.text : line.text.substr(at + 4));
        }
        return result;
    }

private:
    std::mutex mutex;
    std::vector<LoggedLine> captured;
    tevralog::Level previousLevel = tevralog::Level::Warn;
};

// Status values of the camera library as the interface reports them.
// The value the simulated camera `serial` holds for the feature `name`; -1,
// and a failure, when it has none.
inline double feature(const char* serial, const char* name) {
    double value = -1;
    EXPECT_TRUE(camtest::simFeatureValue(serial, name, value)) << name;
    return value;
}

inline Status asStatus(int libraryCode) { return static_cast<Status>(libraryCode); }

class CameraTest : public ::testing::Test {
protected:
    static constexpr const char* GIGE_SERIAL = "SIM-GIGE-1";
    static constexpr const char* USB3_SERIAL = "SIM-USB3-1";

    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        camtest::reset();
        camtest::setSimCameras(std::string("gige:") + GIGE_SERIAL + ":640x480:0,usb3:" + USB3_SERIAL + ":320x240:0");
        log = std::make_unique<LogCapture>();
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_TRUE(camera);
    }

    void TearDown() override {
        camera.reset();
        auto counters = camtest::counters();
        EXPECT_EQ(counters.buffersLent, 0u);
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.devicesOpen, 0u);
        log.reset();
        camtest::reset();
    }

    void openGige() { ASSERT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK); }

    void openAndGrab() {
        openGige();
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    }

    std::shared_ptr<TevraCamera> camera;
    std::unique_ptr<LogCapture> log;
};
