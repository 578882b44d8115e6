// Frames: geometry and pattern bytes, frame numbers, the buffer pool,
// time-outs, software and line triggers, injected raw frames.

#include <thread>

#include "SimFixture.h"

namespace tevratest {
namespace {

using SimFrame = SimTest;

constexpr unsigned kShort = 50;  // ms: a time-out that is expected to expire

bool matchesPattern(const frameOut& frame) {
    const std::uint8_t* p = frame.buffer;
    for (unsigned y = 0; y < frame.height; ++y) {
        for (unsigned x = 0; x < frame.width; ++x) {
            if (frame.pixelType == CAM_PIXEL_RGB8) {
                if (p[0] != (x & 0xFF) || p[1] != (y & 0xFF) || p[2] != ((x + y) & 0xFF)) return false;
                p += 3;
            } else {
                if (*p++ != ((x + 2 * y) & 0xFF)) return false;
            }
        }
    }
    return true;
}

TEST_F(SimFrame, GeometryAndPatternOfBothFormats) {
    camtest::setSimCameras("gige:G1:300x260:0");  // wider and taller than 256: the pattern wraps
    struct Case {
        std::uint32_t pixelType;
        std::uint64_t bytesPerPixel;
    };
    void* handle = open("G1");
    for (const auto& c : {Case{CAM_PIXEL_MONO8, 1}, Case{CAM_PIXEL_RGB8, 3}}) {
        SCOPED_TRACE(c.pixelType);
        ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", c.pixelType), CAM_OK);
        ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
        frameOut frame{};
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
        ASSERT_NE(frame.buffer, nullptr);
        EXPECT_EQ(frame.width, 300u);
        EXPECT_EQ(frame.height, 260u);
        EXPECT_EQ(frame.pixelType, c.pixelType);
        EXPECT_EQ(frame.frameLength, 300u * 260u * c.bytesPerPixel);
        EXPECT_TRUE(matchesPattern(frame));
        EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
        ASSERT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    }
}

TEST_F(SimFrame, DefaultSizeAndRate) {
    camtest::setSimCameras("usb3:D");
    void* handle = grab("D");
    frameOut frame{};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK);
    EXPECT_GE(msSince(start), 25);  // first frame one period (33 ms) after the start
    EXPECT_EQ(frame.width, 1280u);
    EXPECT_EQ(frame.height, 1024u);
    EXPECT_EQ(frame.frameLength, 1280u * 1024u);
}

TEST_F(SimFrame, EveryFrameIsWrittenFresh) {
    void* handle = grab("G1");
    for (int i = 0; i < 8; ++i) {  // twice round the pool
        frameOut frame{};
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
        ASSERT_TRUE(matchesPattern(frame)) << "frame " << frame.frameNumber;
        std::memset(frame.buffer, 0xEE, frame.frameLength);  // as an in-place colour swap would
        ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    }
}

TEST_F(SimFrame, FrameNumbersStartAtOneAfterEachStart) {
    void* handle = open("G1");
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
        for (std::uint32_t expected = 1; expected <= 5; ++expected) {
            frameOut frame{};
            ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
            EXPECT_EQ(frame.frameNumber, expected);
            ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
        }
        ASSERT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    }
}

