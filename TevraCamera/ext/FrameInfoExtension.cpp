// The frame-information part of TevraCameraExtensions.h: grabFrame and
// triggerGrabFrame over the camera object, and the translation of the camera
// library's frameInfoOut into a FrameInfo.

#include <chrono>
#include <cstring>

#include "TevraCameraExtensions.h"
#include "ext/FrameInfoReading.h"
#include "haikang/CameraHaiKangImp.h"

namespace tevra {
namespace {

std::int64_t sinceEpochNs(std::chrono::nanoseconds elapsed) { return static_cast<std::int64_t>(elapsed.count()); }

ChunkValue chunkValue(const chunkValueOut& chunk) {
    ChunkValue value;
    value.name.assign(chunk.name, strnlen(chunk.name, sizeof chunk.name));
    value.isFloat = chunk.isFloat != 0;
    value.integer = chunk.integer;
    value.real = chunk.real;
    return value;
}

}  // namespace

void fillFrameInfo(const frameOut& record, const frameInfoOut& kept, FrameInfo& info) {
    info.width = record.width;
    info.height = record.height;
    info.pixelFormat = record.pixelType;
    info.chunks.clear();
    if ((kept.flags & CAM_FRAME_INFO_KEPT) == 0) {
        info.frameId = record.frameNumber;
        info.hasDeviceTimestamp = false;
        info.deviceTimestampNs = 0;
        info.hostMonotonicNs = sinceEpochNs(std::chrono::steady_clock::now().time_since_epoch());
        info.hostRealtimeNs = sinceEpochNs(std::chrono::system_clock::now().time_since_epoch());
        info.lostSincePrevious = 0;
        return;
    }
    info.frameId = kept.frameId;
    info.hasDeviceTimestamp = (kept.flags & CAM_FRAME_DEVICE_TIMESTAMP) != 0;
    info.deviceTimestampNs = info.hasDeviceTimestamp ? kept.deviceTimestampNs : 0;
    info.hostMonotonicNs = kept.hostMonotonicNs;
    info.hostRealtimeNs = kept.hostRealtimeNs;
    info.lostSincePrevious = kept.lostSincePrevious;
    const std::uint32_t count = kept.chunkCount < CAM_MAX_CHUNKS ? kept.chunkCount : CAM_MAX_CHUNKS;
    info.chunks.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) info.chunks.push_back(chunkValue(kept.chunks[i]));
}

Status grabFrame(TevraCamera& camera, cv::Mat& image, FrameInfo& info, unsigned timeoutMs) {
    auto* own = dynamic_cast<CameraHaiKangImp*>(&camera);
    if (own == nullptr) return UNSUPPORTED;
    return own->grabFrame(image, &info, timeoutMs);
}

Status triggerGrabFrame(TevraCamera& camera, cv::Mat& image, FrameInfo& info) {
    auto* own = dynamic_cast<CameraHaiKangImp*>(&camera);
    if (own == nullptr) return UNSUPPORTED;
    return own->triggerGrabFrame(image, &info);
}

}  // namespace tevra
