// What happens to a frame of a simulated camera, from startGrabbing to
// freeImageBuffer.
//
// - startGrabbing renders the frame once for the current PixelFormat and the
//   camera's size, and allocates kPoolSize buffers of that size. A frame is then
//   one memcpy of the rendered frame into a free buffer, fresh every time, as a
//   camera's DMA would write it (a host that scribbles on a buffer gets a clean
//   frame next time).
//     Mono8: byte (x, y) = (x + 2y) mod 256.
//     RGB8:  bytes R, G, B = x mod 256, y mod 256, (x + y) mod 256.
//   Rows are dense; frameLength is the frame's byte count.
// - Frame numbers start at 1 at every startGrabbing and rise by 1 per frame
//   lent. Injected frames carry their own number and do not advance it.
// - Which frame comes next, in this order:
//     1. an injected frame (camtest::injectFrame), whatever the trigger mode,
//        and whether or not a pool buffer is free (it has its own buffer);
//     2. no free pool buffer: CAM_E_NO_BUFFER at once;
//     3. TriggerMode Off: the frame due at the camera's rate. The first is due
//        one period after startGrabbing, the next one period after that; a host
//        that is late gets a frame at once, and the period counts from then.
//        At 0 fps every fetch gets a frame at once. A frame not due within the
//        time-out is not waited for: the fetch sleeps the whole time-out and
//        returns CAM_E_TIMEOUT.
//     4. TriggerMode On: a frame per trigger counted while grabbing from the
//        selected TriggerSource ("TriggerSoftware" for Software, fireLineTrigger
//        for lines 0 to 3 and 13). With none pending the fetch waits its whole
//        time-out, waking early for a trigger or an injected frame.
// - A fetch that fails leaves the frameOut untouched.
// - freeImageBuffer finds the buffer by frameOut::bufferId (ids are never
//   reused); an unknown id is CAM_E_PARAMETER.
//
// No thread of our own: a fetch waits on the camera's condition variable on
// the caller's thread.

#include <algorithm>
#include <cstring>
#include <new>

#include "SimCamera.h"

namespace camsdk::sim {
namespace {

std::uint64_t bytesPerPixel(std::uint32_t pixelType) { return pixelType == CAM_PIXEL_RGB8 ? 3 : 1; }

void render(Stream& stream) {
    std::uint8_t* out = stream.pattern.data();
    for (unsigned y = 0; y < stream.height; ++y) {
        for (unsigned x = 0; x < stream.width; ++x) {
            if (stream.pixelType == CAM_PIXEL_RGB8) {
                *out++ = static_cast<std::uint8_t>(x);
                *out++ = static_cast<std::uint8_t>(y);
                *out++ = static_cast<std::uint8_t>(x + y);
            } else {
                *out++ = static_cast<std::uint8_t>(x + 2 * y);
            }
        }
    }
}

// May throw std::bad_alloc.
std::unique_ptr<Stream> makeStream(const CameraConfig& config, std::uint32_t pixelType) {
    auto stream = std::make_unique<Stream>();
    stream->pixelType = pixelType;
    stream->width = config.width;
    stream->height = config.height;
    stream->frameBytes =
        static_cast<std::size_t>(std::uint64_t{config.width} * config.height * bytesPerPixel(pixelType));
    stream->pattern.resize(stream->frameBytes);
    render(*stream);
    stream->pool.assign(kPoolSize, std::vector<std::uint8_t>(stream->frameBytes));
    stream->slotLent.assign(kPoolSize, false);
    stream->lent.reserve(kPoolSize);
    if (config.fps > 0) {
        stream->period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / config.fps));
    }
    stream->nextDue = Clock::now() + stream->period;
    return stream;
}

int freeSlot(const Stream& stream) {
    auto it = std::find(stream.slotLent.begin(), stream.slotLent.end(), false);
    return it == stream.slotLent.end() ? -1 : static_cast<int>(it - stream.slotLent.begin());
}

}  // namespace

int SimCamera::startGrabbing(SessionId session) {
    std::uint32_t pixelType = CAM_PIXEL_MONO8;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ownedBy(session) || grabbing()) return CAM_E_CALL_ORDER;
        pixelType = static_cast<std::uint32_t>(features.held(FeatureId::PixelFormat));
    }
    // Rendered and allocated without the lock: a large frame takes a while, and
    // triggers and counters from other threads need not wait for it. Only this
    // session can start or stop this camera's stream.
    std::unique_ptr<Stream> fresh;
    try {
        fresh = makeStream(description, pixelType);
    } catch (const std::bad_alloc&) {
        return CAM_E_RESOURCE;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session) || grabbing()) return CAM_E_CALL_ORDER;  // a handle misused from two threads
    stream = std::move(fresh);
    return CAM_OK;
}

