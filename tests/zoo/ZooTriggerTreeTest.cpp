// Zoo cameras whose trigger trees have more than the frame-start trigger,
// served with another of their triggers left on (as another program would
// leave it): the host's trigger set-up reaches the frame-start trigger, one
// software trigger gives one frame, and afterwards the other trigger reads
// Off to any client of the camera.

#include <gtest/gtest.h>

#include <arv.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "TevraCamera.h"
#include "ZooCamsim.h"
#include "ZooFixture.h"

namespace tevratest {
namespace {

struct TriggerTreeCase {
    const char* name;    // the description's base name in tests/cameras
    const char* serial;  // what the simulator reports
    const char* leftOn;  // the trigger another program left on
};

void PrintTo(const TriggerTreeCase& c, std::ostream* out) { *out << c.name << " " << c.leftOn; }

const TriggerTreeCase kCases[] = {
    {"Basler-acA1300-60gm", "ZOOACA1300", "AcquisitionStart"},
    {"Basler-a2A2600-20gmBAS", "ZOOA2A2600", "FrameBurstStart"},
    {"FLIR-BFS-PGE-23S6C", "ZOOBFSPGE", "AcquisitionStart"},
    {"FLIR-BFS-PGE-23S6C", "ZOOBFSPGE", "FrameBurstStart"},
};

// TriggerMode under `trigger`, read by a plain Aravis client of the first
// camera it finds (the only one in the namespace); empty on failure.
std::string triggerModeSeenByAnotherClient(const std::string& trigger, std::string& problem) {
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new(nullptr, &error);
    std::string mode;
    if (camera != nullptr) {
        ArvDevice* device = arv_camera_get_device(camera);
        arv_device_set_string_feature_value(device, "TriggerSelector", trigger.c_str(), &error);
        if (error == nullptr) {
            const char* held = arv_device_get_string_feature_value(device, "TriggerMode", &error);
            if (held != nullptr) mode = held;
        }
        g_object_unref(camera);
    }
    if (error != nullptr) {
        problem = error->message;
        g_error_free(error);
    }
    return mode;
}

class ZooTriggerTree : public ::testing::TestWithParam<TriggerTreeCase> {
protected:
    void SetUp() override {
        if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
        const TriggerTreeCase& c = GetParam();
        ASSERT_TRUE(simulator.start(c.name, c.serial,
                                    {"Width=" + std::to_string(kWidth), "Height=" + std::to_string(kHeight),
                                     std::string("TriggerSelector=") + c.leftOn, "TriggerMode=On",
                                     "TriggerSource=Software", "TriggerSelector=FrameStart"}))
            << simulator.error();
    }

    ZooCamsim simulator;
};

TEST_P(ZooTriggerTree, OneSoftwareTriggerGivesOneFrameAndTheOtherTriggerIsOff) {
    const TriggerTreeCase& c = GetParam();
    std::string problem;
    ASSERT_EQ(triggerModeSeenByAnotherClient(c.leftOn, problem), "On") << "as served: " << problem;

    auto camera = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(camera->open(c.serial), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_SOFTWARE), TevraCamera::OK);
    ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::TIMEOUT) << "a frame came before any trigger";
    EXPECT_EQ(camera->triggerGrabImage(image), TevraCamera::OK);
    EXPECT_EQ(camera->grabImage(image), TevraCamera::TIMEOUT) << "one trigger gave a second frame";
    EXPECT_EQ(camera->close(), TevraCamera::OK);

    EXPECT_EQ(triggerModeSeenByAnotherClient(c.leftOn, problem), "Off") << problem;
    EXPECT_EQ(triggerModeSeenByAnotherClient("FrameStart", problem), "On") << problem;
}

std::string caseName(const ::testing::TestParamInfo<TriggerTreeCase>& info) {
    std::string name = std::string(info.param.name) + "_" + info.param.leftOn;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(GigE, ZooTriggerTree, ::testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace tevratest
