// What a feature call means whatever the camera: the library's enumeration
// values written and read by entry name, the integer path for cameras without
// standard names, legacy feature names, absent auto features and the colour
// fallback, on a device of the test's own making.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FeatureAccess.h"
#include "NamedFeatures.h"
#include "tevralog/TevraLog.h"

namespace {

using camsdk::EnumEntry;
using camsdk::FeatureInfo;
using camsdk::FeatureKind;

// A camera described by the test: features with their entries or ranges, the
// values held, and every write that reached it. A feature under a selector
// (select) is kept once per entry of that selector, as "Feature@Entry"; a
// test's describeHook may change what the camera offers now from what it holds.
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
    void addCommand(const std::string& name) {
        Feature feature;
        feature.info.kind = FeatureKind::Command;
        features[name] = feature;
    }
    // Moves the features already added by these names under `selector`: one
    // copy per entry of the selector.
    void select(const std::string& selector, const std::vector<std::string>& names) {
        for (const auto& name : names) {
            const Feature feature = features.at(name);
            features.erase(name);
            for (const auto& entry : features.at(selector).info.entries) features[name + "@" + entry.name] = feature;
            selectorOf[name] = selector;
        }
    }

    // The key of `name` under the selector's held entry.
    std::string key(const std::string& name) const {
        auto it = selectorOf.find(name);
        return it == selectorOf.end() ? name : name + "@" + features.at(it->second).entry.name;
    }
    Feature& at(const std::string& name) { return features.at(key(name)); }

    int describe(const char* name, FeatureInfo& info) override {
        auto it = features.find(key(name));
        if (it == features.end()) return CAM_E_UNKNOWN_FEATURE;
        info = it->second.info;
        if (describeHook) describeHook(key(name), info);
        return CAM_OK;
    }
    int readEnum(const char* name, EnumEntry& current) override {
        auto it = features.find(key(name));
        if (it == features.end()) return CAM_E_UNKNOWN_FEATURE;
        current = it->second.entry;
        return CAM_OK;
    }
    int writeEnum(const char* name, const EnumEntry& entry) override {
        if (refused.count(std::string(name) + "=" + entry.name) != 0) return CAM_E_VALUE_NOT_ALLOWED;
        writes.push_back(key(name) + "=" + entry.name);
        at(name).entry = entry;
        return CAM_OK;
    }
    int readFloat(const char* name, double& value) override {
        value = at(name).real;
        return CAM_OK;
    }
    int writeFloat(const char* name, double value) override {
        at(name).real = value;
        writes.push_back(key(name) + "=" + std::to_string(value));
        return CAM_OK;
    }
    int readInt(const char* name, std::int64_t& value) override {
        value = at(name).integer;
        return CAM_OK;
    }
    int writeInt(const char* name, std::int64_t value) override {
        at(name).integer = value;
        writes.push_back(key(name) + "=" + std::to_string(value));
        return CAM_OK;
    }
    int execute(const char* name) override {
        executed.push_back(key(name));
        return CAM_OK;
    }
    int optimalPacketSize(bool) override { return CAM_E_NOT_SUPPORTED; }
    int startStream() override { return CAM_OK; }
    int stopStream() override { return CAM_OK; }
    int fetchFrame(frameOut&, unsigned) override { return CAM_E_TIMEOUT; }
    int returnFrame(const frameOut&) override { return CAM_E_PARAMETER; }
    std::size_t framesLent() const override { return 0; }

    std::map<std::string, Feature> features;
    std::map<std::string, std::string> selectorOf;
    std::function<void(const std::string& key, FeatureInfo& info)> describeHook;
    std::set<std::string> refused;  // "Feature=Entry" writes the camera refuses
    std::vector<std::string> writes;
    std::vector<std::string> executed;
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
        camsdk::FeatureNames names;
        EXPECT_EQ(camsdk::getEnumFeature(device, names, c.feature, value), c.status);
        EXPECT_EQ(value, c.value);
    }
}

