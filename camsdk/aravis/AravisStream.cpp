// What happens to a frame of an Aravis camera, from startGrabbing to
// freeImageBuffer.
//
// - start asks the camera for its payload size, creates the Aravis stream,
//   pushes a pool of buffers of that size (as many as StreamPool.h gives for
//   the frame rate and a memory bound) and starts acquisition. GigE streams
//   get a fixed socket receive buffer of kGigESocketBufferBytes (from the
//   first frame on; the system caps it at net.core.rmem_max) and a frame
//   retention of kGigEFrameRetentionUs: without a large buffer, ordinary
//   (non-packet) sockets drop packets of any frame bigger than a few hundred
//   kilobytes, and a frame whose packets pause is waited for. Packet resend
//   is left as Aravis sets it from the camera's GVCP capabilities: on where
//   the camera offers it, so that a dropped packet is asked for again rather
//   than losing the frame; off where it does not, so that a damaged frame is
//   refused as soon as the next one begins instead of being held for the
//   whole retention, with every whole frame behind it (Aravis hands frames
//   out in order). What the stream expects and the kernel filter on a GigE
//   stream's socket: StreamGuard.h.
// - fetch pops a buffer with the time-out. A complete buffer is lent in place:
//   frameOut points into the Aravis buffer's own memory, no copy. Buffers that
//   are not a complete, dense image of the payload's size are pushed straight
//   back and reported by their own status (AravisStatus), logged the first time
//   each kind happens on a stream; so are frames of another size or format
//   than the camera's settings at start, or of a block id outside the window
//   (AravisStreamChecks.cpp, FrameCheck.h). A fetch that fails leaves the frameOut
//   untouched.
// - A fetch waits in slices of kLostCheckMs and ends with CAM_E_DEVICE_LOST
//   as soon as the camera is lost (AravisLiveness.h), without waiting out its
//   time-out; a fetch on a lost camera ends so at once.
// - Every buffer of the pool lent: CAM_E_NO_BUFFER at once.
// - giveBack finds the buffer by frameOut::bufferId (ids are never reused; an
//   unknown one is CAM_E_PARAMETER) and pushes it back to the stream.
// - Frame numbers are the camera's own frame (block) ids, cut to 32 bits.
//   GigE Vision 1.x block ids are 16-bit and wrap from 65535 to 1; the frame
//   information (AravisFrameInfo.cpp) unwraps them.

#include "AravisStream.h"

#include <sys/socket.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "AravisReaper.h"
#include "AravisStatus.h"
#include "Log.h"
#include "NetworkPath.h"
#include "PacketSize.h"
#include "StreamGuard.h"
#include "StreamPool.h"

