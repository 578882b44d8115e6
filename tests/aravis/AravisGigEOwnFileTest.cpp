// Aravis's GigE Vision simulator described by the GenICam file Aravis ships
// with it (arv-fake-camera.xml, none written for this library), through
// TevraCamera in a host's usual order. What that file has, and where it
// differs from the camera library's numbers:
//   TriggerMode    Off 0, On 1
//   TriggerSource  Line0 0, Software 1 (the library's Software is 7); no Line1-3
//   PixelFormat    PFNC codes: Mono8, RGB8, four Bayer 8-bit, Mono16
//   ExposureTimeAbs, a float from 10 us to 10 s, held in whole microseconds;
//                  no ExposureTime, no ExposureMode, no ExposureAuto
//   GainRaw        an integer from 0 to 10 (the simulator's gain register);
//                  no Gain; GainAuto Off 1, Continuous 2, Once 3
//   no TriggerDelay of any name

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AravisGenICamFixture.h"

namespace tevratest {
namespace {

class AravisOwnFileTest : public GenICamFileTest {
protected:
    std::string genicamFile() const override { return {}; }
};

TEST_F(AravisOwnFileTest, HostOrderGivesEveryTriggeredFrame) {
    // The camera's gain on automatic, so that setGain has to switch it off.
    simulator.setRegister(ARV_FAKE_CAMERA_REGISTER_GAIN_MODE, 2);  // Continuous

    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    ASSERT_EQ(serials, std::vector<std::string>{tevratest::kSimulatorSerial});
    openCamera();

    ASSERT_EQ(camera->initCamera(), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_MODE), 1u);    // On
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_SOURCE), 0u);  // Line0
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), CAM_PIXEL_RGB8);

    ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_MODE), 1u);
    ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_SOURCE), 1u);  // this camera's Software
    ASSERT_EQ(camera->setPixelFormat(0), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), CAM_PIXEL_MONO8);

    ASSERT_EQ(camera->setExposureTime(2500.0f), TevraCamera::OK);
    EXPECT_FLOAT_EQ(camera->getExposureTime(), 2500.0f);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_EXPOSURE_TIME_US), 2500u);

    // GainRaw takes whole steps: a float gain goes to the nearest one and
    // reads back as that step.
    struct GainCase {
        float set;
        std::uint32_t step;
    };
    for (const GainCase& c : {GainCase{3.4f, 3}, GainCase{6.6f, 7}, GainCase{0.0f, 0}, GainCase{10.0f, 10}}) {
        ASSERT_EQ(camera->setGain(c.set), TevraCamera::OK) << c.set;
        EXPECT_FLOAT_EQ(camera->getGain(), static_cast<float>(c.step)) << c.set;
        EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_GAIN_RAW), c.step) << c.set;
    }
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_GAIN_MODE), 1u);  // this camera's Off

    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    expectTriggeredFrames(8, CAM_PIXEL_MONO8);
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

// What this camera does not have stays refused, each with its own status, and
// leaves the camera as it was.
TEST_F(AravisOwnFileTest, WhatTheCameraLacksIsRefused) {
    openCamera();
    expectTriggerSources({
        {"Software", 0, TevraCamera::OK, 1},
        {"Line2", 2, kValueNotAllowed, 1},
        {"Line3", 3, kValueNotAllowed, 1},
        {"source 13", 4, kValueNotAllowed, 1},
        {"Line0", 1, TevraCamera::OK, 0},
    });
    EXPECT_EQ(camera->setTriggerDelay(15), kUnknownFeature);
    // A gain outside GainRaw's 0 to 10 is refused, not rounded into it.
    EXPECT_EQ(camera->setGain(10.4f), kValueNotAllowed);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_GAIN_RAW), 0u);
    EXPECT_EQ(camera->setExposureTime(5.0f), kValueNotAllowed);                   // below ExposureTimeAbs's 10 us
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_EXPOSURE_TIME_US), 10000u);  // the simulator's default
}

// Below the camera object: the enumeration values read back in the library's
// numbers, the absent auto features, and the range of the feature used.
TEST_F(AravisOwnFileTest, LibraryCallsSeeTheLibrarysNumbers) {
    openHandle();
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerSource", 7), CAM_OK);  // Software
    unsigned value = 99;
    ASSERT_EQ(MV_CC_GetEnumValue(handle, "TriggerSource", &value), CAM_OK);
    EXPECT_EQ(value, 7u);
    // GainAuto's entries by name: Off 1, Continuous 2, Once 3 on this camera.
    expectReadsAs("GainAuto", ARV_FAKE_CAMERA_REGISTER_GAIN_MODE, {{1, 0}, {2, 2}, {3, 1}});
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "GainAuto", 1), CAM_OK);  // Once
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_GAIN_MODE), 3u);

    // No ExposureAuto and no ExposureMode: Off and Timed are what the camera
    // does anyway; anything else it cannot do.
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "ExposureAuto", 0), CAM_OK);
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "ExposureMode", 0), CAM_OK);
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "ExposureAuto", 2), CAM_E_UNKNOWN_FEATURE);  // Continuous
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "ExposureMode", 1), CAM_E_UNKNOWN_FEATURE);  // TriggerWidth

    // The ranges of the features used: ExposureTimeAbs and GainRaw.
    expectRanges({{"ExposureTime", 10.0f, 10000000.0f}, {"Gain", 0.0f, 10.0f}});
}

}  // namespace
}  // namespace tevratest
