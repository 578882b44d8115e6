// A host's line trigger on a real camera's description (FLIR Blackfly S GigE,
// which has every trigger entry and Line0 .. Line3), fired through
// tevra-camsim's I/O channel: what the library sets up for a line, a trigger
// that another program left on, and the frame's timing and missed pulses as
// the camera's settings make them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IoChannelClient.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "ZooCamsim.h"
#include "ZooFixture.h"

namespace tevratest {
namespace {

constexpr const char* kCamera = "FLIR-BFS-PGE-23S6C";
constexpr const char* kSerial = "LINEBFS";
constexpr unsigned kFrameTimeoutMs = 10000;  // generous: a loaded 2-core machine
constexpr unsigned kQuietMs = 500;
constexpr std::int64_t kStampToleranceNs = 10000;

class ZooLineTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!zooProblem().empty()) GTEST_SKIP() << zooProblem();
        char directory[] = "/tmp/tevra-io-XXXXXX";
        ASSERT_NE(::mkdtemp(directory), nullptr);
        channelDirectory = directory;
        channel = channelDirectory + "/io.sock";
    }

    void TearDown() override {
        if (camera) camera->close();
        simulator.reset();
        if (!channel.empty()) ::unlink(channel.c_str());
        if (!channelDirectory.empty()) ::rmdir(channelDirectory.c_str());
    }

    // Serves the camera with `seedLines` after its own seed, opens it and sets
    // the frame-start trigger on from Line0 (nothing else).
    void openOnLine0(const std::vector<std::string>& seedLines) {
        std::vector<std::string> seed = {"Width=64", "Height=48"};
        seed.insert(seed.end(), seedLines.begin(), seedLines.end());
        simulator = std::make_unique<ZooCamsim>();
        ASSERT_TRUE(simulator->start(kCamera, kSerial, seed, "127.0.0.1", {"--io", channel})) << simulator->error();
        camera = TevraCamera::createInstance(HaiKang);
        ASSERT_EQ(camera->open(kSerial), TevraCamera::OK);
        ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
        ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0), TevraCamera::OK);
    }

    Status grab(tevra::FrameInfo& info, unsigned timeoutMs = kFrameTimeoutMs) {
        return tevra::grabFrame(*camera, image, info, timeoutMs);
    }

    std::string io(const std::string& command) { return tevratest::ioCommand(channel, command); }

    std::string channelDirectory;
    std::string channel;
    std::unique_ptr<ZooCamsim> simulator;
    std::shared_ptr<TevraCamera> camera;
    cv::Mat image;
};

// Another program left the line on the falling edge and as an output (which
// ignores outside levels): a line source puts them back to the rising edge and
// input, so the line going high gives a frame.
TEST_F(ZooLineTriggerTest, LineSourceSetsTheRisingEdgeAndTheLineToInput) {
    openOnLine0({"TriggerSelector=FrameStart", "TriggerMode=On", "TriggerActivation=FallingEdge", "LineSelector=Line0",
                 "LineMode=Output"});
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    tevra::FrameInfo info;
    EXPECT_EQ(grab(info, kQuietMs), TevraCamera::TIMEOUT) << "a frame before the line moved";
    ASSERT_EQ(io("set line0 high"), "ok");
    EXPECT_EQ(grab(info), TevraCamera::OK) << "the rising edge gave no frame";
    EXPECT_EQ(grab(info, kQuietMs), TevraCamera::TIMEOUT) << "one edge, one frame";
}

// A trigger under another selector entry, left on by another program with a
// source that never fires, would hold every frame: startGrabbing turns it off.
TEST_F(ZooLineTriggerTest, TriggersLeftOnUnderOtherEntriesAreOffAtStart) {
    for (const char* entry : {"AcquisitionStart", "FrameBurstStart"}) {
        SCOPED_TRACE(entry);
        openOnLine0({std::string("TriggerSelector=") + entry, "TriggerMode=On", "TriggerSource=Software",
                     "TriggerSelector=FrameStart", "TriggerMode=On"});
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
        ASSERT_EQ(io("pulse line0"), "ok");
        tevra::FrameInfo info;
        EXPECT_EQ(grab(info), TevraCamera::OK) << "the trigger left on held the frame";
        camera->close();
        camera.reset();
        simulator.reset();
    }
}

// Pulses 4 s apart on the camera's clock; between them the host sets a delay
// and a longer exposure, which move the second frame's stamp by exactly that.
TEST_F(ZooLineTriggerTest, DelayAndExposureShiftTheFramesStamp) {
    openOnLine0({});
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0), TevraCamera::OK);
    ASSERT_EQ(camera->setExposureTime(1000.0f), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerDelay(0), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(io("train line0 0.25 2"), "ok");
    tevra::FrameInfo first;
    ASSERT_EQ(grab(first), TevraCamera::OK);
    ASSERT_TRUE(first.hasDeviceTimestamp);
    constexpr int kDelayMs = 20;
    constexpr float kExposureUs = 15000.0f;
    ASSERT_EQ(camera->setTriggerDelay(kDelayMs), TevraCamera::OK);
    ASSERT_EQ(camera->setExposureTime(kExposureUs), TevraCamera::OK);
    tevra::FrameInfo second;
    ASSERT_EQ(grab(second), TevraCamera::OK);
    const auto between = static_cast<std::int64_t>(second.deviceTimestampNs - first.deviceTimestampNs);
    const std::int64_t expected = 4000000000LL + kDelayMs * 1000000LL + (15000 - 1000) * 1000LL;
    EXPECT_NEAR(between, expected, kStampToleranceNs);
}

// Pulses 10 ms apart on a camera exposing 20 ms: it takes every third one (the
// others come while it exposes or reads out) and counts the rest missed.
TEST_F(ZooLineTriggerTest, PulsesWhileExposingAreMissedAndCounted) {
    openOnLine0({});
    ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK);
    ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0), TevraCamera::OK);
    ASSERT_EQ(camera->setExposureTime(20000.0f), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(io("train line0 100 10"), "ok");
    std::vector<std::uint64_t> stamps;
    for (int i = 0; i < 4; ++i) {
        tevra::FrameInfo info;
        ASSERT_EQ(grab(info), TevraCamera::OK) << "frame " << i;
        stamps.push_back(info.deviceTimestampNs);
    }
    tevra::FrameInfo extra;
    EXPECT_EQ(grab(extra, kQuietMs), TevraCamera::TIMEOUT) << "a fifth frame from ten pulses";
    for (std::size_t i = 1; i < stamps.size(); ++i)
        EXPECT_NEAR(static_cast<std::int64_t>(stamps[i] - stamps[i - 1]), 30000000, kStampToleranceNs);
    EXPECT_EQ(io("stats"), std::string("ok ") + kSerial + " triggers=10 missed=6 acquiring=1");
}

}  // namespace
}  // namespace tevratest