namespace camsdk::aravis {
namespace {

// Aravis applies "socket-buffer-size" only when the first packet of a frame
// arrives, so the first frame after a start lands in a socket of the system's
// default size (about 200 KiB) and loses packets when the receiving thread is
// slow to run. The stream's own UDP socket is given the size before
// acquisition starts.
void presizeReceiveBuffer(ArvGvStream* stream) {
    const int fd = streamSocket(stream);
    if (fd < 0) return;
    const int size = kGigESocketBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// Packet resend is not set here: Aravis turns it off on a camera without the
// capability, and forcing it on made such a camera's damaged frames wait out
// the retention for resends that never come.
void configureGigEStream(ArvStream* stream) {
    if (!ARV_IS_GV_STREAM(stream)) return;
    g_object_set(stream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_FIXED, "socket-buffer-size",
                 kGigESocketBufferBytes, "frame-retention", kGigEFrameRetentionUs, nullptr);
    presizeReceiveBuffer(ARV_GV_STREAM(stream));
    ArvGvStreamPacketResend resend = ARV_GV_STREAM_PACKET_RESEND_NEVER;
    g_object_get(stream, "packet-resend", &resend, nullptr);
    logDebug("aravis: packet resend %s",
             resend == ARV_GV_STREAM_PACKET_RESEND_NEVER ? "off (the camera has none)" : "on");
}

}  // namespace

AravisStream::AravisStream(ArvCamera* cam, const Liveness& watch, GObjectRef<ArvStream> created)
    : camera(cam), liveness(watch), stream(std::move(created)) {}

int AravisStream::start(ArvCamera* camera, const Liveness& liveness, std::unique_ptr<AravisStream>& out) {
    std::uint64_t payload = 0;
    if (int status = readPayloadBytes(camera, kMaxPayloadBytes, payload)) return status;
    const ExpectedFrame expected = readExpectedFrame(camera);
    prepareGigEStream(camera);
    ErrorSlot error;
    GObjectRef<ArvStream> created(arv_camera_create_stream(camera, nullptr, nullptr, error.out()));
    if (!created) return error ? loggedStatus("create the stream", error.get()) : CAM_E_TRANSPORT;
    if (ARV_IS_GV_STREAM(created.get()) && !filterGigEStream(camera, ARV_GV_STREAM(created.get()), payload)) {
        return CAM_E_TRANSPORT;
    }
    configureGigEStream(created.get());
    const std::size_t poolSize = streamPoolSize(camera, payload);
    for (std::size_t i = 0; i < poolSize; ++i) {
        ArvBuffer* buffer = arv_buffer_new_allocate(static_cast<std::size_t>(payload));
        if (buffer == nullptr) return CAM_E_RESOURCE;  // the stream frees those pushed so far
        arv_stream_push_buffer(created.get(), buffer);
    }
    std::unique_ptr<AravisStream> fresh(new AravisStream(camera, liveness, std::move(created)));
    fresh->expected = expected;
    fresh->poolSize = poolSize;
    ArvDevice* device = arv_camera_get_device(camera);
    if (ARV_IS_GV_DEVICE(device)) fresh->notePath(device);
    arv_camera_start_acquisition(camera, error.out());
    if (error) return loggedStatus("start acquisition", error.get());
    fresh->acquiring = true;
    out = std::move(fresh);
    return CAM_OK;
}

AravisStream::~AravisStream() {
    stop();
    for (auto& entry : lent) g_object_unref(entry.second);
    // Unreffing the stream ends its thread and frees the buffers it still holds.
    if (liveness.lost()) {
        releaseInBackground({G_OBJECT(stream.release())});
    } else {
        stream.reset();
    }
}

int AravisStream::stop() {
    if (!acquiring) return CAM_OK;
    acquiring = false;
    if (discarded != 0) logWarning("aravis: %" PRIu64 " frames were discarded on this stream", discarded);
    if (liveness.lost()) return CAM_OK;  // nothing to stop on a camera that is gone
    ErrorSlot error;
    arv_camera_stop_acquisition(camera, error.out());
    return error ? loggedStatus("stop acquisition", error.get()) : CAM_OK;
}

void AravisStream::notePath(ArvDevice* device) {
    packetSize = currentPacketSize(device);
    GSocketAddress* socketAddress = arv_gv_device_get_device_address(ARV_GV_DEVICE(device));
    if (socketAddress == nullptr || !G_IS_INET_SOCKET_ADDRESS(socketAddress)) return;
    gchar* text = g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(socketAddress)));
    pathMtu = pathMtuFor(text != nullptr ? text : "");
    g_free(text);
    if (packetSize != 0 && pathMtu != 0 && packetSize > pathMtu) {
        logWarning("aravis: the packet size of %u bytes is above the path's MTU of %u bytes: frames will come short",
                   packetSize, pathMtu);
    }
}

void AravisStream::reportDiscard(ArvBuffer* buffer, int status, const char* why) {
    ++discarded;
    const unsigned bit = 1u << (static_cast<unsigned>(status) & 0x1Fu);
    if ((reportedKinds & bit) != 0) return;
    reportedKinds |= bit;
    // Packets that the path does not carry make frames incomplete or short:
    // the packet size and the MTU say whether that is the cause.
    char path[96] = "";
    const bool packetCause =
        status == CAM_E_FRAME_MISSING_PACKETS || status == CAM_E_FRAME_INCOMPLETE || status == CAM_E_FRAME_WRONG_SIZE;
    if (packetCause && packetSize != 0) {
        std::snprintf(path, sizeof path, " with packets of %u bytes on a path of MTU %u", packetSize, pathMtu);
    }
    logWarning("aravis: frame %" PRIu64 " discarded: %s%s (%s); further ones counted only",
               static_cast<std::uint64_t>(arv_buffer_get_frame_id(buffer)), why, path, MV_CC_StatusName(status));
}