TEST(FeatureAccess, AnEntryWithoutOurValueReadsAsUnmapped) {
    tevralog::setLevel(tevralog::Level::Off);
    FakeDevice device = otherMaker();
    device.addEnum("ExposureAuto", {{"Off", 0}, {"Once", 1}, {"Adaptive", 2}});
    device.features.at("ExposureAuto").entry = {"Adaptive", 2};  // 2 is our Continuous, not this entry
    camsdk::FeatureNames names;
    for (const EnumEntry& held : {EnumEntry{"Encoder0", 2}, EnumEntry{"Action1", 13}}) {  // our Line2, Source13
        SCOPED_TRACE(held.name);
        device.features.at("TriggerSource").entry = held;
        std::uint32_t value = 12345;
        EXPECT_EQ(camsdk::getEnumFeature(device, names, "TriggerSource", value), CAM_E_ENTRY_UNMAPPED);
        EXPECT_EQ(value, 12345u);
    }
    for (const char* feature : {"ExposureAuto"}) {
        SCOPED_TRACE(feature);
        std::uint32_t value = 12345;
        EXPECT_EQ(camsdk::getEnumFeature(device, names, feature, value), CAM_E_ENTRY_UNMAPPED);
        EXPECT_EQ(value, 12345u);
    }
    tevralog::setLevel(tevralog::Level::Warn);
}

TEST(FeatureAccess, LegacyNamesAreResolvedOnceAndUsedByTheStandardName) {
    FakeDevice device;
    device.addFloat("ExposureTimeAbs", 10, 1000000);
    device.addInt("GainRaw", 0, 480, 4);
    device.addFloat("TriggerDelayAbs", 0, 1000000);
    camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'LEGACY'");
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

// Integer ranges as wide as int64 (and wider, as doubles): the rounding of a
// float onto GainRaw and the increment check of an integer write stay exact
// at the ends instead of wrapping around.
TEST(FeatureAccess, IntegerRangesAtTheEndsOfInt64) {
    constexpr double kTwo63 = 9223372036854775808.0;  // 2^63, one past INT64_MAX
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct GainCase {
        double minimum, maximum, increment;
        float asked;
        std::int64_t held;
    };
    for (const auto& c :
         {GainCase{0, 1e30, 1, 1e19f, kMax}, GainCase{-1e30, 0, 1, -1e19f, kMin},
          GainCase{-kTwo63, kTwo63, 1, static_cast<float>(kTwo63), kMax}, GainCase{0, 1e30, 1e25, 1e25f, kMax},
          GainCase{0, 100, std::numeric_limits<double>::infinity(), 50.f, 0}}) {
        SCOPED_TRACE(c.asked);
        FakeDevice device;
        device.addInt("GainRaw", 0, 1, 1);
        device.features.at("GainRaw").info.minimum = c.minimum;
        device.features.at("GainRaw").info.maximum = c.maximum;
        device.features.at("GainRaw").info.increment = c.increment;
        device.features.at("GainRaw").integer = 7;
        camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'WIDE'");
        EXPECT_EQ(camsdk::setFloatFeature(device, names, "Gain", c.asked, false), CAM_OK);
        EXPECT_EQ(device.features.at("GainRaw").integer, c.held);
    }
    struct IntCase {
        double minimum, maximum, increment;
        std::int64_t asked;
        int status;
    };
    // 2^64 - 1 is a multiple of 3 and 5, not of 2; 2^64 - 2 is even.
    for (const auto& c :
         {IntCase{-kTwo63, kTwo63, 3, kMax, CAM_OK}, IntCase{-kTwo63, kTwo63, 5, kMax, CAM_OK},
          IntCase{-kTwo63, kTwo63, 2, kMax, CAM_E_VALUE_NOT_ALLOWED}, IntCase{-kTwo63, kTwo63, 2, kMax - 1, CAM_OK},
          IntCase{-kTwo63, kTwo63, 1e30, kMax, CAM_E_VALUE_NOT_ALLOWED}, IntCase{-kTwo63, kTwo63, 1e30, kMin, CAM_OK},
          IntCase{-1e30, 1e30, 4, 8, CAM_OK}, IntCase{-1e30, 1e30, 3, 9, CAM_E_VALUE_NOT_ALLOWED},
          // A minimum far below int64 (found by the feature-answers fuzzer) leaves no value on the increment.
          IntCase{-1.48e307, 1e30, 2, 8, CAM_E_VALUE_NOT_ALLOWED}}) {
        SCOPED_TRACE(std::to_string(c.asked) + " step " + std::to_string(c.increment));
        // The 23 operations' path and the by-name path check the same way.
        for (const bool byName : {false, true}) {
            SCOPED_TRACE(byName ? "by name" : "by the library's feature");
            FakeDevice device;
            device.addInt("Width", 0, 1, 1);
            device.features.at("Width").info =
                FeatureInfo{FeatureKind::Integer, true, {}, c.minimum, c.maximum, c.increment};
            camsdk::FeatureNames names;
            const int status = byName ? camsdk::named::writeInt(device, "Width", c.asked, false)
                                      : camsdk::setIntFeature(device, names, "Width", c.asked, false);
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(device.writes.size(), c.status == CAM_OK ? 1u : 0u);
        }
    }
}

TEST(FeatureAccess, StandardNamesWinAndGainAbsBeforeGainRaw) {
    FakeDevice device;
    device.addFloat("ExposureTime", 10, 1000);
    device.addFloat("ExposureTimeAbs", 10, 1000);
    device.addFloat("GainAbs", 0, 24);
    device.addInt("GainRaw", 0, 480, 1);
    camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'BOTH'");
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

TEST(FeatureAccess, AnAutoModeNotOfferedNowIsFineWhenItHoldsTheManualMode) {
    struct Case {
        const char* feature;
        EnumEntry held;
        std::uint32_t value;
        int status;
    };
    const Case cases[] = {
        {"ExposureAuto", {"Off", 0}, 0, CAM_OK},
        {"ExposureAuto", {"Continuous", 2}, 0, CAM_E_NOT_WRITABLE},  // not as asked, and cannot be changed
        {"ExposureAuto", {"Off", 0}, 2, CAM_E_NOT_WRITABLE},         // only the manual mode
        {"ExposureMode", {"Timed", 0}, 0, CAM_OK},
        {"TriggerMode", {"Off", 0}, 0, CAM_E_NOT_WRITABLE},  // not an auto mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " " + c.held.name + " " + std::to_string(c.value));
        FakeDevice device;
        device.addEnum(c.feature, {{"Off", 0}, {"Timed", 0}, {"Continuous", 2}});
        device.features.at(c.feature).entry = c.held;
        device.features.at(c.feature).info.writable = false;  // unavailable under the current settings
        camsdk::FeatureNames names;
        EXPECT_EQ(camsdk::setEnumFeature(device, names, c.feature, c.value, false), c.status);
        EXPECT_TRUE(device.writes.empty());
    }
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
    EXPECT_EQ(camsdk::setIntFeature(device, names, "GevSCPSPacketSize", 1500, true), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(camsdk::setIntFeature(device, names, "GevSCPSPacketSize", 1501, false),
              CAM_E_VALUE_NOT_ALLOWED);  // off-step
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 1e9f, false), CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "TriggerMode", 1, false), CAM_E_FEATURE_TYPE);
    device.features.at("ExposureTime").info.writable = false;  // the camera's own lock (auto mode)
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 100, false), CAM_E_NOT_WRITABLE);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(camsdk::setIntFeature(device, names, "GevSCPSPacketSize", 1500, false), CAM_OK);
}

