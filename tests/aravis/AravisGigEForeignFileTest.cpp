// Aravis's GigE Vision simulator described by two GenICam files of other
// makers' kinds (tests/aravis/data), through TevraCamera and the MV_CC_
// functions:
// - tevra-gige-legacy.xml: standard entry names with values of its own, many
//   of them numbers that mean something else to the camera library, and the
//   older feature names (ExposureTimeAbs, GainAbs beside GainRaw,
//   TriggerDelayAbs; no ExposureMode). A setting must reach it by name, and
//   none of the library's numbers may reach it as a number.
// - tevra-gige-nameless.xml: entries named by the maker alone, carrying the
//   library's numbers. A setting reaches it as the number.
// The file headers give each entry's value and the register it lands in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AravisGenICamFixture.h"

namespace tevratest {
namespace {

// Registers that only the two files give a meaning (plain simulator memory).
constexpr std::uint32_t kExposureAutoRegister = 0x2000;
constexpr std::uint32_t kExposureModeRegister = 0x2004;
constexpr std::uint32_t kGainAutoRegister = 0x2008;
constexpr std::uint32_t kGainFloatRegister = 0x200C;
constexpr std::uint32_t kTriggerDelayRegister = 0x2010;

constexpr std::uint32_t kTriggerSource = ARV_FAKE_CAMERA_REGISTER_TRIGGER_SOURCE;
constexpr std::uint32_t kSoftwareSourceRegister = 1;  // what the simulator triggers on

// --- Entries of their own, older feature names -------------------------------

// Where each of the legacy file's TriggerSource entries lands.
constexpr std::uint32_t kLegacyLine0 = 109;
constexpr std::uint32_t kLegacyLine1 = 107;      // value 7, the library's Software
constexpr std::uint32_t kLegacyLine3 = 0;        // value 0, the library's Line0; the power-on state
constexpr std::uint32_t kLegacyTimer0End = 102;  // value 2, the library's Line2
// The legacy file's auto entries: Off 5, Continuous 0 (the power-on state).
constexpr std::uint32_t kLegacyAutoOff = 5;

class LegacyFileTest : public GenICamFileTest {
protected:
    std::string genicamFile() const override { return dataFile("tevra-gige-legacy.xml"); }
};

TEST_F(LegacyFileTest, HostOrderReachesTheCameraByName) {
    openCamera();
    ASSERT_EQ(camera->initCamera(), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_MODE), 1u);  // On, value 6
    EXPECT_EQ(simulator.reg(kTriggerSource), kLegacyLine0);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), CAM_PIXEL_RGB8);  // value 2

    ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(kTriggerSource), kSoftwareSourceRegister);  // value 42
    ASSERT_EQ(camera->setPixelFormat(0), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), CAM_PIXEL_MONO8);  // value 1

    // Both auto modes start on: exposure and gain take a value only once the
    // auto feature holds Off (5), not the library's 0 (Continuous here).
    ASSERT_EQ(camera->setExposureTime(2500.0f), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(kExposureAutoRegister), kLegacyAutoOff);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_EXPOSURE_TIME_US), 2500u);
    EXPECT_FLOAT_EQ(camera->getExposureTime(), 2500.0f);

    // GainAbs, the float, is the gain; GainRaw beside it stays untouched.
    ASSERT_EQ(camera->setGain(6.5f), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(kGainAutoRegister), kLegacyAutoOff);
    EXPECT_FLOAT_EQ(simulator.floatRegister(kGainFloatRegister), 6.5f);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_GAIN_RAW), 0u);
    EXPECT_FLOAT_EQ(camera->getGain(), 6.5f);

    ASSERT_EQ(camera->setTriggerDelay(15), TevraCamera::OK);
    EXPECT_FLOAT_EQ(simulator.floatRegister(kTriggerDelayRegister), 15000.0f);  // microseconds

    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    expectTriggeredFrames(4, CAM_PIXEL_MONO8);
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

// Each source by its name or not at all. Written as numbers, Line0 would land
// on Line3, Software on Line1 and Line2 on Timer0End.
TEST_F(LegacyFileTest, TriggerSourcesGoByNameOrNotAtAll) {
    openCamera();
    expectTriggerSources({
        {"Software", 0, TevraCamera::OK, kSoftwareSourceRegister},
        {"Line0", 1, TevraCamera::OK, kLegacyLine0},
        {"Line3", 3, TevraCamera::OK, kLegacyLine3},
        {"Software again", 0, TevraCamera::OK, kSoftwareSourceRegister},
        {"Line2, which this camera lacks", 2, kValueNotAllowed, kSoftwareSourceRegister},
        {"source 13, which this camera lacks", 4, kValueNotAllowed, kSoftwareSourceRegister},
    });
    ASSERT_EQ(camera->setTriggerMode(0), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_MODE), 0u);  // Off, value 5
}

