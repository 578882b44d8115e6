// What a feature call means whatever the camera: the library's enumeration
// values written and read by entry name, the integer path for cameras without
// standard names, legacy feature names, absent auto features and the colour
// fallback, on a device of the test's own making.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FeatureAccess.h"
#include "tevralog/TevraLog.h"

namespace {

using camsdk::EnumEntry;
using camsdk::FeatureInfo;
using camsdk::FeatureKind;

// A camera described by the test: features with their entries or ranges, the
// values held, and every write that reached it.
class FakeDevice final : public camsdk::Device {
public:
    struct Feature {
        FeatureInfo info;
        EnumEntry entry;  // enumerations: held entry
        double real = 0;  // floats
        std::int64_t integer = 0;
    };

    void addEnum(const std::string& name, std::vector<EnumEntry> entries) {
        Feature feature;
        feature.info.kind = FeatureKind::Enumeration;
        feature.info.entries = std::move(entries);
        feature.entry = feature.info.entries.front();
        features[name] = feature;
    }
    void addFloat(const std::string& name, double minimum, double maximum) {
        Feature feature;
        feature.info.kind = FeatureKind::Float;
        feature.info.minimum = minimum;
        feature.info.maximum = maximum;
        features[name] = feature;
    }
    void addInt(const std::string& name, double minimum, double maximum, double increment) {
        Feature feature;
        feature.info.kind = FeatureKind::Integer;
        feature.info.minimum = minimum;
        feature.info.maximum = maximum;
        feature.info.increment = increment;
        feature.integer = static_cast<std::int64_t>(minimum);
        features[name] = feature;
    }

    int describe(const char* name, FeatureInfo& info) override {
        auto it = features.find(name);
        if (it == features.end()) return CAM_E_UNKNOWN_FEATURE;
        info = it->second.info;
        return CAM_OK;
    }
    int readEnum(const char* name, EnumEntry& current) override {
        current = features.at(name).entry;
        return CAM_OK;
    }
    int writeEnum(const char* name, const EnumEntry& entry) override {
        features.at(name).entry = entry;
        writes.push_back(std::string(name) + "=" + entry.name);
        return CAM_OK;
    }
    int readFloat(const char* name, double& value) override {
        value = features.at(name).real;
        return CAM_OK;
    }
    int writeFloat(const char* name, double value) override {
        features.at(name).real = value;
        writes.push_back(std::string(name) + "=" + std::to_string(value));
        return CAM_OK;
    }
    int readInt(const char* name, std::int64_t& value) override {
        value = features.at(name).integer;
        return CAM_OK;
    }
    int writeInt(const char* name, std::int64_t value) override {
        features.at(name).integer = value;
        writes.push_back(std::string(name) + "=" + std::to_string(value));
        return CAM_OK;
    }
    int execute(const char*) override { return CAM_OK; }
    int optimalPacketSize(bool) override { return CAM_E_NOT_SUPPORTED; }
    int startStream() override { return CAM_OK; }
    int stopStream() override { return CAM_OK; }
    int fetchFrame(frameOut&, unsigned) override { return CAM_E_TIMEOUT; }
    int returnFrame(const frameOut&) override { return CAM_E_PARAMETER; }
    std::size_t framesLent() const override { return 0; }