// --- Selectors -----------------------------------------------------------------

const std::vector<EnumEntry> kOffOn = {{"Off", 0}, {"On", 1}};
const std::vector<EnumEntry> kSources = {{"Software", 0}, {"Line1", 1}, {"Line0", 4}};

// A camera with TriggerSelector entries `triggers` (the first held), each
// trigger with its own TriggerMode, TriggerSource and TriggerSoftware.
FakeDevice cameraWithTriggers(const std::vector<std::string>& triggers) {
    FakeDevice device;
    std::vector<EnumEntry> entries;
    for (const auto& name : triggers) entries.push_back({name, static_cast<std::int64_t>(entries.size() + 10)});
    device.addEnum("TriggerSelector", entries);
    device.addEnum("TriggerMode", kOffOn);
    device.addEnum("TriggerSource", kSources);
    device.addCommand("TriggerSoftware");
    device.select("TriggerSelector", {"TriggerMode", "TriggerSource", "TriggerSoftware"});
    return device;
}

std::string modesOf(FakeDevice& device, const std::vector<std::string>& triggers) {
    std::string modes;
    for (const auto& trigger : triggers) {
        modes += (modes.empty() ? "" : " ") + trigger + ":" + device.features.at("TriggerMode@" + trigger).entry.name;
    }
    return modes;
}

