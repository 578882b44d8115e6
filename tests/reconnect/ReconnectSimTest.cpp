// Reconnecting through TevraCamera to a simulated camera that is unplugged and
// plugged back in, replaced by a fresh one, or never returns.

#include <thread>

#include <opencv2/core.hpp>

#include "ReconnectFixture.h"
#include "tevracamsdk/CameraLibrary.h"

namespace {

using tevra::ReconnectEvent;
using Events = std::vector<ReconnectEvent>;

double simValue(const char* feature) {
    double value = -1;
    EXPECT_TRUE(camtest::simFeatureValue(ReconnectTest::SERIAL, feature, value)) << feature;
    return value;
}

TEST_F(ReconnectTest, GrabWaitsForAnUnpluggedCameraAndGoesOn) {
    makeCamera();
    ASSERT_NO_FATAL_FAILURE(openAndGrab());
    cv::Mat image;
    ASSERT_EQ(camera->grab(image), TevraCamera::OK);
    onEvent = [](ReconnectEvent event) {
        if (event == ReconnectEvent::Lost) {
            // Closed before waiting: not listed, and no handle left.
            EXPECT_EQ(camtest::counters().devicesOpen, 0u);
            EXPECT_EQ(camtest::setCameraLost(SERIAL, false), CAM_OK);
        }
    };
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);

    image.release();
    EXPECT_EQ(camera->grab(image), TevraCamera::OK);
    EXPECT_EQ(image.size(), cv::Size(64, 48));
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::Back}));
    EXPECT_EQ(lines.front(), "camera RC-1 lost, waiting for it to be listed again");
    EXPECT_EQ(lines.back().rfind("camera RC-1 back after ", 0), 0u) << lines.back();
    EXPECT_EQ(camera->reconnects(), 1u);
    EXPECT_FALSE(camera->lost());
    EXPECT_EQ(camtest::counters().devicesOpen, 1u);
}

// grabFrame and triggerGrabFrame reconnect as grab does; the camera counts
// its ids afresh once it grabs again, and that first frame reports nothing
// lost (the frames missed while it was away are framesMissed's).
TEST_F(ReconnectTest, GrabFrameReconnectsAndTheIdsStartAgain) {
    for (const bool fireTrigger : {false, true}) {
        SCOPED_TRACE(fireTrigger ? "triggerGrabFrame" : "grabFrame");
        makeCamera();
        ASSERT_NO_FATAL_FAILURE(openAndGrab());
        ASSERT_EQ(camera->setTriggerMode(fireTrigger ? TevraCamera::TRIGGER_MODE_ON : TevraCamera::TRIGGER_MODE_OFF),
                  TevraCamera::OK);
        ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_SOFTWARE), TevraCamera::OK);
        auto fetch = [&](cv::Mat& image, tevra::FrameInfo& info) {
            return fireTrigger ? camera->triggerGrabFrame(image, info) : camera->grabFrame(image, info);
        };
        cv::Mat image;
        tevra::FrameInfo info;
        for (std::uint64_t id = 1; id <= 3; ++id) {
            ASSERT_EQ(fetch(image, info), TevraCamera::OK);
            EXPECT_EQ(info.frameId, id);
        }
        onEvent = [](ReconnectEvent event) {
            if (event == ReconnectEvent::Lost) {
                EXPECT_EQ(camtest::setCameraLost(SERIAL, false), CAM_OK);
            }
        };
        ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
        ASSERT_EQ(fetch(image, info), TevraCamera::OK);
        EXPECT_EQ(info.frameId, 1u);
        EXPECT_EQ(info.lostSincePrevious, 0u);
        EXPECT_EQ(info.width, 64u);
        EXPECT_EQ(camera->reconnects(), 1u);
        ASSERT_EQ(fetch(image, info), TevraCamera::OK);
        EXPECT_EQ(info.frameId, 2u);
        camera.reset();
        onEvent = nullptr;
        events.clear();
        lines.clear();
    }
}

