#include <gtest/gtest.h>

#include <climits>

#include "CameraFixture.h"

using tevralog::Level;

TEST_F(CameraTest, InitCameraAppliesTheDefaultSetUp) {
    openGige();
    camtest::recordCalls(true);
    EXPECT_EQ(camera->initCamera(), TevraCamera::OK);
    EXPECT_EQ(camtest::calls(),
              (std::vector<std::string>{"MV_CC_SetEnumValue TriggerMode 1", "MV_CC_SetEnumValue TriggerSource 0",
                                        "MV_CC_SetEnumValue PixelFormat 35127316"}));
    EXPECT_EQ(feature(GIGE_SERIAL, "TriggerMode"), 1);
    EXPECT_EQ(feature(GIGE_SERIAL, "TriggerSource"), 0);
    EXPECT_EQ(feature(GIGE_SERIAL, "PixelFormat"), CAM_PIXEL_RGB8);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(CameraTest, InitCameraWarnsOfEachRefusalAndStillReturnsZero) {
    struct Case {
        const char* name;
        bool open;
        const char* hex;
        const char* bare;
    };
    const Case cases[] = {
        {"every write refused", true, "0x80000022", "80000022"},
        {"no device", false, "0x80000000", "80000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera = TevraCamera::createInstance(HaiKang);
        if (c.open) {
            openGige();
            camtest::failNext("MV_CC_SetEnumValue", 3, CAM_E_NOT_WRITABLE);
        }
        log->clear();
        EXPECT_EQ(camera->initCamera(), TevraCamera::OK);
        EXPECT_EQ(log->messages(Level::Warn),
                  (std::vector<std::string>{std::string("Set Trigger mode fail! nRet[") + c.hex + "]\r\n",
                                            std::string("Set Trigger source fail! nRet[") + c.hex + "]\r\n",
                                            std::string("error: Set PixelFormat fail [") + c.bare + "]\n"}));
        EXPECT_EQ(log->lines().size(), 3u);
    }
}

TEST_F(CameraTest, PixelFormatSelection) {
    openGige();
    EXPECT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    EXPECT_EQ(feature(GIGE_SERIAL, "PixelFormat"), CAM_PIXEL_RGB8);
    EXPECT_EQ(camera->setPixelFormat(0), TevraCamera::OK);
    EXPECT_EQ(feature(GIGE_SERIAL, "PixelFormat"), CAM_PIXEL_MONO8);

    camtest::resetCalls();
    EXPECT_EQ(camera->setPixelFormat(5), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount(), 0u);
    EXPECT_EQ(log->messages(Level::Warn), std::vector<std::string>{"error: Unsupport PixelFormat\n"});

    // locked while grabbing: refused, logged, and still 0
    log->clear();
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    EXPECT_EQ(log->messages(Level::Warn), std::vector<std::string>{"error: Set PixelFormat fail [80000022]\n"});
    EXPECT_EQ(feature(GIGE_SERIAL, "PixelFormat"), CAM_PIXEL_MONO8);
}

TEST_F(CameraTest, ValuesOutsideTheTablesAreRefusedWithoutALibraryCall) {
    openGige();
    camtest::resetCalls();
    EXPECT_EQ(camera->setTriggerMode(2), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camera->setTriggerMode(-1), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camera->setTriggerSource(-1), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camera->setTriggerSource(5), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camera->setTriggerSource(INT_MIN), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camtest::callCount(), 0u);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(CameraTest, TriggerModeAndSourceReachTheCamera) {
    openGige();
    const std::pair<int, int> sources[] = {{0, 7}, {1, 0}, {2, 2}, {3, 3}, {4, 13}};
    for (auto [selector, written] : sources) {
        EXPECT_EQ(camera->setTriggerSource(selector), TevraCamera::OK) << selector;
        EXPECT_EQ(feature(GIGE_SERIAL, "TriggerSource"), written) << selector;
    }
    for (int mode : {1, 0}) {
        EXPECT_EQ(camera->setTriggerMode(mode), TevraCamera::OK);
        EXPECT_EQ(feature(GIGE_SERIAL, "TriggerMode"), mode);
    }
    camtest::failNext("MV_CC_SetEnumValue", 1, CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_EQ(camera->setTriggerSource(2), asStatus(CAM_E_VALUE_NOT_ALLOWED));
    EXPECT_TRUE(log->lines().empty()) << "refusals here are not logged";
}

// setExposureTime and setGain stop at the first refusal, with one error line.
TEST_F(CameraTest, MultiStepSettersStopAtTheFirstRefusal) {
    struct Case {
        const char* name;
        std::function<Status(TevraCamera&)> call;
        const char* failing;  // the function refused once, after `skip` accepted calls of it
        unsigned skip;
        std::vector<std::string> calls;
        const char* logged;
    };
    const Case cases[] = {
        {"ExposureMode refused",
         [](TevraCamera& c) { return c.setExposureTime(5000.0f); },
         "MV_CC_SetEnumValue",
         0,
         {"MV_CC_SetEnumValue ExposureMode 0"},
         "set ExposureMode error , ret = -2147483615"},
        {"ExposureAuto refused",
         [](TevraCamera& c) { return c.setExposureTime(5000.0f); },
         "MV_CC_SetEnumValue",
         1,
         {"MV_CC_SetEnumValue ExposureMode 0", "MV_CC_SetEnumValue ExposureAuto 0"},
         "set ExposureAuto error , ret = -2147483615"},
        {"ExposureTime refused",
         [](TevraCamera& c) { return c.setExposureTime(5000.0f); },
         "MV_CC_SetFloatValue",
         0,
         {"MV_CC_SetEnumValue ExposureMode 0", "MV_CC_SetEnumValue ExposureAuto 0",
          "MV_CC_SetFloatValue ExposureTime 5000"},
         "set ExposureTime error , ret = -2147483615"},
        {"GainAuto refused",
         [](TevraCamera& c) { return c.setGain(2.0f); },
         "MV_CC_SetEnumValue",
         0,
         {"MV_CC_SetEnumValue GainAuto 0"},
         "set GainAuto error , ret = -2147483615"},
        {"Gain refused",
         [](TevraCamera& c) { return c.setGain(2.0f); },
         "MV_CC_SetFloatValue",
         0,
         {"MV_CC_SetEnumValue GainAuto 0", "MV_CC_SetFloatValue Gain 2"},
         "set Gain error , ret = -2147483615"},
    };
    openGige();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        camtest::resetCalls();
        camtest::recordCalls(true);
        // Let `skip` calls through by arming the fault from a hook.
        unsigned seen = 0;
        std::string failing = c.failing;
        unsigned skip = c.skip;
        camtest::setFaultHook([&seen, failing, skip](const char* function) {
            if (failing != function) return 0;
            return seen++ == skip ? static_cast<int>(CAM_E_VALUE_NOT_ALLOWED) : 0;
        });
        EXPECT_EQ(c.call(*camera), asStatus(CAM_E_VALUE_NOT_ALLOWED));
        camtest::setFaultHook(nullptr);
        EXPECT_EQ(camtest::calls(), c.calls);
        EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{c.logged});
        EXPECT_EQ(log->lines().size(), 1u);
    }
}

TEST_F(CameraTest, ExposureAndGainRoundTrip) {
    openGige();
    EXPECT_EQ(camera->setExposureTime(12345.0f), TevraCamera::OK);
    EXPECT_FLOAT_EQ(camera->getExposureTime(), 12345.0f);
    EXPECT_EQ(camera->setGain(3.5f), TevraCamera::OK);
    EXPECT_FLOAT_EQ(camera->getGain(), 3.5f);
    EXPECT_EQ(feature(GIGE_SERIAL, "ExposureAuto"), 0);
    EXPECT_EQ(feature(GIGE_SERIAL, "GainAuto"), 0);

    // outside the camera's ranges: refused, logged, value kept
    EXPECT_EQ(camera->setExposureTime(1.0f), asStatus(CAM_E_VALUE_NOT_ALLOWED));
    EXPECT_EQ(camera->setGain(100.0f), asStatus(CAM_E_VALUE_NOT_ALLOWED));
    EXPECT_FLOAT_EQ(camera->getExposureTime(), 12345.0f);
    EXPECT_FLOAT_EQ(camera->getGain(), 3.5f);
    EXPECT_EQ(log->messages(Level::Error).size(), 2u);
}

TEST_F(CameraTest, FloatQueriesWithoutADevice) {
    EXPECT_EQ(camera->getExposureTime(), 0.0f);
    EXPECT_TRUE(log->lines().empty());
    EXPECT_EQ(camera->getGain(), 0.0f);
    EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{"GET Gain error , ret = -2147483648"});
}

TEST_F(CameraTest, TriggerDelayInMicroseconds) {
    openGige();
    camtest::recordCalls(true);
    EXPECT_EQ(camera->setTriggerDelay(5), TevraCamera::OK);
    EXPECT_EQ(camtest::calls(), std::vector<std::string>{"MV_CC_SetFloatValue TriggerDelay 5000"});
    EXPECT_EQ(feature(GIGE_SERIAL, "TriggerDelay"), 5000);
    EXPECT_TRUE(log->lines().empty());

    // Any int is formed without overflow; the camera refuses what is out of range.
    for (int milliseconds : {INT_MAX, INT_MIN, -1, 16001}) {
        log->clear();
        camtest::resetCalls();
        EXPECT_EQ(camera->setTriggerDelay(milliseconds), asStatus(CAM_E_VALUE_NOT_ALLOWED)) << milliseconds;
        EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{"set TriggerDelay error , ret = -2147483615"});
    }
    camtest::resetCalls();
    EXPECT_EQ(camera->setTriggerDelay(INT_MAX), asStatus(CAM_E_VALUE_NOT_ALLOWED));
    EXPECT_EQ(camtest::calls(), std::vector<std::string>{"MV_CC_SetFloatValue TriggerDelay 2.14748e+12"});
    EXPECT_EQ(feature(GIGE_SERIAL, "TriggerDelay"), 5000);
}

TEST_F(CameraTest, SettingsTakeEffectOnTheFrames) {
    openGige();
    ASSERT_EQ(camera->setPixelFormat(1), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(1), TevraCamera::OK);  // Line0
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);

    cv::Mat image;
    ASSERT_EQ(camtest::fireLineTrigger(GIGE_SERIAL, 0), CAM_OK);
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(image.type(), CV_8UC3);
    // software triggers do not fire a camera that listens to Line0
    EXPECT_EQ(camera->triggerSoftware(), TevraCamera::OK);
    EXPECT_EQ(camera->grabImage(image), asStatus(CAM_E_TIMEOUT));

    ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);
    EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(0), TevraCamera::OK);
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK) << "free-running again";
}