// The stamp flag: the frame number, 64-bit little-endian, in the first 8 bytes;
// the rest of the frame is the pattern. Without the flag the pattern is whole.
TEST_F(SimFrame, StampedFramesCarryTheirNumberInTheFirstEightBytes) {
    struct Case {
        const char* cameraList;
        std::uint32_t pixelType;
        std::size_t bytesPerPixel;
        bool stamped;
    };
    const Case cases[] = {
        {"gige:S1:64x48:0:Mono8:stamp", CAM_PIXEL_MONO8, 1, true},
        {"gige:S1:64x48:0:RGB8:stamp", CAM_PIXEL_RGB8, 3, true},
        {"gige:S1:64x48:0:Mono16:stamp", CAM_PIXEL_MONO16, 2, true},
        {"gige:S1:64x48:0:Mono8", CAM_PIXEL_MONO8, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cameraList);
        ASSERT_EQ(camtest::setSimCameras(c.cameraList), 1);
        void* handle = grab("S1");
        std::vector<std::uint8_t> unstamped;
        for (std::uint64_t expected = 1; expected <= 6; ++expected) {  // round the pool of 4
            frameOut frame{};
            ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
            ASSERT_EQ(frame.pixelType, c.pixelType);
            ASSERT_EQ(frame.frameLength, 64u * 48u * c.bytesPerPixel);
            std::uint64_t stamp = 0;
            for (int i = 7; i >= 0; --i) stamp = (stamp << 8) | frame.buffer[i];
            if (c.stamped) {
                EXPECT_EQ(stamp, expected);
                EXPECT_EQ(stamp, frame.frameNumber);
            } else {
                EXPECT_TRUE(matchesPattern(frame));
            }
            // Past the stamp every frame is the same pattern.
            std::vector<std::uint8_t> rest(frame.buffer + 8, frame.buffer + frame.frameLength);
            if (unstamped.empty()) unstamped = rest;
            EXPECT_EQ(rest, unstamped);
            ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
        }
        destroy(handle);
    }
    // The first frame's bytes after the stamp are the Mono8 pattern's.
    ASSERT_EQ(camtest::setSimCameras("gige:S1:64x48:0:Mono8:stamp"), 1);
    void* handle = grab("S1");
    frameOut frame{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    for (unsigned x = 8; x < 64; ++x) EXPECT_EQ(frame.buffer[x], x & 0xFF) << x;
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
}

TEST_F(SimFrame, PoolRunsDryUntilABufferComesBack) {
    void* handle = grab("G1");
    frameOut lent[4] = {};
    for (auto& frame : lent) ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    EXPECT_EQ(camtest::counters().buffersLent, 4u);
    for (int i = 1; i < 4; ++i) EXPECT_NE(lent[i].buffer, lent[0].buffer);

    frameOut extra{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &extra, 1000), CAM_E_NO_BUFFER);
    EXPECT_LT(msSince(start), 500);  // at once, not after the time-out

    ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &lent[2]), CAM_OK);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &lent[2]), CAM_E_PARAMETER);  // already back
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &extra, 0), CAM_OK);
    EXPECT_EQ(extra.buffer, lent[2].buffer);
    EXPECT_EQ(extra.frameNumber, 5u);

    ASSERT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);  // frees what is still lent
    EXPECT_EQ(camtest::counters().buffersLent, 0u);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &extra), CAM_E_PARAMETER);  // ids are not reused
}

TEST_F(SimFrame, TimeOutWhenNoFrameIsDue) {
    camtest::setSimCameras("gige:SLOW:16x16:1,gige:TRIG:16x16:0");
    struct Case {
        const char* serial;
        unsigned triggerMode;
    };
    for (const auto& c : {Case{"SLOW", 0}, Case{"TRIG", 1}}) {
        SCOPED_TRACE(c.serial);
        void* handle = open(c.serial);
        ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", c.triggerMode), CAM_OK);
        ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
        frameOut frame{};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, kShort), CAM_E_TIMEOUT);
        EXPECT_GE(msSince(start), kShort);  // the whole time-out
        EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_E_TIMEOUT);
    }
}

TEST_F(SimFrame, FreeRunningKeepsItsRate) {
    camtest::setSimCameras("gige:FAST:16x16:20");  // a frame every 50 ms
    void* handle = grab("FAST");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        frameOut frame{};
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK);
        ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    }
    EXPECT_GE(msSince(start), 190);
}

TEST_F(SimFrame, SoftwareTrigger) {
    void* handle = open("G1");
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_OK);
    ASSERT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_OK);  // not grabbing: ignored
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    frameOut frame{};
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_E_TIMEOUT);

    ASSERT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_OK);
    ASSERT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_OK);  // pending triggers count up
    for (std::uint32_t expected = 1; expected <= 2; ++expected) {
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
        EXPECT_EQ(frame.frameNumber, expected);
        ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    }
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, kShort), CAM_E_TIMEOUT);

    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerSource", 0), CAM_OK);
    ASSERT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_OK);  // Line0 selected: ignored
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_E_TIMEOUT);
}

TEST_F(SimFrame, LineTriggersFromTheSelectedSourceOnly) {
    void* handle = open("G1");
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_OK);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    const unsigned lines[] = {0, 1, 2, 3, 13};
    for (unsigned source : lines) {
        SCOPED_TRACE(source);
        ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerSource", source), CAM_OK);
        for (unsigned line : lines) {
            if (line != source) {
                ASSERT_EQ(camtest::fireLineTrigger("G1", line), CAM_OK);
            }
        }
        frameOut frame{};
        EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_E_TIMEOUT);
        ASSERT_EQ(camtest::fireLineTrigger("G1", source), CAM_OK);
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
        EXPECT_TRUE(matchesPattern(frame));
        ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    }
    EXPECT_EQ(camtest::fireLineTrigger("G1", 4), CAM_E_PARAMETER);
    EXPECT_EQ(camtest::fireLineTrigger("nope", 0), CAM_E_NO_DEVICE);
}