// The camera comes back as a fresh one, with its defaults; every setting made
// through the object is read back as it was set. The frame after the return
// arrives only on a trigger of Line2, so it shows trigger mode and source too.
TEST_F(ReconnectTest, SettingsAreAppliedAgainToAFreshCamera) {
    makeCamera();
    ASSERT_EQ(camera->open(), TevraCamera::OK);
    ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_RGB8), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE2), TevraCamera::OK);
    ASSERT_EQ(camera->setExposureTime(5000), TevraCamera::OK);
    ASSERT_EQ(camera->setGain(3.5f), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerDelay(7), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camtest::fireLineTrigger(SERIAL, 2), CAM_OK);
    cv::Mat image;
    ASSERT_EQ(camera->grab(image), TevraCamera::OK);

    onEvent = [](ReconnectEvent event) {
        if (event == ReconnectEvent::Lost) {
            ASSERT_EQ(camtest::setSimCameras(CAMERAS), 1);
            EXPECT_EQ(simValue("Gain"), 0.0) << "the replacement is not a fresh camera";
            EXPECT_EQ(simValue("TriggerMode"), 0.0);
        } else if (event == ReconnectEvent::Back) {
            EXPECT_EQ(camtest::fireLineTrigger(SERIAL, 2), CAM_OK);
        }
    };
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    image.release();
    ASSERT_EQ(camera->grab(image), TevraCamera::OK);

    EXPECT_EQ(image.type(), CV_8UC3);
    EXPECT_EQ(simValue("TriggerMode"), 1.0);
    EXPECT_EQ(simValue("TriggerSource"), 2.0);
    EXPECT_EQ(simValue("TriggerDelay"), 7000.0);
    EXPECT_FLOAT_EQ(camera->camera().getExposureTime(), 5000.0f);
    EXPECT_FLOAT_EQ(camera->camera().getGain(), 3.5f);
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::Back}));
}

// Back, but held by another program for a while: the reconnect says so once
// and opens the camera once it is free.
TEST_F(ReconnectTest, ACameraHeldElsewhereIsOpenedOnceFree) {
    makeCamera();
    ASSERT_NO_FATAL_FAILURE(openAndGrab());
    auto other = TevraCamera::createInstance(HaiKang);
    onEvent = [&](ReconnectEvent event) {
        if (event == ReconnectEvent::Lost) {
            ASSERT_EQ(camtest::setCameraLost(SERIAL, false), CAM_OK);
            ASSERT_EQ(other->open(SERIAL), TevraCamera::OK);
        } else if (event == ReconnectEvent::Refused) {
            EXPECT_EQ(other->close(), TevraCamera::OK);
        }
    };
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    cv::Mat image;
    EXPECT_EQ(camera->grab(image), TevraCamera::OK);
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::Refused, ReconnectEvent::Back}));
    EXPECT_NE(lines[1].find("listed again, but opening it: OPEN_FAILED"), std::string::npos) << lines[1];
}

// Back, but the first attempt refuses a setting: the line names it, and the
// next listing's attempt applies it.
TEST_F(ReconnectTest, ARefusedSettingIsNamedAndTriedAgain) {
    makeCamera();
    ASSERT_EQ(camera->open(), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->setGain(4.0f), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    onEvent = [](ReconnectEvent event) {
        if (event != ReconnectEvent::Lost) return;
        ASSERT_EQ(camtest::setSimCameras(CAMERAS), 1);  // a fresh camera, gain 0
        camtest::failNext("MV_CC_SetFloatValue", 1, static_cast<int>(CAM_E_NOT_WRITABLE));
    };
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    cv::Mat image;
    EXPECT_EQ(camera->grab(image), TevraCamera::OK);
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::Refused, ReconnectEvent::Back}));
    EXPECT_NE(lines[1].find("listed again, but gain 4 was refused: "), std::string::npos) << lines[1];
    EXPECT_FLOAT_EQ(camera->camera().getGain(), 4.0f);
}

