// The selectors of the zoo cameras that keep one trigger per TriggerSelector
// entry and one gain per GainSelector entry, as a second observer sees the
// camera after the host's calls: an Aravis device opened beside the host
// (without control, since the host holds it) reads the registers of every
// entry. The host itself goes through TevraCamera only. Each camera starts
// with another trigger left on, as another program may leave it.

#include <gtest/gtest.h>

#include <arv.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "TevraCamera.h"
#include "ZooFixture.h"

namespace zootest {
namespace {

struct SelectorCase {
    ZooCamera camera;
    const char* otherTrigger;  // the TriggerSelector entry left on at start
    const char* gain;          // the gain feature of the description
    const char* gainDefault;   // GainSelector's entry after power-up
};

void PrintTo(const SelectorCase& c, std::ostream* out) { *out << c.camera.name; }

const ZooCamera& zooCamera(const char* name) {
    for (const auto& camera : kGigECameras) {
        if (std::string(camera.name) == name) return camera;
    }
    ADD_FAILURE() << name << " is not in the zoo";
    return kGigECameras[0];
}

const SelectorCase kSelectorCases[] = {
    {zooCamera("Basler-acA1300-60gm"), "AcquisitionStart", "GainRaw", "AnalogAll"},
    {zooCamera("Basler-a2A2600-20gmBAS"), "FrameBurstStart", "Gain", "All"},
    {zooCamera("FLIR-BFS-PGE-23S6C"), "AcquisitionStart", "Gain", "All"},
};

// The camera's registers as a second application reads them.
class Observer {
public:
    Observer() {
        GError* error = nullptr;
        device = arv_camera_new("127.0.0.1", &error);
        if (error != nullptr) problem = error->message;
        g_clear_error(&error);
    }
    ~Observer() {
        if (device != nullptr) g_object_unref(device);
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    bool ready() const { return device != nullptr; }
    const std::string& error() const { return problem; }

    // `feature` under `selector` = `entry`, as text.
    std::string selected(const char* selector, const char* entry, const char* feature) {
        GError* error = nullptr;
        arv_camera_set_string(device, selector, entry, &error);
        if (error == nullptr) {
            const char* value =
                arv_device_get_feature(arv_camera_get_device(device), feature) != nullptr
                    ? arv_gc_feature_node_get_value_as_string(
                          ARV_GC_FEATURE_NODE(arv_device_get_feature(arv_camera_get_device(device), feature)), &error)
                    : nullptr;
            if (error == nullptr && value != nullptr) return value;
        }
        const std::string why = error != nullptr ? error->message : "no value";
        g_clear_error(&error);
        ADD_FAILURE() << feature << " under " << selector << " " << entry << ": " << why;
        return {};
    }

private:
    ArvCamera* device = nullptr;
    std::string problem;
};

class ZooSelectorTest : public ::testing::TestWithParam<SelectorCase> {
protected:
    void SetUp() override {
        if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
        const SelectorCase& c = GetParam();
        ASSERT_TRUE(simulator.start(
            c.camera.name, c.camera.serial,
            {"TriggerSelector=" + std::string(c.otherTrigger), "TriggerMode=On", "TriggerSelector=FrameStart"}))
            << simulator.error();
    }

    CamsimProcess simulator;
};

TEST_P(ZooSelectorTest, TriggerAndGainReachTheEntriesTheLibraryMeans) {
    const SelectorCase& c = GetParam();
    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(c.camera.serial), TevraCamera::OK);
    Observer observer;
    ASSERT_TRUE(observer.ready()) << observer.error();
    ASSERT_EQ(observer.selected("TriggerSelector", c.otherTrigger, "TriggerMode"), "On") << "the seed's other trigger";

    ASSERT_EQ(camera->setTriggerMode(1), TevraCamera::OK);
    ASSERT_EQ(camera->setGain(c.camera.gain), TevraCamera::OK);

    EXPECT_EQ(observer.selected("TriggerSelector", "FrameStart", "TriggerMode"), "On");
    EXPECT_EQ(observer.selected("TriggerSelector", c.otherTrigger, "TriggerMode"), "Off")
        << "the trigger another program left on still gates the frames";
    const double gain = std::stod(observer.selected("GainSelector", "All", c.gain));
    EXPECT_NEAR(gain, c.camera.gain, c.camera.gainTolerance) << "the gain under All";
    if (std::string(c.gainDefault) != "All") {
        EXPECT_NEAR(std::stod(observer.selected("GainSelector", c.gainDefault, c.gain)), 0.0, c.camera.gainTolerance)
            << "the gain under " << c.gainDefault << " is not the one the host set";
    }
    EXPECT_EQ(camera->close(), TevraCamera::OK);
}

std::string selectorName(const ::testing::TestParamInfo<SelectorCase>& c) {
    std::string name = c.param.camera.name;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) == 0; }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(GigE, ZooSelectorTest, ::testing::ValuesIn(kSelectorCases), selectorName);

}  // namespace
}  // namespace zootest
