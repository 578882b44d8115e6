// Features: defaults, entries, ranges, auto locks, the lock while grabbing,
// unknown names and wrong kinds.

#include <cmath>
#include <limits>
#include <vector>

#include "SimFixture.h"

namespace tevratest {
namespace {

class SimFeature : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        gige = open("G1");
    }
    void* gige = nullptr;
};

TEST_F(SimFeature, Defaults) {
    const std::pair<const char*, unsigned> enums[] = {
        {"TriggerMode", 0},  {"TriggerSource", 7}, {"PixelFormat", CAM_PIXEL_MONO8},
        {"ExposureMode", 0}, {"ExposureAuto", 0},  {"GainAuto", 0},
    };
    for (const auto& [name, expected] : enums) {
        SCOPED_TRACE(name);
        unsigned value = 99;
        EXPECT_EQ(MV_CC_GetEnumValue(gige, name, &value), CAM_OK);
        EXPECT_EQ(value, expected);
        double held = -1;
        EXPECT_TRUE(camtest::simFeatureValue("G1", name, held));
        EXPECT_EQ(held, expected);
    }
    struct FloatCase {
        const char* name;
        float current, minimum, maximum;
    };
    const FloatCase floats[] = {
        {"ExposureTime", 10000, 15, 10000000}, {"Gain", 0, 0, 24}, {"TriggerDelay", 0, 0, 16000000}};
    for (const auto& f : floats) {
        SCOPED_TRACE(f.name);
        floatValue value{};
        EXPECT_EQ(MV_CC_GetFloatValue(gige, f.name, &value), CAM_OK);
        EXPECT_EQ(value.current, f.current);
        EXPECT_EQ(value.minimum, f.minimum);
        EXPECT_EQ(value.maximum, f.maximum);
    }
    std::int64_t packet = 0;
    EXPECT_EQ(MV_CC_GetIntValueEx(gige, "GevSCPSPacketSize", &packet), CAM_OK);
    EXPECT_EQ(packet, 1500);
}

