// Frame information of simulated cameras (MV_CC_GetFrameInfo): ids, the
// device clock against the camera's own latched time, the host's clocks,
// chunks as the chunk features select them, and refusals.

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "SimFixture.h"

namespace tevratest {
namespace {

using SimFrameInfo = SimTest;

std::int64_t clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Fetches a frame, reads its information and hands the frame back.
frameInfoOut fetchInfo(void* handle) {
    frameOut frame{};
    frameInfoOut info{};
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK);
    EXPECT_EQ(MV_CC_GetFrameInfo(handle, &frame, &info), CAM_OK);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    return info;
}

// The camera's clock now, in nanoseconds, as the camera itself latches it.
std::uint64_t latchedNs(void* handle, std::int64_t ticksPerSecond) {
    std::int64_t ticks = -1;
    EXPECT_EQ(MV_CC_SetCommandValue(handle, "TimestampLatch"), CAM_OK);
    EXPECT_EQ(MV_CC_GetIntValueEx(handle, "TimestampLatchValue", &ticks), CAM_OK);
    return static_cast<std::uint64_t>(static_cast<long double>(ticks) * 1e9L / ticksPerSecond);
}

TEST_F(SimFrameInfo, IdsRiseByOneFromOneAfterEachStart) {
    for (const char* serial : {"G1", "U1"}) {
        void* handle = grab(serial);
        for (int start = 0; start < 2; ++start) {
            for (std::uint64_t expected = 1; expected <= 5; ++expected) {
                const frameInfoOut info = fetchInfo(handle);
                EXPECT_EQ(info.frameId, expected) << serial;
                EXPECT_EQ(info.lostSincePrevious, 0u) << serial;
            }
            EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
            if (start == 0) {
                EXPECT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
            }
        }
    }
}

TEST_F(SimFrameInfo, AGapInIdsCountsTheFramesSkipped) {
    void* handle = grab("G1");
    EXPECT_EQ(fetchInfo(handle).frameId, 1u);
    camtest::RawFrame raw;
    raw.width = 64;
    raw.height = 48;
    raw.frameNumber = 9;
    ASSERT_EQ(camtest::injectFrame("G1", raw), CAM_OK);
    const frameInfoOut injected = fetchInfo(handle);
    EXPECT_EQ(injected.frameId, 9u);
    EXPECT_EQ(injected.lostSincePrevious, 7u);
}

TEST_F(SimFrameInfo, DeviceTimestampsRiseBetweenTheCameraClocksLatches) {
    struct Case {
        const char* serial;
        std::int64_t ticksPerSecond;
    };
    for (const Case& c : {Case{"G1", 125000000}, Case{"U1", 1000000000}}) {
        void* handle = grab(c.serial);
        std::int64_t frequency = 0;
        const int status = MV_CC_GetIntValueEx(handle, "GevTimestampTickFrequency", &frequency);
        if (c.ticksPerSecond == 1000000000) {
            EXPECT_EQ(status, CAM_E_UNKNOWN_FEATURE) << "USB3 timestamps are nanoseconds";
        } else {
            EXPECT_EQ(status, CAM_OK);
            EXPECT_EQ(frequency, c.ticksPerSecond);
        }
        std::uint64_t previous = 0;
        for (int i = 0; i < 5; ++i) {
            const std::uint64_t before = latchedNs(handle, c.ticksPerSecond);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const frameInfoOut info = fetchInfo(handle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::uint64_t after = latchedNs(handle, c.ticksPerSecond);
            ASSERT_NE(info.flags & CAM_FRAME_DEVICE_TIMESTAMP, 0u);
            // One tick of rounding either way.
            EXPECT_GE(info.deviceTimestampNs + 8, before) << c.serial;
            EXPECT_LE(info.deviceTimestampNs, after + 8) << c.serial;
            EXPECT_GT(info.deviceTimestampNs, previous) << c.serial;
            previous = info.deviceTimestampNs;
        }
    }
}

TEST_F(SimFrameInfo, HostTimesAreWhenTheFrameArrived) {
    void* handle = grab("G1");
    const std::int64_t monotonicBefore = clockNs(CLOCK_MONOTONIC);
    const std::int64_t realtimeBefore = clockNs(CLOCK_REALTIME);
    const frameInfoOut info = fetchInfo(handle);
    const std::int64_t monotonicAfter = clockNs(CLOCK_MONOTONIC);
    const std::int64_t realtimeAfter = clockNs(CLOCK_REALTIME);
    EXPECT_GE(info.hostMonotonicNs, monotonicBefore);
    EXPECT_LE(info.hostMonotonicNs, monotonicAfter);
    EXPECT_GE(info.hostRealtimeNs, realtimeBefore);
    EXPECT_LE(info.hostRealtimeNs, realtimeAfter);
}

// The chunk of `name` in `info`, or null.
const chunkValueOut* chunkOf(const frameInfoOut& info, const std::string& name) {
    for (std::uint32_t i = 0; i < info.chunkCount; ++i) {
        if (name == info.chunks[i].name) return &info.chunks[i];
    }
    return nullptr;
}

void enableChunk(void* handle, unsigned selectorEntry) {
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "ChunkSelector", selectorEntry), CAM_OK);
    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "ChunkEnable", 1), CAM_OK);
}