TEST_F(ReconnectTest, ACameraThatNeverReturnsEndsLostAfterTheTimeOut) {
    makeCamera(std::chrono::milliseconds(100));
    ASSERT_NO_FATAL_FAILURE(openAndGrab());
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    cv::Mat image;
    EXPECT_EQ(camera->grab(image), TevraCamera::DEVICE_LOST);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::GaveUp}));
    EXPECT_EQ(lines.back().rfind("camera RC-1 did not come back, gave up after ", 0), 0u) << lines.back();
    EXPECT_TRUE(camera->lost());
    EXPECT_EQ(camera->reconnects(), 0u);
    EXPECT_EQ(camtest::counters().devicesOpen, 0u);

    // Back later: the next grab finds it, without a second "lost" line, and
    // resumes grabbing as the host had asked.
    ASSERT_EQ(camtest::setCameraLost(SERIAL, false), CAM_OK);
    EXPECT_EQ(camera->grab(image), TevraCamera::OK);
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::GaveUp, ReconnectEvent::Back}));
    EXPECT_EQ(camera->reconnects(), 1u);
}

TEST_F(ReconnectTest, AStopRequestEndsTheWait) {
    makeCamera();  // no time-out: only the request ends the wait
    ASSERT_NO_FATAL_FAILURE(openAndGrab());
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    std::thread stopper;
    onEvent = [&](ReconnectEvent event) {
        if (event == ReconnectEvent::Lost) stopper = std::thread([this] { camera->requestStop(); });
    };
    cv::Mat image;
    EXPECT_EQ(camera->grab(image), TevraCamera::DEVICE_LOST);
    stopper.join();
    EXPECT_EQ(events, (Events{ReconnectEvent::Lost, ReconnectEvent::GaveUp}));
    EXPECT_NE(lines.back().find("stopped waiting"), std::string::npos) << lines.back();
}

TEST_F(ReconnectTest, WithoutReconnectOnLossReopenAppliesTheSettings) {
    makeCamera(std::chrono::milliseconds(0), false);
    ASSERT_EQ(camera->open(), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera->setGain(2.0f), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    cv::Mat image;
    EXPECT_EQ(camera->grab(image), TevraCamera::DEVICE_LOST);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(camera->reopen(), TevraCamera::NO_DEVICE);  // still unplugged, and the only camera
    EXPECT_EQ(camtest::counters().devicesOpen, 0u);

    ASSERT_EQ(camtest::setSimCameras(CAMERAS), 1);  // back, as a fresh camera
    EXPECT_EQ(camera->reopen(), TevraCamera::OK);
    EXPECT_EQ(camera->grab(image), TevraCamera::OK);  // grabbing again
    EXPECT_FLOAT_EQ(camera->camera().getGain(), 2.0f);
    EXPECT_EQ(camera->reconnects(), 0u);  // a reopen by hand is not a reconnect
}

struct MissedCase {
    const char* label;
    int triggerMode;
    bool someMissed;
};

class FramesMissed : public ReconnectTest, public ::testing::WithParamInterface<MissedCase> {};

// A camera away for 200 ms at 100 frames/s: a free-running one sent frames
// meanwhile; a triggered one sends none unasked.
TEST_P(FramesMissed, AreCountedForAFreeRunningCameraOnly) {
    ASSERT_EQ(camtest::setSimCameras("gige:RC-1:64x48:100"), 1);
    makeCamera();
    ASSERT_EQ(camera->open(), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(GetParam().triggerMode), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(camera->triggerGrab(image), TevraCamera::OK);
    onEvent = [](ReconnectEvent event) {
        if (event != ReconnectEvent::Lost) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(camtest::setCameraLost(SERIAL, false), CAM_OK);
    };
    ASSERT_EQ(camtest::setCameraLost(SERIAL, true), CAM_OK);
    ASSERT_EQ(camera->triggerGrab(image), TevraCamera::OK);
    EXPECT_EQ(camera->reconnects(), 1u);
    EXPECT_EQ(camera->framesMissed() > 0, GetParam().someMissed) << camera->framesMissed();
}

INSTANTIATE_TEST_SUITE_P(Modes, FramesMissed,
                         ::testing::Values(MissedCase{"FreeRunning", TevraCamera::TRIGGER_MODE_OFF, true},
                                           MissedCase{"Triggered", TevraCamera::TRIGGER_MODE_ON, false}),
                         [](const ::testing::TestParamInfo<MissedCase>& param) { return param.param.label; });

}  // namespace