    std::map<std::string, Feature> features;
    std::vector<std::string> writes;
};

// A camera of another maker: standard names, its own integers.
FakeDevice otherMaker() {
    FakeDevice device;
    device.addEnum("TriggerMode", {{"Off", 5}, {"On", 6}});
    device.addEnum("TriggerSource", {{"Line0", 9}, {"Line1", 10}, {"Software", 42}, {"Action1", 13}, {"Encoder0", 2}});
    device.addEnum("GainAuto", {{"Continuous", 0}, {"Off", 5}});
    device.addEnum("PixelFormat", {{"Mono8", CAM_PIXEL_MONO8}, {"RGB8", CAM_PIXEL_RGB8}});
    return device;
}

// A camera whose entries carry no standard name: our integers are its own.
FakeDevice namelessMaker() {
    FakeDevice device;
    device.addEnum("TriggerSource", {{"Src0", 0}, {"Src1", 1}, {"Src7", 7}, {"Src13", 13}});
    device.addEnum("TriggerMode", {{"Disabled", 0}, {"Enabled", 1}});
    return device;
}

// An older GigE Vision camera: PixelFormat names from before PFNC.
FakeDevice olderPixelNames() {
    FakeDevice device;
    device.addEnum(
        "PixelFormat",
        {{"Mono8", CAM_PIXEL_MONO8}, {"RGB8Packed", CAM_PIXEL_RGB8}, {"YUV422Packed", CAM_PIXEL_YUV422_8_UYVY}});
    return device;
}

TEST(FeatureAccess, EnumerationsAreWrittenByEntryName) {
    struct Case {
        const char* what;
        FakeDevice (*camera)();
        const char* feature;
        std::uint32_t value;
        int status;
        const char* written;  // the entry that reached the camera, or null
    };
    const Case cases[] = {
        {"Software by name, not 7", otherMaker, "TriggerSource", 7, CAM_OK, "TriggerSource=Software"},
        {"Line0 by name, not 0", otherMaker, "TriggerSource", 0, CAM_OK, "TriggerSource=Line0"},
        {"On by name, not 1", otherMaker, "TriggerMode", 1, CAM_OK, "TriggerMode=On"},
        {"Off by name, not 0 (its 0 is Continuous)", otherMaker, "GainAuto", 0, CAM_OK, "GainAuto=Off"},
        {"a standard name the camera lacks", otherMaker, "TriggerSource", 3, CAM_E_VALUE_NOT_ALLOWED, nullptr},
        {"Line2 is missing; the camera's 2 is something else", otherMaker, "TriggerSource", 2, CAM_E_VALUE_NOT_ALLOWED,
         nullptr},
        {"13 is Source13; the camera's 13 is another source", otherMaker, "TriggerSource", 13, CAM_E_VALUE_NOT_ALLOWED,
         nullptr},
        {"a value outside the vocabulary", otherMaker, "TriggerMode", 2, CAM_E_VALUE_NOT_ALLOWED, nullptr},
        {"PixelFormat by PFNC name", otherMaker, "PixelFormat", CAM_PIXEL_RGB8, CAM_OK, "PixelFormat=RGB8"},
        {"nameless camera: by integer", namelessMaker, "TriggerSource", 7, CAM_OK, "TriggerSource=Src7"},
        {"nameless camera: 13 by integer", namelessMaker, "TriggerSource", 13, CAM_OK, "TriggerSource=Src13"},
        {"nameless camera: no such integer", namelessMaker, "TriggerSource", 3, CAM_E_VALUE_NOT_ALLOWED, nullptr},
        {"nameless camera: TriggerMode On", namelessMaker, "TriggerMode", 1, CAM_OK, "TriggerMode=Enabled"},
        {"older PixelFormat names: the PFNC code decides", olderPixelNames, "PixelFormat", CAM_PIXEL_RGB8, CAM_OK,
         "PixelFormat=RGB8Packed"},
        {"older PixelFormat names: Mono8 by name", olderPixelNames, "PixelFormat", CAM_PIXEL_MONO8, CAM_OK,
         "PixelFormat=Mono8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device = c.camera();
        camsdk::FeatureNames names;
        EXPECT_EQ(camsdk::setEnumFeature(device, names, c.feature, c.value, false), c.status);
        EXPECT_EQ(device.writes, c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
    }
}

TEST(FeatureAccess, EnumerationsReadBackInOurValues) {
    struct Case {
        const char* what;
        FakeDevice (*camera)();
        const char* feature;
        EnumEntry held;
        int status;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"Software", otherMaker, "TriggerSource", {"Software", 42}, CAM_OK, 7},
        {"Line0", otherMaker, "TriggerSource", {"Line0", 9}, CAM_OK, 0},
        {"Line1 whose integer is 10", otherMaker, "TriggerSource", {"Line1", 10}, CAM_OK, 1},
        {"Off whose integer is 5", otherMaker, "TriggerMode", {"Off", 5}, CAM_OK, 0},
        {"Continuous whose integer is 0 is not Off", otherMaker, "GainAuto", {"Continuous", 0}, CAM_OK, 2},
        {"nameless camera", namelessMaker, "TriggerSource", {"Src7", 7}, CAM_OK, 7},
        {"nameless camera, 13", namelessMaker, "TriggerSource", {"Src13", 13}, CAM_OK, 13},
        {"older PixelFormat name",
         olderPixelNames,
         "PixelFormat",
         {"YUV422Packed", CAM_PIXEL_YUV422_8_UYVY},
         CAM_OK,
         CAM_PIXEL_YUV422_8_UYVY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device = c.camera();
        device.features.at(c.feature).entry = c.held;
        std::uint32_t value = 12345;
        EXPECT_EQ(camsdk::getEnumFeature(device, c.feature, value), c.status);
        EXPECT_EQ(value, c.value);
    }
}

TEST(FeatureAccess, AnEntryWithoutOurValueReadsAsUnmapped) {
    tevralog::setLevel(tevralog::Level::Off);
    FakeDevice device = otherMaker();
    device.addEnum("ExposureAuto", {{"Off", 0}, {"Once", 1}, {"Adaptive", 2}});
    device.features.at("ExposureAuto").entry = {"Adaptive", 2};  // 2 is our Continuous, not this entry
    for (const EnumEntry& held : {EnumEntry{"Encoder0", 2}, EnumEntry{"Action1", 13}}) {  // our Line2, Source13
        SCOPED_TRACE(held.name);
        device.features.at("TriggerSource").entry = held;
        std::uint32_t value = 12345;
        EXPECT_EQ(camsdk::getEnumFeature(device, "TriggerSource", value), CAM_E_ENTRY_UNMAPPED);
        EXPECT_EQ(value, 12345u);
    }
    for (const char* feature : {"ExposureAuto"}) {
        SCOPED_TRACE(feature);
        std::uint32_t value = 12345;
        EXPECT_EQ(camsdk::getEnumFeature(device, feature, value), CAM_E_ENTRY_UNMAPPED);
        EXPECT_EQ(value, 12345u);
    }
    tevralog::setLevel(tevralog::Level::Warn);
}

TEST(FeatureAccess, LegacyNamesAreResolvedOnceAndUsedByTheStandardName) {
    FakeDevice device;
    device.addFloat("ExposureTimeAbs", 10, 1000000);
    device.addInt("GainRaw", 0, 480, 4);
    device.addFloat("TriggerDelayAbs", 0, 1000000);
    const camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'LEGACY'");
    EXPECT_EQ(names.exposureTime.actual, "ExposureTimeAbs");
    EXPECT_EQ(names.gain.actual, "GainRaw");
    EXPECT_TRUE(names.gain.integer);
    EXPECT_EQ(names.triggerDelay.actual, "TriggerDelayAbs");

    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 5000, false), CAM_OK);
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "TriggerDelay", 250, false), CAM_OK);
    struct GainCase {
        float asked;
        int status;
        std::int64_t held;  // the integer's nearest step
    };
    for (const auto& c : {GainCase{10.9f, CAM_OK, 12}, GainCase{13.9f, CAM_OK, 12}, GainCase{14.1f, CAM_OK, 16},
                          GainCase{479.f, CAM_OK, 480}, GainCase{481.f, CAM_E_VALUE_NOT_ALLOWED, 480},
                          GainCase{-1.f, CAM_E_VALUE_NOT_ALLOWED, 480}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(camsdk::setFloatFeature(device, names, "Gain", c.asked, false), c.status);
        floatValue value{};
        ASSERT_EQ(camsdk::getFloatFeature(device, names, "Gain", value), CAM_OK);
        EXPECT_EQ(value.current, static_cast<float>(c.held));
        EXPECT_EQ(value.minimum, 0.f);
        EXPECT_EQ(value.maximum, 480.f);
    }
    EXPECT_EQ(device.features.at("ExposureTimeAbs").real, 5000);
    EXPECT_EQ(device.features.at("TriggerDelayAbs").real, 250);
}