int SimCamera::stopGrabbing(SessionId session) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session) || !grabbing()) return CAM_E_CALL_ORDER;
    endStream();
    return CAM_OK;
}

void SimCamera::endStream() {
    stream.reset();  // the lent buffers go with it
}

int SimCamera::getImageBuffer(SessionId session, frameOut& frame, unsigned timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Checked on every pass, not only once, so a handle misused from two
        // threads cannot leave this loop holding a dead stream.
        if (!ownedBy(session) || !grabbing()) return CAM_E_CALL_ORDER;

        LentBuffer lent;
        lent.id = nextBufferId;

        if (!injected.empty()) {
            std::memset(&frame, 0, sizeof frame);
            InjectedFrame next = std::move(injected.front());
            injected.pop_front();
            lent.ownBytes = std::move(next.bytes);
            frame.buffer = lent.ownBytes.get();
            frame.width = next.header.width;
            frame.height = next.header.height;
            frame.pixelType = next.header.pixelType;
            frame.frameNumber = next.header.frameNumber;
            frame.frameLength = next.length;
            frame.bufferId = lent.id;
            ++nextBufferId;
            stream->lent.push_back(std::move(lent));
            return CAM_OK;
        }

        const int slot = freeSlot(*stream);
        if (slot < 0) return CAM_E_NO_BUFFER;

        const bool triggered = features.held(FeatureId::TriggerMode) == kTriggerModeOn;
        const auto now = Clock::now();
        const bool ready = triggered ? stream->pendingTriggers > 0
                                     : stream->nextDue <= now && stream->nextDue <= deadline;
        if (ready) {
            auto& buffer = stream->pool[static_cast<std::size_t>(slot)];
            std::memcpy(buffer.data(), stream->pattern.data(), stream->frameBytes);
            stream->slotLent[static_cast<std::size_t>(slot)] = true;
            lent.slot = slot;
            std::memset(&frame, 0, sizeof frame);
            frame.buffer = buffer.data();
            frame.width = stream->width;
            frame.height = stream->height;
            frame.pixelType = stream->pixelType;
            frame.frameNumber = stream->nextFrameNumber++;
            frame.frameLength = stream->frameBytes;
            frame.bufferId = lent.id;
            ++nextBufferId;
            if (triggered) {
                --stream->pendingTriggers;
            } else {
                stream->nextDue = std::max(stream->nextDue + stream->period, now);
            }
            stream->lent.push_back(std::move(lent));
            return CAM_OK;
        }

        if (now >= deadline) return CAM_E_TIMEOUT;
        auto wake = deadline;
        if (!triggered && stream->nextDue < wake) wake = stream->nextDue;
        frameArrived.wait_until(lock, wake);
    }
}

int SimCamera::freeImageBuffer(SessionId session, const frameOut& frame) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ownedBy(session) || !grabbing()) return CAM_E_CALL_ORDER;
    auto& lent = stream->lent;
    auto it = std::find_if(lent.begin(), lent.end(), [&](const LentBuffer& b) { return b.id == frame.bufferId; });
    if (it == lent.end()) return CAM_E_PARAMETER;
    if (it->slot >= 0) stream->slotLent[static_cast<std::size_t>(it->slot)] = false;
    lent.erase(it);
    return CAM_OK;
}

void SimCamera::trigger(std::uint32_t source) {
    if (!grabbing() || features.held(FeatureId::TriggerMode) != kTriggerModeOn ||
        features.held(FeatureId::TriggerSource) != source) {
        return;  // accepted and ignored, as a camera ignores an unselected input
    }
    ++stream->pendingTriggers;
    frameArrived.notify_all();
}

int SimCamera::fireLineTrigger(unsigned line) {
    if (line > 3 && line != 13) return CAM_E_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex);
    trigger(line);
    return CAM_OK;
}

int SimCamera::injectFrame(const camtest::RawFrame& raw) {
    if (raw.bufferBytes < -1) return CAM_E_PARAMETER;
    InjectedFrame frame;
    frame.header = raw;
    frame.length = raw.bufferBytes == -1
                       ? std::uint64_t{raw.width} * raw.height * bytesPerPixel(raw.pixelType)
                       : static_cast<std::uint64_t>(raw.bufferBytes);
    // A null buffer costs nothing, so it may claim any length; a real one is capped.
    if (!raw.nullBuffer) {
        if (frame.length > kMaxInjectedBytes) return CAM_E_PARAMETER;
        frame.bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(frame.length)]);
        if (!frame.bytes) return CAM_E_RESOURCE;
        std::memset(frame.bytes.get(), 0x5A, static_cast<std::size_t>(frame.length));
    }
    std::lock_guard<std::mutex> lock(mutex);
    injected.push_back(std::move(frame));
    frameArrived.notify_all();
    return CAM_OK;
}

}  // namespace camsdk::sim