TEST_F(SimFeature, EnumerationsAcceptOnlyTheirEntries) {
    struct Case {
        const char* name;
        unsigned value;
        int status;
    };
    const Case cases[] = {
        {"TriggerMode", 1, CAM_OK},
        {"TriggerMode", 0, CAM_OK},
        {"TriggerMode", 2, CAM_E_VALUE_NOT_ALLOWED},
        {"TriggerSource", 0, CAM_OK},
        {"TriggerSource", 3, CAM_OK},
        {"TriggerSource", 7, CAM_OK},
        {"TriggerSource", 13, CAM_OK},
        {"TriggerSource", 4, CAM_E_VALUE_NOT_ALLOWED},
        {"TriggerSource", 8, CAM_E_VALUE_NOT_ALLOWED},
        {"PixelFormat", CAM_PIXEL_RGB8, CAM_OK},
        {"PixelFormat", CAM_PIXEL_MONO8, CAM_OK},
        {"PixelFormat", 0, CAM_E_VALUE_NOT_ALLOWED},
        {"PixelFormat", 0x01100003, CAM_E_VALUE_NOT_ALLOWED},  // Mono10: not offered
        {"ExposureMode", 0, CAM_OK},
        {"ExposureMode", 1, CAM_E_VALUE_NOT_ALLOWED},
        {"ExposureAuto", 2, CAM_OK},
        {"ExposureAuto", 3, CAM_E_VALUE_NOT_ALLOWED},
        {"GainAuto", 1, CAM_OK},
        {"GainAuto", 0xFFFFFFFFu, CAM_E_VALUE_NOT_ALLOWED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        unsigned before = 0;
        ASSERT_EQ(MV_CC_GetEnumValue(gige, c.name, &before), CAM_OK);
        EXPECT_EQ(MV_CC_SetEnumValue(gige, c.name, c.value), c.status);
        unsigned after = 0;
        EXPECT_EQ(MV_CC_GetEnumValue(gige, c.name, &after), CAM_OK);
        EXPECT_EQ(after, c.status == CAM_OK ? c.value : before);
    }
}

TEST_F(SimFeature, FloatsAcceptOnlyTheirRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float value;
        int status;
    };
    const Case cases[] = {
        {"ExposureTime", 15, CAM_OK},
        {"ExposureTime", 10000000, CAM_OK},
        {"ExposureTime", 14.5f, CAM_E_VALUE_NOT_ALLOWED},
        {"ExposureTime", 10000001, CAM_E_VALUE_NOT_ALLOWED},
        {"ExposureTime", nan, CAM_E_VALUE_NOT_ALLOWED},
        {"Gain", 0, CAM_OK},
        {"Gain", 24, CAM_OK},
        {"Gain", 12.5f, CAM_OK},
        {"Gain", -0.1f, CAM_E_VALUE_NOT_ALLOWED},
        {"Gain", 24.1f, CAM_E_VALUE_NOT_ALLOWED},
        {"Gain", inf, CAM_E_VALUE_NOT_ALLOWED},
        {"TriggerDelay", 5000, CAM_OK},
        {"TriggerDelay", 16000000, CAM_OK},
        {"TriggerDelay", -1, CAM_E_VALUE_NOT_ALLOWED},
        {"TriggerDelay", 16000001, CAM_E_VALUE_NOT_ALLOWED},
        {"TriggerDelay", -nan, CAM_E_VALUE_NOT_ALLOWED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        floatValue before{};
        ASSERT_EQ(MV_CC_GetFloatValue(gige, c.name, &before), CAM_OK);
        EXPECT_EQ(MV_CC_SetFloatValue(gige, c.name, c.value), c.status);
        floatValue after{};
        EXPECT_EQ(MV_CC_GetFloatValue(gige, c.name, &after), CAM_OK);
        EXPECT_EQ(after.current, c.status == CAM_OK ? c.value : before.current);
        double held = 0;
        EXPECT_TRUE(camtest::simFeatureValue("G1", c.name, held));
        EXPECT_EQ(held, after.current);
    }
}

TEST_F(SimFeature, PacketSizeRange) {
    const std::pair<std::int64_t, int> cases[] = {{576, CAM_OK},
                                                  {9000, CAM_OK},
                                                  {575, CAM_E_VALUE_NOT_ALLOWED},
                                                  {9001, CAM_E_VALUE_NOT_ALLOWED},
                                                  {-1, CAM_E_VALUE_NOT_ALLOWED},
                                                  {std::numeric_limits<std::int64_t>::max(), CAM_E_VALUE_NOT_ALLOWED}};
    for (const auto& [value, status] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(MV_CC_SetIntValueEx(gige, "GevSCPSPacketSize", value), status);
    }
    std::int64_t held = 0;
    EXPECT_EQ(MV_CC_GetIntValueEx(gige, "GevSCPSPacketSize", &held), CAM_OK);
    EXPECT_EQ(held, 9000);
}

TEST_F(SimFeature, AutoModesLockTheirValue) {
    struct Case {
        const char* autoName;
        const char* valueName;
    };
    for (const auto& c : {Case{"ExposureAuto", "ExposureTime"}, Case{"GainAuto", "Gain"}}) {
        SCOPED_TRACE(c.autoName);
        for (unsigned mode : {1u, 2u}) {  // Once, Continuous
            ASSERT_EQ(MV_CC_SetEnumValue(gige, c.autoName, mode), CAM_OK);
            EXPECT_EQ(MV_CC_SetFloatValue(gige, c.valueName, 20), CAM_E_NOT_WRITABLE);
            EXPECT_EQ(MV_CC_SetFloatValue(gige, c.valueName, -5), CAM_E_NOT_WRITABLE);  // lock comes first
        }
        ASSERT_EQ(MV_CC_SetEnumValue(gige, c.autoName, 0), CAM_OK);
        EXPECT_EQ(MV_CC_SetFloatValue(gige, c.valueName, 20), CAM_OK);
    }
}

TEST_F(SimFeature, GrabbingLocksPixelFormatAndPacketSize) {
    ASSERT_EQ(MV_CC_StartGrabbing(gige), CAM_OK);
    EXPECT_EQ(MV_CC_SetEnumValue(gige, "PixelFormat", CAM_PIXEL_RGB8), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(MV_CC_SetEnumValue(gige, "PixelFormat", CAM_PIXEL_MONO8), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(MV_CC_SetIntValueEx(gige, "GevSCPSPacketSize", 1500), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(MV_CC_SetEnumValue(gige, "TriggerMode", 1), CAM_OK);  // not locked
    EXPECT_EQ(MV_CC_SetFloatValue(gige, "ExposureTime", 500), CAM_OK);
    ASSERT_EQ(MV_CC_StopGrabbing(gige), CAM_OK);
    EXPECT_EQ(MV_CC_SetEnumValue(gige, "PixelFormat", CAM_PIXEL_RGB8), CAM_OK);
}

TEST_F(SimFeature, UnknownNamesAndWrongKinds) {
    void* usb3 = open("U1");
    unsigned e = 0;
    floatValue f{};
    std::int64_t i = 0;
    struct Case {
        const char* what;
        int status;
        int expected;
    };
    const Case cases[] = {
        {"unknown enum", MV_CC_SetEnumValue(gige, "Nonsense", 0), CAM_E_UNKNOWN_FEATURE},
        {"wrong case", MV_CC_GetEnumValue(gige, "triggermode", &e), CAM_E_UNKNOWN_FEATURE},
        {"empty name", MV_CC_GetFloatValue(gige, "", &f), CAM_E_UNKNOWN_FEATURE},
        {"unknown command", MV_CC_SetCommandValue(gige, "AcquisitionStart"), CAM_E_UNKNOWN_FEATURE},
        {"packet size on USB3", MV_CC_SetIntValueEx(usb3, "GevSCPSPacketSize", 1500), CAM_E_UNKNOWN_FEATURE},
        {"float on enum", MV_CC_SetFloatValue(gige, "TriggerMode", 1), CAM_E_FEATURE_TYPE},
        {"get float on enum", MV_CC_GetFloatValue(gige, "PixelFormat", &f), CAM_E_FEATURE_TYPE},
        {"enum on float", MV_CC_SetEnumValue(gige, "ExposureTime", 100), CAM_E_FEATURE_TYPE},
        {"get enum on float", MV_CC_GetEnumValue(gige, "Gain", &e), CAM_E_FEATURE_TYPE},
        {"int on enum", MV_CC_SetIntValueEx(gige, "TriggerSource", 7), CAM_E_FEATURE_TYPE},
        {"get int on float", MV_CC_GetIntValueEx(gige, "ExposureTime", &i), CAM_E_FEATURE_TYPE},
        {"float on int", MV_CC_SetFloatValue(gige, "GevSCPSPacketSize", 1500), CAM_E_FEATURE_TYPE},
        {"command on float", MV_CC_SetCommandValue(gige, "Gain"), CAM_E_FEATURE_TYPE},
        {"enum on command", MV_CC_SetEnumValue(gige, "TriggerSoftware", 1), CAM_E_FEATURE_TYPE},
        {"get float on command", MV_CC_GetFloatValue(gige, "TriggerSoftware", &f), CAM_E_FEATURE_TYPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status, c.expected);
    }
    double held = 0;
    EXPECT_FALSE(camtest::simFeatureValue("G1", "Nonsense", held));
    EXPECT_FALSE(camtest::simFeatureValue("G1", "TriggerSoftware", held));  // a command holds no value
    EXPECT_FALSE(camtest::simFeatureValue("U1", "GevSCPSPacketSize", held));
    EXPECT_FALSE(camtest::simFeatureValue("nope", "Gain", held));
}

TEST_F(SimFeature, CameraKeepsSettingsAcrossHandlesUntilReplaced) {
    ASSERT_EQ(MV_CC_SetFloatValue(gige, "Gain", 6), CAM_OK);
    destroy(gige);
    floatValue value{};
    EXPECT_EQ(MV_CC_GetFloatValue(open("G1"), "Gain", &value), CAM_OK);
    EXPECT_EQ(value.current, 6);

    camtest::setSimCameras(kCameras);  // power-off: fresh cameras
    EXPECT_EQ(MV_CC_GetFloatValue(open("G1"), "Gain", &value), CAM_OK);
    EXPECT_EQ(value.current, 0);
}

TEST_F(SimFeature, EnumEntriesListWhatTheCameraOffersInTheLibrarysValues) {
    struct Case {
        const char* name;
        std::vector<unsigned> entries;
    };
    const Case cases[] = {
        {"PixelFormat", {CAM_PIXEL_MONO8, CAM_PIXEL_RGB8}},
        {"TriggerSource", {0, 1, 2, 3, 7, 13}},
        {"TriggerMode", {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned> values(8, 99);
        unsigned count = 0;
        ASSERT_EQ(MV_CC_GetEnumEntries(gige, c.name, values.data(), 8, &count), CAM_OK);
        ASSERT_EQ(count, c.entries.size());
        values.resize(count);
        EXPECT_EQ(values, c.entries);
        // Fewer places than entries: those places filled, the whole count said.
        unsigned first = 99;
        ASSERT_EQ(MV_CC_GetEnumEntries(gige, c.name, &first, 1, &count), CAM_OK);
        EXPECT_EQ(first, c.entries.front());
        EXPECT_EQ(count, c.entries.size());
    }
    unsigned count = 0;
    EXPECT_EQ(MV_CC_GetEnumEntries(gige, "PixelFormat", nullptr, 0, &count), CAM_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(MV_CC_GetEnumEntries(gige, "PixelFormat", nullptr, 4, &count), CAM_E_PARAMETER);
    EXPECT_EQ(MV_CC_GetEnumEntries(gige, "PixelFormat", &count, 1, nullptr), CAM_E_PARAMETER);
    EXPECT_EQ(MV_CC_GetEnumEntries(gige, "Gain", &count, 1, &count), CAM_E_FEATURE_TYPE);
    EXPECT_EQ(MV_CC_GetEnumEntries(gige, "NoSuchFeature", &count, 1, &count), CAM_E_UNKNOWN_FEATURE);
}

}  // namespace
}  // namespace tevratest
