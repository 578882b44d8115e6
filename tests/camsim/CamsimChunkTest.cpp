// Chunk data from tevra-camsim through the library's Aravis provider: the
// camera's description (the simulator's own, with chunk features added)
// says where each chunk lies; what the host enabled comes with each frame
// and reads back the exposure and gain set, the frame's id and its device
// timestamp, while the image stays whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "CamsimGigEFixture.h"
#include "ChunkDescription.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"

namespace tevratest {
namespace {

// 160x120 Mono8 at 30 frames per second; the device clock ticks at 125 MHz
// (8 ns a tick), so that a timestamp chunk left in ns, or ticks read as ns,
// would show.
const std::string kSeed =
    "Width=160\nHeight=120\nPixelFormat=Mono8\nAcquisitionFrameRate=30\n"
    "0x093c=0\n0x0940=125000000\n";

const tevra::ChunkValue* chunkOf(const tevra::FrameInfo& info, const std::string& name) {
    for (const auto& chunk : info.chunks)
        if (chunk.name == name) return &chunk;
    return nullptr;
}

std::vector<std::string> chunkNames(const tevra::FrameInfo& info) {
    std::vector<std::string> names;
    for (const auto& chunk : info.chunks) names.push_back(chunk.name);
    return names;
}

class ChunkTest : public CamsimGigETest {
protected:
    void SetUp() override {
        CamsimGigETest::SetUp();
        if (IsSkipped()) return;
        description = chunkDescription();
        ASSERT_FALSE(description.empty()) << "tevra-gige-sim.xml no longer has PayloadSize's formula";
    }

    void open(const std::string& serial) {
        startCamera(serial, {"--seed", seedFile(kSeed)}, description);
        host = TevraCamera::createInstance(HaiKang);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->open(serial.c_str()), TevraCamera::OK);
        ASSERT_EQ(host->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    }

    void enableChunks(bool active, const std::vector<std::string>& entries) {
        ASSERT_EQ(tevra::setBoolFeature(*host, "ChunkModeActive", active), TevraCamera::OK);
        for (const std::string& entry : entries) {
            ASSERT_EQ(tevra::setEnumFeature(*host, "ChunkSelector", entry.c_str()), TevraCamera::OK) << entry;
            ASSERT_EQ(tevra::setBoolFeature(*host, "ChunkEnable", true), TevraCamera::OK) << entry;
        }
    }

    // `count` frames with their information, each image checked whole.
    std::vector<tevra::FrameInfo> grab(int count) {
        std::vector<tevra::FrameInfo> frames;
        EXPECT_EQ(host->startGrabbing(), TevraCamera::OK);
        cv::Mat image;
        for (int i = 0; i < count; ++i) {
            tevra::FrameInfo info;
            const Status status = tevra::grabFrame(*host, image, info, 5000);
            EXPECT_EQ(status, TevraCamera::OK) << "frame " << i;
            if (status != TevraCamera::OK) continue;
            EXPECT_EQ(image.cols, 160);
            EXPECT_EQ(image.rows, 120);
            EXPECT_EQ(mono8PatternErrors(image), 0) << "frame " << i;
            frames.push_back(info);
        }
        EXPECT_EQ(host->stopGrabbing(), TevraCamera::OK);
        return frames;
    }

    void TearDown() override {
        if (host) {
            EXPECT_EQ(host->close(), TevraCamera::OK);
        }
        host.reset();
    }