TEST_F(SimFrameInfo, ChunksReadBackTheExposureAndGainSet) {
    void* handle = open("G1");
    ASSERT_EQ(MV_CC_SetFloatValue(handle, "ExposureTime", 4321.5f), CAM_OK);
    ASSERT_EQ(MV_CC_SetFloatValue(handle, "Gain", 3.25f), CAM_OK);
    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "ChunkModeActive", 1), CAM_OK);
    for (unsigned entry = 0; entry < 5; ++entry) enableChunk(handle, entry);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    fetchInfo(handle);
    ASSERT_EQ(MV_CC_SetFloatValue(handle, "ExposureTime", 800.0f), CAM_OK);  // the next frame has the new one
    const frameInfoOut info = fetchInfo(handle);

    ASSERT_EQ(info.chunkCount, 5u);
    const chunkValueOut* exposure = chunkOf(info, "ExposureTime");
    const chunkValueOut* gain = chunkOf(info, "Gain");
    const chunkValueOut* frameId = chunkOf(info, "FrameID");
    const chunkValueOut* timestamp = chunkOf(info, "Timestamp");
    const chunkValueOut* lines = chunkOf(info, "LineStatusAll");
    ASSERT_TRUE(exposure && gain && frameId && timestamp && lines);
    EXPECT_TRUE(exposure->isFloat);
    EXPECT_DOUBLE_EQ(exposure->real, 800.0);
    EXPECT_EQ(exposure->integer, 800);
    EXPECT_TRUE(gain->isFloat);
    EXPECT_DOUBLE_EQ(gain->real, 3.25);
    EXPECT_EQ(gain->integer, 3);
    EXPECT_FALSE(frameId->isFloat);
    EXPECT_EQ(static_cast<std::uint64_t>(frameId->integer), info.frameId);
    // The timestamp chunk is in the camera's ticks (125 MHz: 8 ns each).
    EXPECT_EQ(static_cast<std::uint64_t>(timestamp->integer) * 8, info.deviceTimestampNs);
    EXPECT_EQ(lines->integer, 0);
}

TEST_F(SimFrameInfo, OnlyTheEnabledChunksWhileChunkModeIsActive) {
    struct Case {
        const char* name;
        bool active;
        std::vector<unsigned> enabled;  // ChunkSelector entries
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"nothing enabled", true, {}, {}},
        {"enabled, mode off", false, {0, 2, 3}, {}},
        {"exposure and gain", true, {3, 2}, {"ExposureTime", "Gain"}},
        {"frame id alone", true, {1}, {"FrameID"}},
    };
    for (const Case& c : cases) {
        camtest::reset();
        ASSERT_EQ(camtest::setSimCameras(kCameras), 2);
        void* handle = open("U1");
        ASSERT_EQ(MV_CC_SetIntValueEx(handle, "ChunkModeActive", c.active ? 1 : 0), CAM_OK);
        for (unsigned entry : c.enabled) enableChunk(handle, entry);
        ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
        const frameInfoOut info = fetchInfo(handle);
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < info.chunkCount; ++i) names.push_back(info.chunks[i].name);
        EXPECT_EQ(names, c.expected) << c.name;
        destroy(handle);
    }
}

TEST_F(SimFrameInfo, FetchedTogetherWithTheFrame) {
    void* handle = grab("U1");
    frameOut frame{};
    frameInfoOut info{};
    ASSERT_EQ(MV_CC_GetImageBufferWithInfo(handle, &frame, &info, 1000), CAM_OK);
    EXPECT_EQ(frame.frameNumber, 1u);
    EXPECT_EQ(info.frameId, 1u);
    EXPECT_EQ(info.flags, CAM_FRAME_DEVICE_TIMESTAMP | CAM_FRAME_INFO_KEPT);
    frameInfoOut again{};
    ASSERT_EQ(MV_CC_GetFrameInfo(handle, &frame, &again), CAM_OK);
    EXPECT_EQ(again.deviceTimestampNs, info.deviceTimestampNs) << "taken once, when lent";
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    EXPECT_EQ(MV_CC_GetImageBufferWithInfo(handle, nullptr, &info, 1000), CAM_E_PARAMETER);
    EXPECT_EQ(MV_CC_GetImageBufferWithInfo(handle, &frame, nullptr, 1000), CAM_E_PARAMETER);
    EXPECT_EQ(camtest::counters().buffersLent, 0u) << "a refused call lends nothing";
}

TEST_F(SimFrameInfo, RefusedForAFrameNotLentNow) {
    void* handle = open("G1");
    frameOut frame{};
    frameInfoOut info{};
    EXPECT_EQ(MV_CC_GetFrameInfo(handle, &frame, &info), CAM_E_CALL_ORDER);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK);
    EXPECT_EQ(MV_CC_GetFrameInfo(handle, nullptr, &info), CAM_E_PARAMETER);
    EXPECT_EQ(MV_CC_GetFrameInfo(handle, &frame, nullptr), CAM_E_PARAMETER);
    EXPECT_EQ(MV_CC_GetFrameInfo(nullptr, &frame, &info), CAM_E_NO_HANDLE);
    ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    info.frameId = 12345;
    EXPECT_EQ(MV_CC_GetFrameInfo(handle, &frame, &info), CAM_E_PARAMETER);
    EXPECT_EQ(info.frameId, 12345u) << "untouched on failure";
}

}  // namespace
}  // namespace tevratest