int AravisStream::describe(ArvBuffer* buffer, frameOut& frame) {
    std::size_t size = 0;
    const void* data = arv_buffer_get_image_data(buffer, &size);
    if (data == nullptr) {
        reportDiscard(buffer, CAM_E_NOT_SUPPORTED, "the payload holds no image");
        return CAM_E_NOT_SUPPORTED;
    }
    const gint width = arv_buffer_get_image_width(buffer);
    const gint height = arv_buffer_get_image_height(buffer);
    if (width <= 0 || height <= 0 || width > UINT16_MAX || height > UINT16_MAX) {
        reportDiscard(buffer, CAM_E_FRAME_WRONG_SIZE, "width or height outside 1 to 65535");
        return CAM_E_FRAME_WRONG_SIZE;
    }
    gint paddingX = 0;
    gint paddingY = 0;
    arv_buffer_get_image_padding(buffer, &paddingX, &paddingY);
    if (paddingX != 0) {
        reportDiscard(buffer, CAM_E_FRAME_WRONG_SIZE, "rows are padded");
        return CAM_E_FRAME_WRONG_SIZE;
    }
    const ArvPixelFormat pixelFormat = arv_buffer_get_image_pixel_format(buffer);
    const std::uint64_t bits = ARV_PIXEL_FORMAT_BIT_PER_PIXEL(pixelFormat);
    // Unknown layouts count one byte per pixel at least, so a short buffer is
    // never lent whatever the pixel type claims.
    const std::uint64_t needed =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * (bits != 0 ? bits : 8) / 8;
    if (size < needed) {
        reportDiscard(buffer, CAM_E_FRAME_WRONG_SIZE, "the image is shorter than width x height");
        return CAM_E_FRAME_WRONG_SIZE;
    }
    frame = frameOut{};
    frame.buffer = static_cast<std::uint8_t*>(const_cast<void*>(data));  // lent to the host in place
    frame.width = static_cast<std::uint16_t>(width);
    frame.height = static_cast<std::uint16_t>(height);
    frame.pixelType = static_cast<std::uint32_t>(pixelFormat);
    frame.frameNumber = static_cast<std::uint32_t>(arv_buffer_get_frame_id(buffer));
    frame.frameLength = bits != 0 ? needed : size;
    return CAM_OK;
}

ArvBuffer* AravisStream::pop(unsigned timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const auto slice = static_cast<std::uint64_t>(left <= 0 ? 0 : left < kLostCheckMs ? left : kLostCheckMs);
        ArvBuffer* buffer = slice == 0 ? arv_stream_try_pop_buffer(stream.get())
                                       : arv_stream_timeout_pop_buffer(stream.get(), slice * 1000u);
        if (buffer != nullptr || left <= static_cast<long long>(slice) || liveness.lost()) return buffer;
    }
}

int AravisStream::fetch(frameOut& frame, unsigned timeoutMs) {
    if (liveness.lost()) return CAM_E_DEVICE_LOST;
    if (lent.size() >= poolSize) return CAM_E_NO_BUFFER;
    ArvBuffer* buffer = pop(timeoutMs);
    if (buffer == nullptr) return liveness.lost() ? CAM_E_DEVICE_LOST : CAM_E_TIMEOUT;
    const ArvBufferStatus state = arv_buffer_get_status(buffer);
    int status = statusFromBuffer(state);
    frameOut filled{};
    if (status != CAM_OK) {
        reportDiscard(buffer, status, bufferStatusName(state));
    } else {
        status = describe(buffer, filled);
    }
    if (status == CAM_OK) status = checkAgainstStart(buffer);
    if (status != CAM_OK) {
        arv_stream_push_buffer(stream.get(), buffer);
        return status;
    }
    filled.bufferId = nextBufferId++;
    noteLent(filled.bufferId, buffer);
    lent.emplace(filled.bufferId, buffer);
    lentTotal.store(lent.size());
    frame = filled;
    return CAM_OK;
}

int AravisStream::giveBack(const frameOut& frame) {
    auto it = lent.find(frame.bufferId);
    if (it == lent.end()) return CAM_E_PARAMETER;
    arv_stream_push_buffer(stream.get(), it->second);
    forgetLent(frame.bufferId);
    lent.erase(it);
    lentTotal.store(lent.size());
    return CAM_OK;
}

}  // namespace camsdk::aravis