    std::string description;
    std::shared_ptr<TevraCamera> host;
};

TEST_F(ChunkTest, ChunksReadBackTheSettingsTheFrameIdAndTheDeviceTimestamp) {
    open("CSIM-CHUNKS");
    ASSERT_EQ(host->setExposureTime(4000.0f), TevraCamera::OK);
    ASSERT_EQ(host->setGain(6.5f), TevraCamera::OK);
    enableChunks(true, {"Timestamp", "FrameID", "ExposureTime", "Gain", "LineStatusAll"});
    // The image, its tag, and three chunks of 16, 12 and 4 bytes with theirs.
    std::int64_t payload = 0;
    ASSERT_EQ(tevra::getIntFeature(*host, "PayloadSize", payload), TevraCamera::OK);
    EXPECT_EQ(payload, 160 * 120 + 8 + (16 + 8) + (12 + 8) + (4 + 8));
    const auto frames = grab(5);
    ASSERT_EQ(frames.size(), 5u);
    for (const auto& info : frames) {
        SCOPED_TRACE("frame " + std::to_string(info.frameId));
        const auto* exposure = chunkOf(info, "ExposureTime");
        const auto* gain = chunkOf(info, "Gain");
        const auto* frameId = chunkOf(info, "FrameID");
        const auto* timestamp = chunkOf(info, "Timestamp");
        const auto* lines = chunkOf(info, "LineStatusAll");
        ASSERT_TRUE(exposure && gain && frameId && timestamp && lines) << ::testing::PrintToString(chunkNames(info));
        EXPECT_TRUE(exposure->isFloat);
        EXPECT_DOUBLE_EQ(exposure->real, 4000.0);
        EXPECT_TRUE(gain->isFloat);
        EXPECT_DOUBLE_EQ(gain->real, 6.5);
        EXPECT_FALSE(frameId->isFloat);
        EXPECT_EQ(static_cast<std::uint64_t>(frameId->integer), info.frameId);
        // The chunk carries the camera's ticks; the frame's timestamp is them
        // at 8 ns each.
        ASSERT_TRUE(info.hasDeviceTimestamp);
        EXPECT_GT(timestamp->integer, 0);
        EXPECT_EQ(static_cast<std::uint64_t>(timestamp->integer) * 8, info.deviceTimestampNs);
        EXPECT_EQ(lines->integer, 0) << "no line is high";
    }
}

// A chunk is sent whole: enabling one of its values sends the others it
// holds too, as a camera does.
TEST_F(ChunkTest, OnlyTheEnabledChunksWhileChunkModeIsActive) {
    struct Case {
        const char* label;
        bool active;
        std::vector<std::string> enabled;
        std::vector<std::string> expected;  // in the order the provider reads them
    };
    const std::vector<std::string> all = {"Timestamp", "FrameID", "ExposureTime", "Gain", "LineStatusAll"};
    const Case cases[] = {
        {"chunk mode off, every chunk enabled", false, all, {}},
        {"chunk mode on, none enabled", true, {}, {}},
        {"chunk mode on, the lines alone", true, {"LineStatusAll"}, {"LineStatusAll"}},
        {"chunk mode on, the gain: its chunk holds the exposure too", true, {"Gain"}, {"ExposureTime", "Gain"}},
        {"chunk mode on, the frame id and the lines",
         true,
         {"FrameID", "LineStatusAll"},
         {"Timestamp", "FrameID", "LineStatusAll"}},
        {"chunk mode on, every chunk", true, all, all},
    };
    open("CSIM-CHUNKCASES");
    ASSERT_EQ(host->setGain(3.25f), TevraCamera::OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string& entry : all) {
            ASSERT_EQ(tevra::setEnumFeature(*host, "ChunkSelector", entry.c_str()), TevraCamera::OK);
            ASSERT_EQ(tevra::setBoolFeature(*host, "ChunkEnable", false), TevraCamera::OK);
        }
        enableChunks(c.active, c.enabled);
        const auto frames = grab(3);
        ASSERT_EQ(frames.size(), 3u);
        for (const auto& info : frames) {
            EXPECT_EQ(chunkNames(info), c.expected);
            if (const auto* gain = chunkOf(info, "Gain")) {
                EXPECT_DOUBLE_EQ(gain->real, 3.25);
            }
            if (const auto* frameId = chunkOf(info, "FrameID")) {
                EXPECT_EQ(static_cast<std::uint64_t>(frameId->integer), info.frameId);
            }
        }
    }
}

}  // namespace
}  // namespace tevratest