TEST(FeatureSelectors, TriggerModeReachesTheFrameStartTriggerAndTurnsTheOthersOff) {
    struct Case {
        const char* what;
        std::vector<std::string> triggers;  // the first one held by the selector
        std::vector<std::string> leftOn;    // by another program
        bool readOnly;
        const char* selected;  // the selector's entry afterwards
        const char* modes;     // every trigger's mode after TriggerMode On
    };
    const Case cases[] = {
        {"AcquisitionStart left on and selected",
         {"AcquisitionStart", "FrameStart"},
         {"AcquisitionStart"},
         false,
         "FrameStart",
         "AcquisitionStart:Off FrameStart:On"},
        {"no FrameStart: FrameBurstStart before AcquisitionStart",
         {"AcquisitionStart", "FrameBurstStart", "ExposureStart"},
         {"AcquisitionStart", "ExposureStart"},
         false,
         "FrameBurstStart",
         "AcquisitionStart:Off FrameBurstStart:On ExposureStart:Off"},
        {"AcquisitionStart before ExposureStart",
         {"ExposureStart", "LineStart", "AcquisitionStart"},
         {"LineStart"},
         false,
         "AcquisitionStart",
         "ExposureStart:Off LineStart:Off AcquisitionStart:On"},
        {"only ExposureStart among the frame starts",
         {"ExposureActive", "ExposureStart"},
         {"ExposureActive"},
         false,
         "ExposureStart",
         "ExposureActive:Off ExposureStart:On"},
        {"none of the frame starts: left as it is",
         {"LineStart", "FrameEnd"},
         {"FrameEnd"},
         false,
         "LineStart",
         "LineStart:On FrameEnd:On"},
        {"read-only selector: left as it is",
         {"ExposureActive", "FrameStart"},
         {},
         true,
         "ExposureActive",
         "ExposureActive:On FrameStart:Off"},
    };
    tevralog::setLevel(tevralog::Level::Error);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device = cameraWithTriggers(c.triggers);
        device.features.at("TriggerSelector").info.writable = !c.readOnly;
        for (const auto& trigger : c.leftOn) device.features.at("TriggerMode@" + trigger).entry = {"On", 1};
        camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'SEL'");
        ASSERT_EQ(camsdk::setEnumFeature(device, names, "TriggerMode", 1, false), CAM_OK);
        EXPECT_EQ(device.features.at("TriggerSelector").entry.name, c.selected);
        EXPECT_EQ(modesOf(device, c.triggers), c.modes);
        // The other trigger features reach the same trigger.
        ASSERT_EQ(camsdk::setEnumFeature(device, names, "TriggerSource", 1, false), CAM_OK);
        EXPECT_EQ(device.features.at(std::string("TriggerSource@") + c.selected).entry.name, "Line1");
        ASSERT_EQ(camsdk::executeFeature(device, names, "TriggerSoftware"), CAM_OK);
        EXPECT_EQ(device.executed, std::vector<std::string>{std::string("TriggerSoftware@") + c.selected});
    }
    tevralog::setLevel(tevralog::Level::Warn);
}