TEST(FeatureAccess, StandardNamesWinAndGainAbsBeforeGainRaw) {
    FakeDevice device;
    device.addFloat("ExposureTime", 10, 1000);
    device.addFloat("ExposureTimeAbs", 10, 1000);
    device.addFloat("GainAbs", 0, 24);
    device.addInt("GainRaw", 0, 480, 1);
    const camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'BOTH'");
    EXPECT_TRUE(names.exposureTime.actual.empty());
    EXPECT_EQ(names.gain.actual, "GainAbs");
    EXPECT_FALSE(names.gain.integer);
    EXPECT_TRUE(names.triggerDelay.actual.empty());  // none at all: calls say the feature is unknown
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "TriggerDelay", 1, false), CAM_E_UNKNOWN_FEATURE);
}

TEST(FeatureAccess, AbsentAutoFeaturesOnlyHaveTheirManualMode) {
    FakeDevice device;  // no ExposureMode, ExposureAuto or GainAuto
    camsdk::FeatureNames names;
    struct Case {
        const char* feature;
        std::uint32_t value;
        int status;
    };
    for (const auto& c : {Case{"ExposureAuto", 0, CAM_OK}, Case{"GainAuto", 0, CAM_OK}, Case{"ExposureMode", 0, CAM_OK},
                          Case{"ExposureAuto", 2, CAM_E_UNKNOWN_FEATURE}, Case{"GainAuto", 1, CAM_E_UNKNOWN_FEATURE},
                          Case{"TriggerMode", 0, CAM_E_UNKNOWN_FEATURE}}) {
        SCOPED_TRACE(std::string(c.feature) + " " + std::to_string(c.value));
        EXPECT_EQ(camsdk::setEnumFeature(device, names, c.feature, c.value, false), c.status);
    }
    // A present feature that refuses the value still fails.
    device.addEnum("GainAuto", {{"Continuous", 2}});
    EXPECT_EQ(camsdk::setEnumFeature(device, names, "GainAuto", 0, false), CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_TRUE(device.writes.empty());
}

TEST(FeatureAccess, RgbFallsBackToTheCamerasColourFormat) {
    struct Case {
        std::vector<EnumEntry> offered;
        const char* written;  // null: refused
    };
    const Case cases[] = {
        {{{"Mono8", CAM_PIXEL_MONO8}, {"RGB8", CAM_PIXEL_RGB8}, {"BGR8", CAM_PIXEL_BGR8}}, "PixelFormat=RGB8"},
        {{{"Mono8", CAM_PIXEL_MONO8}, {"BayerGB8", CAM_PIXEL_BAYERGB8}, {"BGR8", CAM_PIXEL_BGR8}}, "PixelFormat=BGR8"},
        {{{"BayerBG8", CAM_PIXEL_BAYERBG8}, {"YUV422_8", CAM_PIXEL_YUV422_8}}, "PixelFormat=BayerBG8"},
        {{{"Mono8", CAM_PIXEL_MONO8}, {"YUV422_8_UYVY", CAM_PIXEL_YUV422_8_UYVY}}, "PixelFormat=YUV422_8_UYVY"},
        {{{"Mono8", CAM_PIXEL_MONO8}, {"Mono16", CAM_PIXEL_MONO16}}, nullptr},
    };
    std::vector<std::string> warnings;
    tevralog::setCallback([&](tevralog::Level level, const char* line) {
        if (level == tevralog::Level::Warn) warnings.push_back(line);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written ? c.written : "refused");
        FakeDevice device;
        device.addEnum("PixelFormat", c.offered);
        camsdk::FeatureNames names;
        warnings.clear();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(camsdk::setEnumFeature(device, names, "PixelFormat", CAM_PIXEL_RGB8, false),
                      c.written ? CAM_OK : CAM_E_VALUE_NOT_ALLOWED);
        }
        const bool fellBack = c.written != nullptr && std::string(c.written) != "PixelFormat=RGB8";
        EXPECT_EQ(warnings.size(), fellBack ? 1u : 0u);  // once per open, not per write
    }
    tevralog::setCallback(nullptr);
}

TEST(FeatureAccess, LocksAndRangesComeBeforeTheDevice) {
    FakeDevice device = otherMaker();
    device.addInt("GevSCPSPacketSize", 576, 9000, 4);
    device.addFloat("ExposureTime", 15, 1000);
    camsdk::FeatureNames names;
    EXPECT_EQ(camsdk::setEnumFeature(device, names, "PixelFormat", CAM_PIXEL_RGB8, true), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(camsdk::setIntFeature(device, "GevSCPSPacketSize", 1500, true), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(camsdk::setIntFeature(device, "GevSCPSPacketSize", 1501, false), CAM_E_VALUE_NOT_ALLOWED);  // off-step
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 1e9f, false), CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "TriggerMode", 1, false), CAM_E_FEATURE_TYPE);
    device.features.at("ExposureTime").info.writable = false;  // the camera's own lock (auto mode)
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 100, false), CAM_E_NOT_WRITABLE);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(camsdk::setIntFeature(device, "GevSCPSPacketSize", 1500, false), CAM_OK);
}

}  // namespace
