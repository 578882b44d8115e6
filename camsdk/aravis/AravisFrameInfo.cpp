// The information of an Aravis camera's lent frames (FrameInfoRecords.h),
// read from the ArvBuffer:
// - frame id: arv_buffer_get_frame_id. GigE Vision 1.x block ids (16-bit,
//   1 to 65535) are unwrapped to 64 bits; once an id above 16 bits is seen
//   (extended ids), ids are taken as they come. USB3 Vision ids are 64-bit.
//   The ids skipped are counted as each buffer is lent (noteLent), so frames
//   fetched without their information count too.
// - device timestamp: arv_buffer_get_timestamp, which Aravis gives in
//   nanoseconds: it converts GigE Vision ticks with the camera's
//   GevTimestampTickFrequency, and USB3 Vision timestamps are nanoseconds.
//   A GigE camera whose tick frequency reads 0 has no clock (Aravis then puts
//   the host's time there): no device timestamp.
// - host times: arv_buffer_get_system_timestamp, the wall clock when Aravis
//   received the frame; the monotonic time of the same moment is that minus
//   the clocks' difference now.
// - chunks: where the buffer carries chunk data, each of kChunkNames that the
//   camera's description can read from it through Aravis's chunk parser, as
//   an integer, else as a float. Chunks the camera does not send are left out.

#include <cstring>
#include <ctime>

#include "AravisStream.h"
#include "Log.h"

namespace camsdk::aravis {
namespace {

constexpr const char* kChunkNames[] = {"Timestamp", "FrameID", "ExposureTime", "Gain", "LineStatusAll"};

std::int64_t clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void putChunk(frameInfoOut& info, const char* name, bool isFloat, std::int64_t integer, double real) {
    if (info.chunkCount >= CAM_MAX_CHUNKS) return;
    chunkValueOut& chunk = info.chunks[info.chunkCount++];
    std::strncpy(chunk.name, name, sizeof chunk.name - 1);
    chunk.isFloat = isFloat ? 1 : 0;
    chunk.integer = integer;
    chunk.real = real;
}

}  // namespace

void AravisStream::noteLent(std::uint64_t bufferId, ArvBuffer* buffer) {
    std::uint64_t id = arv_buffer_get_frame_id(buffer);
    if (id > 0xffff) extendedIds = true;
    if (arv_camera_is_gv_device(camera) && !extendedIds) id = ids.unwrapBlockId(static_cast<std::uint16_t>(id));
    LentIds noted;
    noted.frameId = id;
    noted.lostSincePrevious = ids.lend(id);
    lentIds[bufferId] = noted;
}

void AravisStream::readChunks(ArvBuffer* buffer, frameInfoOut& info) {
    if (!arv_buffer_has_chunks(buffer)) return;
    if (!chunks) chunks.reset(arv_camera_create_chunk_parser(camera));
    if (!chunks) return;
    for (const char* name : kChunkNames) {
        const std::string feature = std::string("Chunk") + name;
        ErrorSlot error;
        const std::int64_t integer =
            arv_chunk_parser_get_integer_value(chunks.get(), buffer, feature.c_str(), error.out());
        if (!error) {
            putChunk(info, name, false, integer, static_cast<double>(integer));
            continue;
        }
        ErrorSlot floatError;
        const double real = arv_chunk_parser_get_float_value(chunks.get(), buffer, feature.c_str(), floatError.out());
        if (!floatError) putChunk(info, name, true, static_cast<std::int64_t>(real), real);
    }
}

int AravisStream::frameInfo(const frameOut& frame, frameInfoOut& info) {
    auto it = lent.find(frame.bufferId);
    auto noted = lentIds.find(frame.bufferId);
    if (it == lent.end() || noted == lentIds.end()) return CAM_E_PARAMETER;
    ArvBuffer* buffer = it->second;
    if (!clockKnown) {
        clockKnown = true;
        hasDeviceClock = true;
        if (arv_camera_is_gv_device(camera)) {
            ErrorSlot error;
            const guint64 frequency =
                arv_gv_device_get_timestamp_tick_frequency(ARV_GV_DEVICE(arv_camera_get_device(camera)), error.out());
            hasDeviceClock = !error && frequency > 0;
        }
    }
    frameInfoOut filled{};
    filled.frameId = noted->second.frameId;
    filled.lostSincePrevious = noted->second.lostSincePrevious;
    if (hasDeviceClock) {
        filled.flags |= CAM_FRAME_DEVICE_TIMESTAMP;
        filled.deviceTimestampNs = arv_buffer_get_timestamp(buffer);
    }
    const auto received = static_cast<std::int64_t>(arv_buffer_get_system_timestamp(buffer));
    const std::int64_t realtimeNow = clockNs(CLOCK_REALTIME);
    const std::int64_t monotonicNow = clockNs(CLOCK_MONOTONIC);
    filled.hostRealtimeNs = received != 0 ? received : realtimeNow;
    filled.hostMonotonicNs = monotonicNow - (realtimeNow - filled.hostRealtimeNs);
    readChunks(buffer, filled);
    info = filled;
    return CAM_OK;
}

}  // namespace camsdk::aravis