// Reads give the camera's entry in the library's numbers, and never a number
// for an entry the library has none for.
TEST_F(LegacyFileTest, ReadsTranslateTheCamerasEntries) {
    openHandle();
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerSource", 7), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", CAM_PIXEL_MONO8), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "GainAuto", 0), CAM_OK);
    struct ReadCase {
        const char* feature;
        unsigned value;
    };
    for (const ReadCase& c : {ReadCase{"TriggerMode", 1}, ReadCase{"TriggerSource", 7},
                              ReadCase{"PixelFormat", CAM_PIXEL_MONO8}, ReadCase{"GainAuto", 0}}) {
        unsigned value = 99;
        EXPECT_EQ(MV_CC_GetEnumValue(handle, c.feature, &value), CAM_OK) << c.feature;
        EXPECT_EQ(value, c.value) << c.feature;
    }

    // The camera's own entries of the library's numbers read as what they are
    // called: Line1 (value 7) is Line1, not Software; Timer0End (value 2) has
    // no value of ours, and is not Line2. ExposureAuto's Continuous is value 0
    // here, Once 6.
    expectReadsAs("TriggerSource", kTriggerSource, {{kLegacyLine1, 1}});
    simulator.setRegister(kTriggerSource, kLegacyTimer0End);
    unsigned value = 99;
    EXPECT_EQ(MV_CC_GetEnumValue(handle, "TriggerSource", &value), CAM_E_ENTRY_UNMAPPED);
    EXPECT_NE(value, 2u);
    expectReadsAs("ExposureAuto", kExposureAutoRegister, {{0, 2}, {6, 1}, {kLegacyAutoOff, 0}});

    // The range is the one of the feature used: GainAbs's, not GainRaw's.
    expectRanges({{"Gain", 0.0f, 24.0f}, {"ExposureTime", 10.0f, 10000000.0f}, {"TriggerDelay", 0.0f, 16000000.0f}});
}

// --- Entries without standard names ------------------------------------------

class NamelessFileTest : public GenICamFileTest {
protected:
    std::string genicamFile() const override { return dataFile("tevra-gige-nameless.xml"); }
};

TEST_F(NamelessFileTest, HostOrderReachesTheCameraByNumber) {
    // Pulse-width exposure and both auto modes on (Tracking, 2) at power-on.
    simulator.setRegister(kExposureModeRegister, 1);
    simulator.setRegister(kExposureAutoRegister, 2);
    simulator.setRegister(kGainAutoRegister, 2);
    openCamera();
    ASSERT_EQ(camera->initCamera(), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_TRIGGER_MODE), 1u);  // Triggered
    EXPECT_EQ(simulator.reg(kTriggerSource), 0u);                         // Src0
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), CAM_PIXEL_RGB8);

    // The number of every selector reaches the camera (Src7 is held as 1).
    expectTriggerSources({
        {"source 13 (Src13)", 4, TevraCamera::OK, 13},
        {"Line2 (Src2)", 2, TevraCamera::OK, 2},
        {"Line3 (Src3)", 3, TevraCamera::OK, 3},
        {"Line0 (Src0)", 1, TevraCamera::OK, 0},
        {"Software (Src7)", 0, TevraCamera::OK, kSoftwareSourceRegister},
    });

    ASSERT_EQ(camera->setExposureTime(2500.0f), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(kExposureModeRegister), 0u);  // Shutter
    EXPECT_EQ(simulator.reg(kExposureAutoRegister), 0u);  // Manual
    EXPECT_EQ(simulator.reg(ARV_FAKE_CAMERA_REGISTER_EXPOSURE_TIME_US), 2500u);
    ASSERT_EQ(camera->setGain(6.5f), TevraCamera::OK);
    EXPECT_EQ(simulator.reg(kGainAutoRegister), 0u);  // Manual
    EXPECT_FLOAT_EQ(simulator.floatRegister(kGainFloatRegister), 6.5f);
    EXPECT_FLOAT_EQ(camera->getGain(), 6.5f);

    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    expectTriggeredFrames(4, CAM_PIXEL_RGB8);
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

// --- What the library chose, said once at open --------------------------------

struct ChoiceCase {
    const char* label;
    const char* file;                      // under tests/aravis/data; "" for Aravis's own
    std::vector<const char*> mentioned;    // a debug line at open names each
    std::vector<const char*> unmentioned;  // and none names these
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.label; }

class OpenLogTest : public GenICamFileTest, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    std::string genicamFile() const override {
        return GetParam().file[0] == '\0' ? std::string() : dataFile(GetParam().file);
    }
};

TEST_P(OpenLogTest, OneDebugLinePerFeatureChosen) {
    {
        LogCapture log;
        openCamera();
        for (const char* name : GetParam().mentioned) {
            EXPECT_EQ(log.linesWith(name).size(), 1u) << name;
        }
        for (const char* name : GetParam().unmentioned) {
            EXPECT_EQ(log.linesWith(name).size(), 0u) << name;
        }
    }
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenLogTest,
    ::testing::Values(
        ChoiceCase{"AravisOwn", "", {"ExposureTimeAbs", "GainRaw"}, {"TriggerSource", "TriggerMode", "GainAbs"}},
        ChoiceCase{"Legacy",
                   "tevra-gige-legacy.xml",
                   {"ExposureTimeAbs", "GainAbs", "TriggerDelayAbs"},
                   {"GainRaw", "TriggerSource", "PixelFormat"}},
        ChoiceCase{"Nameless",
                   "tevra-gige-nameless.xml",
                   {"TriggerMode", "TriggerSource", "PixelFormat", "ExposureMode", "ExposureAuto", "GainAuto"},
                   {"Abs", "GainRaw"}},
        ChoiceCase{"Ours", "tevra-gige-sim.xml", {}, {"Abs", "GainRaw", "TriggerSource", "PixelFormat"}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.label; });

}  // namespace
}  // namespace tevratest