TEST(FeatureSelectors, ReadsSelectTooAndARefusedValueTouchesNoTrigger) {
    FakeDevice device = cameraWithTriggers({"AcquisitionStart", "FrameStart"});
    device.features.at("TriggerMode@AcquisitionStart").entry = {"On", 1};
    camsdk::FeatureNames names;
    std::uint32_t mode = 12345;
    ASSERT_EQ(camsdk::getEnumFeature(device, names, "TriggerMode", mode), CAM_OK);
    EXPECT_EQ(mode, 0u);  // FrameStart's, not AcquisitionStart's
    EXPECT_EQ(device.writes, std::vector<std::string>{"TriggerSelector=FrameStart"});
    device.writes.clear();
    EXPECT_EQ(camsdk::setEnumFeature(device, names, "TriggerMode", 2, false), CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_TRUE(device.writes.empty());  // already selected; AcquisitionStart still on
    EXPECT_EQ(device.features.at("TriggerMode@AcquisitionStart").entry.name, "On");
}

TEST(FeatureSelectors, ASelectionTheCameraRefusesLeavesTheFeatureAlone) {
    FakeDevice device = cameraWithTriggers({"AcquisitionStart", "FrameStart"});
    device.refused.insert("TriggerSelector=FrameStart");
    camsdk::FeatureNames names;
    EXPECT_EQ(camsdk::setEnumFeature(device, names, "TriggerMode", 1, false), CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_EQ(camsdk::executeFeature(device, names, "TriggerSoftware"), CAM_E_VALUE_NOT_ALLOWED);
    EXPECT_EQ(modesOf(device, {"AcquisitionStart", "FrameStart"}), "AcquisitionStart:Off FrameStart:Off");
    EXPECT_TRUE(device.executed.empty());
}

TEST(FeatureSelectors, WhatIsOfferedIsAskedAtEveryAccess) {
    FakeDevice device = cameraWithTriggers({"AcquisitionStart", "FrameBurstStart", "FrameStart"});
    bool frameStartOffered = false;
    device.describeHook = [&](const std::string& key, FeatureInfo& info) {
        if (key != "TriggerSelector" || frameStartOffered) return;
        info.entries.pop_back();  // FrameStart is not available under the current settings
    };
    camsdk::FeatureNames names;
    std::vector<std::string> debug;
    tevralog::setLevel(tevralog::Level::Debug);
    tevralog::setCallback([&](tevralog::Level level, const char* line) {
        if (level == tevralog::Level::Debug && std::string(line).find("TriggerSelector") != std::string::npos) {
            debug.push_back(line);
        }
    });
    names = camsdk::resolveFeatureNames(device, "'MOVING'");
    ASSERT_EQ(camsdk::setEnumFeature(device, names, "TriggerMode", 1, false), CAM_OK);
    ASSERT_EQ(camsdk::setEnumFeature(device, names, "TriggerSource", 0, false), CAM_OK);
    EXPECT_EQ(device.features.at("TriggerSelector").entry.name, "FrameBurstStart");
    frameStartOffered = true;
    ASSERT_EQ(camsdk::setEnumFeature(device, names, "TriggerMode", 1, false), CAM_OK);
    EXPECT_EQ(device.features.at("TriggerSelector").entry.name, "FrameStart");
    EXPECT_EQ(modesOf(device, {"AcquisitionStart", "FrameBurstStart", "FrameStart"}),
              "AcquisitionStart:Off FrameBurstStart:Off FrameStart:On");
    tevralog::setCallback(nullptr);
    tevralog::setLevel(tevralog::Level::Warn);
    // One line at open, one when the choice moved; none per access.
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[0].find("'FrameBurstStart'"), std::string::npos) << debug[0];
    EXPECT_NE(debug[1].find("'FrameStart'"), std::string::npos) << debug[1];
}

TEST(FeatureAccess, RangesAreTheCamerasOwnAtEachCall) {
    FakeDevice device;
    device.addFloat("ExposureTime", 15, 1000);
    double longest = 1000;  // moves with the frame rate, as on real cameras
    device.describeHook = [&](const std::string& key, FeatureInfo& info) {
        if (key == "ExposureTime") info.maximum = longest;
    };
    camsdk::FeatureNames names;
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 5000, false), CAM_E_VALUE_NOT_ALLOWED);
    longest = 33000;
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 5000, false), CAM_OK);
    floatValue value{};
    ASSERT_EQ(camsdk::getFloatFeature(device, names, "ExposureTime", value), CAM_OK);
    EXPECT_EQ(value.maximum, 33000.f);
    longest = 2000;
    ASSERT_EQ(camsdk::getFloatFeature(device, names, "ExposureTime", value), CAM_OK);
    EXPECT_EQ(value.maximum, 2000.f);
    EXPECT_EQ(camsdk::setFloatFeature(device, names, "ExposureTime", 5000, false), CAM_E_VALUE_NOT_ALLOWED);
}

