// The information of a simulated camera's frames (FrameInfoRecords.h), taken
// when a frame is lent:
// - frame ids: the frame number (injected frames: the number they carry),
//   with the ids skipped since the frame lent before;
// - the device clock: ticks since the camera object was made ("power-on"), at
//   GevTimestampTickFrequency (kGigETickFrequency) for GigE cameras and in
//   nanoseconds for USB3 cameras, as USB3 Vision timestamps are; the frame's
//   timestamp is the clock when it is lent, converted to nanoseconds;
// - the host's monotonic and wall clocks at the same moment;
// - chunks, while ChunkModeActive is 1: each kChunkNames entry whose
//   ChunkEnable is 1, in that order. ExposureTime and Gain are the values
//   held when the frame is lent; LineStatusAll is 0 (no line is driven).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "SimCamera.h"

namespace camsdk::sim {
namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;

std::int64_t clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// `value` counted at `from` per second, counted at `to` per second (both at
// most 10^9, so no step overflows).
std::uint64_t rescale(std::uint64_t value, std::uint64_t from, std::uint64_t to) {
    return value / from * to + value % from * to / from;
}

// The bytes of `info` in use: everything before the chunks, and the chunks
// held. Copies stop there, so that a frame costs no more than it carries.
std::size_t usedBytes(const frameInfoOut& info) {
    return offsetof(frameInfoOut, chunks) + std::size_t{info.chunkCount} * sizeof(chunkValueOut);
}

void addChunk(frameInfoOut& info, const char* name, bool isFloat, double value) {
    if (info.chunkCount >= CAM_MAX_CHUNKS) return;
    chunkValueOut& chunk = info.chunks[info.chunkCount++];
    std::strncpy(chunk.name, name, sizeof chunk.name - 1);
    chunk.isFloat = isFloat ? 1 : 0;
    chunk.real = value;
    chunk.integer = static_cast<std::int64_t>(value);
}

void addIntegerChunk(frameInfoOut& info, const char* name, std::uint64_t value) {
    addChunk(info, name, false, static_cast<double>(value));
    info.chunks[info.chunkCount - 1].integer = static_cast<std::int64_t>(value);
}

}  // namespace

std::int64_t SimCamera::tickFrequency() const {
    return description.transportType == CAM_TRANSPORT_GIGE ? kGigETickFrequency
                                                           : static_cast<std::int64_t>(kNanosecondsPerSecond);
}

std::uint64_t SimCamera::deviceTicks(Clock::time_point at) const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at - powerOnTime).count();
    return rescale(static_cast<std::uint64_t>(ns < 0 ? 0 : ns), kNanosecondsPerSecond,
                   static_cast<std::uint64_t>(tickFrequency()));
}

void SimCamera::describeFrame(LentBuffer& lent, std::uint64_t frameId) {
    frameInfoOut& info = lent.info;
    std::memset(&info, 0, offsetof(frameInfoOut, chunks));
    const std::uint64_t ticks = deviceTicks(Clock::now());
    info.hostMonotonicNs = clockNs(CLOCK_MONOTONIC);
    info.hostRealtimeNs = clockNs(CLOCK_REALTIME);
    info.frameId = frameId;
    info.lostSincePrevious = stream->ids.lend(frameId);
    info.flags = CAM_FRAME_DEVICE_TIMESTAMP;
    info.deviceTimestampNs = rescale(ticks, static_cast<std::uint64_t>(tickFrequency()), kNanosecondsPerSecond);
    if (features.held(FeatureId::ChunkModeActive) == 0) return;
    // In the order of kChunkNames.
    for (std::size_t entry = 0; entry < kChunkCount; ++entry) {
        if (features.heldFor(FeatureId::ChunkEnable, entry) == 0) continue;
        const char* name = kChunkNames[entry];
        switch (entry) {
            case 0: addIntegerChunk(info, name, ticks); break;
            case 1: addIntegerChunk(info, name, frameId); break;
            case 2: addChunk(info, name, true, features.heldReal(FeatureId::ExposureTime)); break;
            case 3: addChunk(info, name, true, features.heldReal(FeatureId::Gain)); break;
            default: addIntegerChunk(info, name, 0); break;  // LineStatusAll: no line is driven
        }
    }
}

int SimCamera::frameInfo(const frameOut& frame, frameInfoOut& info) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (!grabbing()) return CAM_E_PARAMETER;
    const auto& lent = stream->lent;
    auto it = std::find_if(lent.begin(), lent.end(), [&](const LentBuffer& b) { return b.id == frame.bufferId; });
    if (it == lent.end()) return CAM_E_PARAMETER;
    copyInfo(*it, info);
    return CAM_OK;
}

void SimCamera::copyInfo(const LentBuffer& lent, frameInfoOut& info) {
    std::memcpy(&info, &lent.info, usedBytes(lent.info));
}

}  // namespace camsdk::sim