TEST_F(SimFrame, TriggerFromAnotherThreadWakesTheFetch) {
    void* handle = open("G1");
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerSource", 2), CAM_OK);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    std::thread line([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        camtest::fireLineTrigger("G1", 2);
    });
    frameOut frame{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 10000), CAM_OK);
    EXPECT_LT(msSince(start), 5000);
    line.join();
}

TEST_F(SimFrame, InjectedFramesComeFirstAndExactlyAsGiven) {
    void* handle = open("G1");
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_OK);  // no simulated frames at all

    camtest::RawFrame odd;
    odd.pixelType = 0x12345678;
    odd.width = 3;
    odd.height = 2;
    odd.frameNumber = 77;
    camtest::RawFrame empty;
    empty.pixelType = CAM_PIXEL_RGB8;
    empty.width = 640;
    empty.height = 480;
    empty.nullBuffer = true;
    camtest::RawFrame sized;
    sized.width = 100;
    sized.height = 100;
    sized.bufferBytes = 10;                              // shorter than the frame claims
    ASSERT_EQ(camtest::injectFrame("G1", odd), CAM_OK);  // before grabbing: queued
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    ASSERT_EQ(camtest::injectFrame("G1", empty), CAM_OK);
    ASSERT_EQ(camtest::injectFrame("G1", sized), CAM_OK);

    frameOut frames[3] = {};
    for (auto& frame : frames) ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frames[0], 0), CAM_E_TIMEOUT) << "three injections, three frames";

    EXPECT_EQ(frames[0].pixelType, 0x12345678u);
    EXPECT_EQ(frames[0].width, 3u);
    EXPECT_EQ(frames[0].height, 2u);
    EXPECT_EQ(frames[0].frameNumber, 77u);
    ASSERT_EQ(frames[0].frameLength, 6u);  // unknown type: one byte a pixel
    ASSERT_NE(frames[0].buffer, nullptr);
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(frames[0].buffer[i], 0x5A);

    EXPECT_EQ(frames[1].buffer, nullptr);
    EXPECT_EQ(frames[1].frameLength, 640u * 480u * 3u);
    EXPECT_EQ(frames[2].frameLength, 10u);
    EXPECT_EQ(camtest::counters().buffersLent, 3u);

    for (auto& frame : frames) EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
    EXPECT_EQ(camtest::counters().buffersLent, 0u);

    // Injected frames leave the stream's own numbering alone.
    ASSERT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_OK);
    frameOut next{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &next, 0), CAM_OK);
    EXPECT_EQ(next.frameNumber, 1u);
}

TEST_F(SimFrame, InjectedFramesEvenWithThePoolDryAndFreedOnStop) {
    void* handle = grab("G1");
    frameOut lent[5] = {};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(MV_CC_GetImageBuffer(handle, &lent[i], 0), CAM_OK);
    ASSERT_EQ(camtest::injectFrame("G1", camtest::RawFrame{}), CAM_OK);  // 0 x 0: an empty buffer
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &lent[4], 0), CAM_OK);
    EXPECT_EQ(lent[4].frameLength, 0u);
    EXPECT_EQ(camtest::counters().buffersLent, 5u);
    ASSERT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    EXPECT_EQ(camtest::counters().buffersLent, 0u);
}

TEST_F(SimFrame, InjectionRefusesBadRequests) {
    camtest::RawFrame frame;
    frame.bufferBytes = -2;
    EXPECT_EQ(camtest::injectFrame("G1", frame), CAM_E_PARAMETER);
    frame.bufferBytes = (1ll << 30) + 1;  // above 1 GiB
    EXPECT_EQ(camtest::injectFrame("G1", frame), CAM_E_PARAMETER);
    frame.nullBuffer = true;  // costs nothing, so any claimed length is allowed
    EXPECT_EQ(camtest::injectFrame("G1", frame), CAM_OK);
    EXPECT_EQ(camtest::injectFrame("nope", frame), CAM_E_NO_DEVICE);
}

TEST_F(SimFrame, PixelFormatTakesEffectAtTheNextStart) {
    void* handle = grab("G1");
    frameOut frame{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    EXPECT_EQ(frame.pixelType, CAM_PIXEL_MONO8);
    ASSERT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", CAM_PIXEL_RGB8), CAM_OK);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 0), CAM_OK);
    EXPECT_EQ(frame.pixelType, CAM_PIXEL_RGB8);
    EXPECT_EQ(frame.frameLength, 64u * 48u * 3u);
    EXPECT_TRUE(matchesPattern(frame));
}

}  // namespace
}  // namespace tevratest
