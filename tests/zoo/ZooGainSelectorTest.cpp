// A zoo camera that keeps one gain per GainSelector entry and starts with the
// selector on another entry than All (Basler's generic GigE description:
// GainRaw under AnalogAll). After the host's setGain through TevraCamera, a
// second observer (an Aravis device opened beside the host, without control)
// reads the gain of each entry: the host's value is under All, and the entry
// the camera started on is untouched.

#include <gtest/gtest.h>

#include <arv.h>

#include <cmath>
#include <string>

#include "TevraCamera.h"
#include "ZooFixture.h"

namespace tevratest {
namespace {

constexpr const char* kCamera = "Basler-acA1300-60gm";
constexpr const char* kSerial = "ZOOACA1300";
constexpr double kGain = 6;        // GainRaw steps
constexpr double kSeededGain = 0;  // every entry's GainRaw in the seed
constexpr const char* kHeldEntry = "AnalogAll";

// GainRaw under `entry`, as a second application reads it; NaN on failure.
double gainSeenByAnotherClient(const char* entry, std::string& problem) {
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new("127.0.0.1", &error);
    double gain = std::nan("");
    if (camera != nullptr) {
        ArvDevice* device = arv_camera_get_device(camera);
        arv_device_set_string_feature_value(device, "GainSelector", entry, &error);
        if (error == nullptr) {
            const gint64 held = arv_device_get_integer_feature_value(device, "GainRaw", &error);
            if (error == nullptr) gain = static_cast<double>(held);
        }
        g_object_unref(camera);
    }
    if (error != nullptr) {
        problem = error->message;
        g_error_free(error);
    }
    return gain;
}

class ZooGainSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
        ASSERT_TRUE(simulator.start(kCamera, kSerial, {})) << simulator.error();
    }

    ZooCamsim simulator;
};

TEST_F(ZooGainSelectorTest, GainGoesUnderAllWhereTheSelectorStartsOnAnalogAll) {
    std::string problem;
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(kSerial), TevraCamera::OK);
    ASSERT_EQ(camera->setGain(static_cast<float>(kGain)), TevraCamera::OK);
    EXPECT_EQ(camera->getGain(), static_cast<float>(kGain));
    EXPECT_EQ(gainSeenByAnotherClient("All", problem), kGain) << problem;
    EXPECT_EQ(gainSeenByAnotherClient(kHeldEntry, problem), kSeededGain)
        << "the gain went to the entry the camera started on: " << problem;
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

}  // namespace
}  // namespace tevratest
