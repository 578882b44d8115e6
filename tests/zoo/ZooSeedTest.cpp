// Every zoo camera's seed file over its own description, read as a host reads
// it: through Aravis's GenICam parser over the camera model's registers, no
// transport. The seed must make the camera report what the real one does:
// its sensor size and current format, the payload they make, the trigger with
// a software source, and exposure, gain and frame rate ranges that hold the
// values a host sets. USB3 cameras included.

#include <gtest/gtest.h>

#include <arv.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "CameraModel.h"
#include "ModelPort.h"
#include "PortDevice.h"
#include "TestNames.h"

namespace tevratest {
namespace {

constexpr std::int64_t kRgb8 = 0x02180014;  // PFNC RGB8, named RGB8 or RGB8Packed

struct SeedCase {
    const char* name;
    std::int64_t width;
    std::int64_t height;
    const char* pixelFormat;  // the entry held after power-up
    bool colour;              // offers RGB8 and Bayer entries
    const char* exposure;     // the exposure feature's name in this description
    const char* gain;
    const char* frameRate;
};

void PrintTo(const SeedCase& c, std::ostream* out) { *out << c.name; }

const SeedCase kSeedCases[] = {
    {"Basler-acA1300-60gm", 1280, 1024, "Mono8", false, "ExposureTimeAbs", "GainRaw", "AcquisitionFrameRateAbs"},
    {"Basler-a2A2600-20gmBAS", 2600, 2160, "Mono8", false, "ExposureTime", "Gain", "AcquisitionFrameRate"},
    {"FLIR-BFS-PGE-23S6C", 1920, 1200, "BayerRG8", true, "ExposureTime", "Gain", "AcquisitionFrameRate"},
    {"FLIR-BFS-U3-161S7M", 5328, 3104, "Mono8", false, "ExposureTime", "Gain", "AcquisitionFrameRate"},
    {"PGR_Flea3_GE_28S4C", 1928, 1448, "BayerRG8", true, "ExposureTime", "Gain", "AcquisitionFrameRate"},
    {"PGR_GS3_PGE_23S6C", 1920, 1200, "BayerRG8", true, "ExposureTime", "Gain", "AcquisitionFrameRate"},
    {"PGR_GS3_U3_51S5C", 2448, 2048, "BayerRG8", true, "ExposureTime", "Gain", "AcquisitionFrameRate"},
    {"FLIR_FL3_U3_13S2C", 1288, 964, "BayerRG8", true, "ExposureTime", "Gain", "AcquisitionFrameRate"},
};

// The description as a host evaluates it; every read asserts that Aravis
// answered without an error.
class HostView {
public:
    explicit HostView(camsim::CameraModel& model) : port(model), device(camsim::newPortDevice(&port)) {
        const auto& file = model.descriptionFile();
        genicam = arv_gc_new(device, file.data(), file.size());
        arv_gc_set_register_cache_policy(genicam, ARV_REGISTER_CACHE_POLICY_DISABLE);
    }
    ~HostView() {
        g_object_unref(genicam);
        g_object_unref(device);
    }
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    ArvGcFeatureNode* feature(const char* name) const {
        ArvGcNode* node = arv_gc_get_node(genicam, name);
        return ARV_IS_GC_FEATURE_NODE(node) ? ARV_GC_FEATURE_NODE(node) : nullptr;
    }

    // Implemented and available now.
    bool offered(ArvGcFeatureNode* node) const {
        GError* error = nullptr;
        const bool implemented = arv_gc_feature_node_is_implemented(node, &error);
        const bool available = error == nullptr && arv_gc_feature_node_is_available(node, &error);
        const bool ok = error == nullptr;
        g_clear_error(&error);
        return ok && implemented && available;
    }
    bool offered(const char* name) const {
        ArvGcFeatureNode* node = feature(name);
        return node != nullptr && offered(node);
    }

    std::int64_t integer(const char* name) const { return checked(name, arv_gc_integer_get_value, ARV_GC_INTEGER); }
    std::int64_t integerMin(const char* name) const { return checked(name, arv_gc_integer_get_min, ARV_GC_INTEGER); }
    std::int64_t integerMax(const char* name) const { return checked(name, arv_gc_integer_get_max, ARV_GC_INTEGER); }

    // A float, or an integer read as one (GainRaw).
    double number(const char* name, double (*floatRead)(ArvGcFloat*, GError**),
                  gint64 (*integerRead)(ArvGcInteger*, GError**)) const {
        ArvGcFeatureNode* node = feature(name);
        EXPECT_NE(node, nullptr) << name;
        if (node == nullptr) return 0;
        GError* error = nullptr;
        const double value = ARV_IS_GC_FLOAT(node) ? floatRead(ARV_GC_FLOAT(node), &error)
                                                   : static_cast<double>(integerRead(ARV_GC_INTEGER(node), &error));
        EXPECT_EQ(error, nullptr) << name << ": " << (error != nullptr ? error->message : "");
        g_clear_error(&error);
        return value;
    }

    std::string entry(const char* name) const {
        GError* error = nullptr;
        const char* value = arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(feature(name)), &error);
        EXPECT_EQ(error, nullptr) << name << ": " << (error != nullptr ? error->message : "");
        g_clear_error(&error);
        return value != nullptr ? value : "";
    }

