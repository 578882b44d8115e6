// A TevraCamera object on Aravis's in-process fake camera: the host's whole
// call order over the Aravis provider, with no network.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"

namespace {

constexpr const char* kFakeSerial = "1";

class AravisFakeCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::AravisFake);
        camtest::reset();
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override {
        camera.reset();
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.buffersLent, 0u);
    }

    std::shared_ptr<TevraCamera> camera;
};

TEST_F(AravisFakeCameraTest, EnumeratesTheFakeCamera) {
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    EXPECT_EQ(serials, std::vector<std::string>{kFakeSerial});
}

TEST_F(AravisFakeCameraTest, SecondObjectCannotOpenTheSameCamera) {
    ASSERT_EQ(camera->open(kFakeSerial), TevraCamera::OK);
    auto other = TevraCamera::createInstance(HaiKang);
    EXPECT_EQ(other->open(kFakeSerial), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(other->open(kFakeSerial), TevraCamera::OK);
}

struct FormatCase {
    const char* label;
    int format;  // setPixelFormat's selector
    int matType;
};

// Test names and failure messages show the case by its label.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.label; }

class AravisFakeCameraFormatTest : public AravisFakeCameraTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AravisFakeCameraFormatTest, GrabsFreeRunningImagesAcrossReopen) {
    const auto& c = GetParam();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(camera->open(kFakeSerial), TevraCamera::OK) << "round " << round;
        EXPECT_EQ(camera->getSerialNumber(), kFakeSerial);
        ASSERT_EQ(camera->setTriggerMode(0), TevraCamera::OK);
        ASSERT_EQ(camera->setPixelFormat(c.format), TevraCamera::OK);
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        std::uint64_t previous = 0;
        for (int i = 0; i < 10; ++i) {
            cv::Mat image;
            ASSERT_EQ(camera->grabImage(image), TevraCamera::OK) << "frame " << i;
            EXPECT_EQ(image.type(), c.matType);
            EXPECT_EQ(image.cols, 512);  // the fake camera's default size
            EXPECT_EQ(image.rows, 512);
            std::uint64_t number = 0;
            ASSERT_EQ(camera->getFrameNumber(number), TevraCamera::OK);
            EXPECT_NE(number, previous);
            previous = number;
        }
        EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
        EXPECT_EQ(camera->close(), TevraCamera::OK);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AravisFakeCameraFormatTest,
                         ::testing::Values(FormatCase{"Mono8", 0, CV_8UC1}, FormatCase{"RGB8", 1, CV_8UC3}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.label; });

}  // namespace