TEST(FeatureSelectors, ACommandAvailableOnlyOnceModeAndSourceAllowIt) {
    FakeDevice device = cameraWithTriggers({"FrameStart"});
    device.describeHook = [&](const std::string& key, FeatureInfo& info) {
        if (key != "TriggerSoftware@FrameStart") return;
        info.writable = device.features.at("TriggerMode@FrameStart").entry.name == "On" &&
                        device.features.at("TriggerSource@FrameStart").entry.name == "Software";
    };
    device.features.at("TriggerSource@FrameStart").entry = {"Line1", 1};
    camsdk::FeatureNames names;
    struct Step {
        const char* feature;  // null: TriggerSoftware
        std::uint32_t value;
        int status;
    };
    const Step steps[] = {
        {nullptr, 0, CAM_E_NOT_WRITABLE}, {"TriggerMode", 1, CAM_OK}, {nullptr, 0, CAM_E_NOT_WRITABLE},
        {"TriggerSource", 7, CAM_OK},     {nullptr, 0, CAM_OK},       {"TriggerMode", 0, CAM_OK},
        {nullptr, 0, CAM_E_NOT_WRITABLE},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.feature ? std::string(step.feature) + " " + std::to_string(step.value) : "TriggerSoftware");
        const int status = step.feature ? camsdk::setEnumFeature(device, names, step.feature, step.value, false)
                                        : camsdk::executeFeature(device, names, "TriggerSoftware");
        EXPECT_EQ(status, step.status);
    }
    EXPECT_EQ(device.executed.size(), 1u);
}

TEST(FeatureSelectors, ASourceLockedWhileTheTriggerIsOnIsWrittenWithItOff) {
    struct Case {
        const char* what;
        bool grabbing;
        bool modeOn;
        int status;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"trigger on",
         false,
         true,
         CAM_OK,
         {"TriggerMode@FrameStart=Off", "TriggerSource@FrameStart=Line0", "TriggerMode@FrameStart=On"}},
        {"trigger off: writable as it is", false, false, CAM_OK, {"TriggerSource@FrameStart=Line0"}},
        {"grabbing: a moment off could start a frame", true, true, CAM_E_NOT_WRITABLE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device = cameraWithTriggers({"FrameStart"});
        device.describeHook = [&](const std::string& key, FeatureInfo& info) {
            if (key == "TriggerSource@FrameStart") info.writable = device.at("TriggerMode").entry.name == "Off";
        };
        device.features.at("TriggerMode@FrameStart").entry = c.modeOn ? kOffOn[1] : kOffOn[0];
        camsdk::FeatureNames names;
        EXPECT_EQ(camsdk::setEnumFeature(device, names, "TriggerSource", 0 /* Line0 */, c.grabbing), c.status);
        EXPECT_EQ(device.writes, c.writes);
        EXPECT_EQ(device.at("TriggerMode").entry.name, c.modeOn ? "On" : "Off");
    }
}

TEST(FeatureSelectors, GainIsWrittenAndReadUnderAllElseAnalogAll) {
    struct Case {
        std::vector<EnumEntry> selectors;  // the first held at power-on
        const char* addressed;             // where Gain and GainAuto go; the selector's entry afterwards
    };
    const Case cases[] = {
        {{{"AnalogAll", 1}, {"All", 0}, {"DigitalAll", 2}}, "All"},
        {{{"DigitalAll", 2}, {"AnalogAll", 1}}, "AnalogAll"},
        {{{"DigitalAll", 2}, {"Tap1", 3}}, "DigitalAll"},  // neither: left as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.addressed);
        FakeDevice device;
        device.addEnum("GainSelector", c.selectors);
        device.addEnum("GainAuto", {{"Continuous", 2}, {"Off", 0}});
        device.addFloat("Gain", 0, 24);
        device.select("GainSelector", {"GainAuto", "Gain"});
        camsdk::FeatureNames names = camsdk::resolveFeatureNames(device, "'GAIN'");
        ASSERT_EQ(camsdk::setEnumFeature(device, names, "GainAuto", 0, false), CAM_OK);
        ASSERT_EQ(camsdk::setFloatFeature(device, names, "Gain", 6, false), CAM_OK);
        const std::string under = std::string("@") + c.addressed;
        std::vector<std::string> gainWrites;
        for (const auto& write : device.writes) {
            if (write.rfind("GainSelector=", 0) != 0) gainWrites.push_back(write);
        }
        EXPECT_EQ(gainWrites, (std::vector<std::string>{"GainAuto" + under + "=Off", "Gain" + under + "=6.000000"}));
        EXPECT_EQ(device.features.at("GainSelector").entry.name, c.addressed);
        // A host that moved the selector meanwhile still reads the same gain.
        device.features.at("GainSelector").entry = c.selectors.back();
        floatValue gain{};
        ASSERT_EQ(camsdk::getFloatFeature(device, names, "Gain", gain), CAM_OK);
        EXPECT_EQ(gain.current, c.addressed == std::string("DigitalAll") ? 0.f : 6.f);
    }
}

}  // namespace
