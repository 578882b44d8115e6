#pragma once

// What the camera library knows of a lent frame beyond its image: the camera's
// frame id, its timestamp, when the host received it, and the chunk data the
// camera appended. Filled by MV_CC_GetFrameInfo beside the frameOut of
// MV_CC_GetImageBuffer, whose layout it leaves as it is.

#include <cstdint>

constexpr unsigned CAM_MAX_CHUNKS = 16;
constexpr unsigned CAM_CHUNK_NAME_SIZE = 32;

// frameInfoOut::flags
constexpr std::uint32_t CAM_FRAME_DEVICE_TIMESTAMP = 0x1u;  // deviceTimestampNs holds the camera's time
constexpr std::uint32_t CAM_FRAME_INFO_KEPT = 0x2u;         // the provider kept the frame's information (else all is 0)

// One chunk value. `name` is the chunk feature without its "Chunk" prefix,
// NUL-terminated ("ExposureTime"). Integer chunks: `integer`, and `real` the
// same value; float chunks: `real`, and `integer` it rounded toward zero.
struct chunkValueOut {
    char name[CAM_CHUNK_NAME_SIZE];
    std::uint32_t isFloat;
    std::uint32_t reserved;
    std::int64_t integer;
    double real;
};

struct frameInfoOut {
    // The camera's frame id unwrapped to 64 bits by the stream that lent it:
    // GigE Vision's 16-bit block ids (1 to 65535, then 1 again) go on as
    // 65536, 65537, ...; 64-bit ids as the camera sends them.
    std::uint64_t frameId;
    // Ids skipped between the frame this stream lent before and this one: frames
    // the camera sent that never reached the host. 0 for a start's first frame.
    std::uint64_t lostSincePrevious;
    std::uint64_t deviceTimestampNs;  // converted with the camera's tick frequency
    std::int64_t hostMonotonicNs;     // CLOCK_MONOTONIC when the frame was received
    std::int64_t hostRealtimeNs;      // CLOCK_REALTIME, since the Unix epoch
    std::uint32_t flags;              // CAM_FRAME_ bits
    std::uint32_t chunkCount;         // chunks[0..chunkCount)
    chunkValueOut chunks[CAM_MAX_CHUNKS];
    std::uint32_t reserved[8];
};