    // The entry of `enumeration` named `name` (or, with name null, valued
    // `value`) is offered now.
    bool offersEntry(const char* enumeration, const char* name, std::int64_t value = 0) const {
        ArvGcFeatureNode* node = feature(enumeration);
        if (node == nullptr || !ARV_IS_GC_ENUMERATION(node)) return false;
        for (const GSList* item = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(node)); item != nullptr;
             item = item->next) {
            auto* candidate = ARV_GC_FEATURE_NODE(item->data);
            GError* error = nullptr;
            const bool matches = name != nullptr
                                     ? std::string(arv_gc_feature_node_get_name(candidate)) == name
                                     : arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(candidate), &error) == value;
            g_clear_error(&error);
            if (matches && offered(candidate)) return true;
        }
        return false;
    }

private:
    template <typename Read, typename Cast>
    std::int64_t checked(const char* name, Read read, Cast cast) const {
        ArvGcFeatureNode* node = feature(name);
        EXPECT_NE(node, nullptr) << name;
        if (node == nullptr) return 0;
        GError* error = nullptr;
        const std::int64_t value = read(cast(node), &error);
        EXPECT_EQ(error, nullptr) << name << ": " << (error != nullptr ? error->message : "");
        g_clear_error(&error);
        return value;
    }

    ModelPort port;
    ArvDevice* device;
    ArvGc* genicam = nullptr;
};

class ZooSeedTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(ZooSeedTest, SeedGivesTheCamerasOwnCapabilities) {
    const SeedCase& c = GetParam();
    camsim::CameraOptions options;
    const std::string base = std::string(TEVRA_ZOO_CAMERAS_DIR) + "/" + c.name;
    options.descriptionPath = base + ".xml";
    options.seedPath = base + ".seed";
    std::string error;
    const auto model = camsim::CameraModel::load(options, error);
    ASSERT_NE(model, nullptr) << error;
    HostView host(*model);

    // The full sensor in the format the camera starts with, and its payload.
    for (const char* size : {"Width", "Height", "WidthMax", "HeightMax", "PixelFormat", "PayloadSize"}) {
        EXPECT_TRUE(host.offered(size)) << size;
    }
    EXPECT_EQ(host.integer("Width"), c.width);
    EXPECT_EQ(host.integer("Height"), c.height);
    EXPECT_EQ(host.integer("WidthMax"), c.width);
    EXPECT_EQ(host.integer("HeightMax"), c.height);
    EXPECT_EQ(host.integerMax("Width"), c.width);
    EXPECT_LT(host.integerMin("Width"), c.width);
    EXPECT_EQ(host.entry("PixelFormat"), c.pixelFormat);
    EXPECT_EQ(host.integer("PayloadSize"), c.width * c.height) << "one byte per pixel";

    // Colour entries on colour cameras only; Mono8 on every one.
    EXPECT_TRUE(host.offersEntry("PixelFormat", "Mono8"));
    EXPECT_EQ(host.offersEntry("PixelFormat", nullptr, kRgb8), c.colour) << "RGB8";
    EXPECT_EQ(host.offersEntry("PixelFormat", "BayerRG8"), c.colour) << "BayerRG8";

    // A trigger that software can fire.
    EXPECT_TRUE(host.offered("TriggerMode"));
    EXPECT_TRUE(host.offersEntry("TriggerMode", "On"));
    EXPECT_TRUE(host.offersEntry("TriggerMode", "Off"));
    EXPECT_TRUE(host.offersEntry("TriggerSource", "Software"));
    ArvGcFeatureNode* software = host.feature("TriggerSoftware");
    ASSERT_NE(software, nullptr);
    GError* failure = nullptr;
    EXPECT_TRUE(arv_gc_feature_node_is_implemented(software, &failure));
    g_clear_error(&failure);

    // Exposure, gain and frame rate: positive ranges that hold what a host sets.
    EXPECT_TRUE(host.offered(c.exposure)) << c.exposure;
    const double exposureMin = host.number(c.exposure, arv_gc_float_get_min, arv_gc_integer_get_min);
    const double exposureMax = host.number(c.exposure, arv_gc_float_get_max, arv_gc_integer_get_max);
    const double exposure = host.number(c.exposure, arv_gc_float_get_value, arv_gc_integer_get_value);
    EXPECT_GT(exposureMin, 0.0);
    EXPECT_LE(exposureMin, 2500.0);
    EXPECT_GE(exposureMax, 2500.0);
    EXPECT_GE(exposure, exposureMin);
    EXPECT_LE(exposure, exposureMax);
    EXPECT_TRUE(host.offered(c.gain)) << c.gain;
    EXPECT_LE(host.number(c.gain, arv_gc_float_get_min, arv_gc_integer_get_min), 6.0);
    EXPECT_GE(host.number(c.gain, arv_gc_float_get_max, arv_gc_integer_get_max), 6.0);
    EXPECT_TRUE(host.offered(c.frameRate)) << c.frameRate;
    const double rate = host.number(c.frameRate, arv_gc_float_get_value, arv_gc_integer_get_value);
    EXPECT_GT(rate, 0.0);
    EXPECT_LE(rate, host.number(c.frameRate, arv_gc_float_get_max, arv_gc_integer_get_max));
}

INSTANTIATE_TEST_SUITE_P(Zoo, ZooSeedTest, ::testing::ValuesIn(kSeedCases), CaseName());

}  // namespace
}  // namespace tevratest
