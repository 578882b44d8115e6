#pragma once

// A ReconnectingCamera on a simulated camera, with every reconnect event
// recorded and a hook that a test runs on each one (to plug the camera back
// in, replace it by a fresh one, or let it stay away).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tevrahost/ReconnectingCamera.h>

#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"

class ReconnectTest : public ::testing::Test {
public:
    static constexpr const char* SERIAL = "RC-1";
    // FPS 0: a frame whenever one is asked for.
    static constexpr const char* CAMERAS = "gige:RC-1:64x48:0";

protected:
    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        camtest::reset();
        ASSERT_EQ(camtest::setSimCameras(CAMERAS), 1);
    }

    void TearDown() override {
        camera.reset();
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.buffersLent, 0u);
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.devicesOpen, 0u);
        camtest::reset();
    }

    // Listing every 10 ms, so that tests wait little; `timeout` as given.
    void makeCamera(std::chrono::milliseconds timeout = std::chrono::milliseconds(0), bool reconnectOnLoss = true) {
        tevra::ReconnectOptions options;
        options.reconnectOnLoss = reconnectOnLoss;
        options.listInterval = std::chrono::milliseconds(10);
        options.timeout = timeout;
        options.onEvent = [this](tevra::ReconnectEvent event, const std::string& line) {
            events.push_back(event);
            lines.push_back(line);
            if (onEvent) onEvent(event);
        };
        camera = std::make_unique<tevra::ReconnectingCamera>(TevraCamera::createInstance(HaiKang), SERIAL, options);
    }

    void openAndGrab() {
        ASSERT_EQ(camera->open(), TevraCamera::OK);
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    }

    std::unique_ptr<tevra::ReconnectingCamera> camera;
    std::vector<tevra::ReconnectEvent> events;
    std::vector<std::string> lines;
    std::function<void(tevra::ReconnectEvent)> onEvent;
};
