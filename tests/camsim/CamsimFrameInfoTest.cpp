// Frame information from tevra-camsim through the library's Aravis provider:
// block ids rise by one, gaps in them are exactly the frames the simulator's
// loss injection took (it lists them), the 16-bit block id wraps on past
// 65535, and device timestamps follow the simulator's clock at its tick
// frequency.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "CamsimGigEFixture.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {
namespace {

// Small frames (a few packets each) at 30 frames per second; the device clock
// ticks at 125 MHz, so that ticks taken for nanoseconds would show.
const std::string kSeed =
    "Width=160\nHeight=120\nPixelFormat=Mono8\nAcquisitionFrameRate=30\n"
    "0x093c=0\n0x0940=125000000\n";

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Received {
    std::vector<tevra::FrameInfo> frames;
    std::vector<Status> failures;
};

class FrameInfoTest : public CamsimHostTest {
protected:
    // `count` fetches with their information; frames refused are counted.
    Received grab(int count) {
        Received received;
        cv::Mat image;
        for (int i = 0; i < count; ++i) {
            tevra::FrameInfo info;
            const Status status = tevra::grabFrame(*host, image, info, 5000);
            if (status == TevraCamera::OK) {
                received.frames.push_back(info);
            } else {
                received.failures.push_back(status);
            }
        }
        return received;
    }
};

TEST_F(FrameInfoTest, IdsRiseByOneAndTimestampsFollowTheCamerasClock) {
    const std::int64_t spawned = steadyNs();
    startCamera("CSIM-IDS", {"--seed", seedFile(kSeed)});
    openFreeRunning("CSIM-IDS");
    const Received received = grab(40);
    ASSERT_TRUE(received.failures.empty()) << received.failures.size() << " frames refused";
    ASSERT_EQ(received.frames.size(), 40u);
    const auto& frames = received.frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].width, 160u);
        EXPECT_EQ(frames[i].height, 120u);
        EXPECT_EQ(frames[i].pixelFormat, CAM_PIXEL_MONO8);
        ASSERT_TRUE(frames[i].hasDeviceTimestamp);
        // The camera's clock started after the process did; its frames are
        // stamped before the host receives them.
        EXPECT_LE(static_cast<std::int64_t>(frames[i].deviceTimestampNs), frames[i].hostMonotonicNs - spawned);
        if (i == 0) continue;
        EXPECT_EQ(frames[i].frameId, frames[i - 1].frameId + 1) << "frame " << i;
        EXPECT_EQ(frames[i].lostSincePrevious, 0u) << "frame " << i;
        EXPECT_GT(frames[i].deviceTimestampNs, frames[i - 1].deviceTimestampNs) << "frame " << i;
        EXPECT_GT(frames[i].hostMonotonicNs, frames[i - 1].hostMonotonicNs) << "frame " << i;
    }
    // Over 39 frame periods (1.3 s) the camera's clock and the host's agree
    // within a quarter: ticks misread by the 125 MHz factor are 8 times off.
    const double device = static_cast<double>(frames.back().deviceTimestampNs - frames.front().deviceTimestampNs);
    const double hostSpan = static_cast<double>(frames.back().hostMonotonicNs - frames.front().hostMonotonicNs);
    EXPECT_GT(device, 0.75 * hostSpan);
    EXPECT_LT(device, 1.33 * hostSpan);
    EXPECT_GT(device, 1.0e9) << "39 periods at 30 frames/s";
}

TEST_F(FrameInfoTest, WithoutResendTheGapsInIdsAreTheFramesTheSimulatorDropped) {
    const std::string droppedPath = seedFile("") + ".dropped";
    startCamera("CSIM-GAPS", {"--seed", seedFile(kSeed), "--loss", "0.02", "--loss-seed", "11", "--no-resend",
                              "--dropped-frames", droppedPath});
    openFreeRunning("CSIM-GAPS");
    const Received received = grab(60);
    ASSERT_GE(received.frames.size(), 2u);
    for (const Status status : received.failures) {
        EXPECT_TRUE(status == static_cast<Status>(CAM_E_FRAME_INCOMPLETE) ||
                    status == static_cast<Status>(CAM_E_FRAME_MISSING_PACKETS))
            << status;
    }
    const auto& frames = received.frames;
    const std::uint64_t first = frames.front().frameId;
    const std::uint64_t last = frames.back().frameId;
    std::set<std::uint64_t> missing;
    std::uint64_t lostCounted = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GT(frames[i].frameId, frames[i - 1].frameId);
        EXPECT_EQ(frames[i].lostSincePrevious, frames[i].frameId - frames[i - 1].frameId - 1) << "frame " << i;
        lostCounted += frames[i].lostSincePrevious;
        for (std::uint64_t id = frames[i - 1].frameId + 1; id < frames[i].frameId; ++id) missing.insert(id);
    }
    // Every frame the simulator sent before `last` is listed by now: it lists
    // a frame right after sending it.
    std::set<std::uint64_t> dropped;
    std::ifstream list(droppedPath);
    for (std::uint64_t id = 0; list >> id;) {
        if (id > first && id < last) dropped.insert(id);
    }
    EXPECT_FALSE(dropped.empty()) << "the loss injection took no frame: the test proves nothing";
    EXPECT_EQ(missing, dropped);
    EXPECT_EQ(lostCounted, dropped.size());
}

TEST_F(FrameInfoTest, SixteenBitBlockIdsGoOnPast65535) {
    startCamera("CSIM-WRAP", {"--seed", seedFile(kSeed), "--first-block-id", "65530"});
    openFreeRunning("CSIM-WRAP");
    const Received received = grab(12);
    ASSERT_TRUE(received.failures.empty()) << received.failures.size() << " frames refused";
    ASSERT_EQ(received.frames.size(), 12u);
    std::vector<std::uint64_t> ids;
    for (const auto& info : received.frames) {
        ids.push_back(info.frameId);
        EXPECT_EQ(info.lostSincePrevious, 0u);
    }
    std::vector<std::uint64_t> expected;
    for (std::uint64_t id = 65530; id < 65542; ++id) expected.push_back(id);
    EXPECT_EQ(ids, expected);
}

}  // namespace
}  // namespace tevratest
