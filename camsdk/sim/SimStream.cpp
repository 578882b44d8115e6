// What happens to a frame of a simulated camera, from startStream to
// returnFrame.
//
// - startStream renders the frame once for the current PixelFormat and the
//   camera's size (the patterns of SimPattern.h), and allocates kPoolSize
//   buffers of that size. A frame is then one memcpy of the rendered frame into
//   a free buffer, fresh every time, as a camera's DMA would write it (a host
//   that scribbles on a buffer gets a clean frame next time). Rows are dense;
//   frameLength is the frame's byte count.
// - Frame numbers start at 1 at every startStream and rise by 1 per frame
//   lent. Injected frames carry their own number and do not advance it. A
//   camera listed with the stamp flag writes that number, 64-bit little-endian,
//   over the first 8 bytes of each simulated frame.
// - Which frame comes next, in this order:
//     1. an injected frame (injectFrame, test control only), whatever the trigger mode,
//        and whether or not a pool buffer is free (it has its own buffer);
//     2. no free pool buffer: CAM_E_NO_BUFFER at once;
//     3. TriggerMode Off: the frame due at the camera's rate. The first is due
//        one period after startStream, the next one period after that; a host
//        that is late gets a frame at once, and the period counts from then.
//        At 0 fps every fetch gets a frame at once. A frame not due within the
//        time-out is not waited for: the fetch sleeps the whole time-out and
//        returns CAM_E_TIMEOUT.
//     4. TriggerMode On: a frame per trigger counted while grabbing from the
//        selected TriggerSource ("TriggerSoftware" for Software, fireLineTrigger
//        for lines 0 to 3 and 13). With none pending the fetch waits its whole
//        time-out, waking early for a trigger or an injected frame.
//        A camera with TriggerSelector (Selectors in SimFeatures.h) has one
//        such trigger per entry: each that is on needs its own trigger for
//        every frame, except AcquisitionStart, which, when on, holds every
//        frame until it fires once after startStream (then frames follow the
//        other triggers, or the camera's rate when none is on).
// - A fetch that fails leaves the frameOut untouched.
// - Each lent frame's information is taken as it is lent (SimFrameInfo.cpp).
// - returnFrame finds the buffer by frameOut::bufferId (ids are never reused);
//   an unknown id is CAM_E_PARAMETER.
//
// No thread of our own: a fetch waits on the camera's condition variable on
// the caller's thread.

#include <algorithm>
#include <cstring>
#include <new>

#include "SimCamera.h"
#include "SimPattern.h"

namespace camsdk::sim {
namespace {

// May throw std::bad_alloc. Null when the format cannot be sent at this size
// (the camera list refuses such cameras, so it does not happen).
std::unique_ptr<Stream> makeStream(const CameraConfig& config, std::uint32_t pixelType, std::uint16_t width,
                                   std::uint16_t height) {
    const std::uint64_t bytes = patternBytes(pixelType, width, height);
    if (bytes == 0) return nullptr;
    auto stream = std::make_unique<Stream>();
    stream->pixelType = pixelType;
    stream->width = width;
    stream->height = height;
    stream->frameBytes = static_cast<std::size_t>(bytes);
    stream->pattern.resize(stream->frameBytes);
    if (!renderPattern(pixelType, width, height, stream->pattern.data())) return nullptr;
    stream->pool.assign(kPoolSize, std::vector<std::uint8_t>(stream->frameBytes));
    stream->slotLent.assign(kPoolSize, false);
    stream->lent.reserve(kPoolSize);
    // fps is 0 or at least kMinFps (SimCameraList.h), so the period stays
    // within a few thousand seconds and never overflows the clock's count.
    if (config.fps > 0) {
        stream->period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / config.fps));
    }
    stream->nextDue = Clock::now() + stream->period;
    return stream;
}

// The camera list admits the stamp flag only for frames of kStampBytes or more.
void stampFrameNumber(std::uint64_t frameNumber, std::uint8_t* frame) {
    for (std::size_t i = 0; i < kStampBytes; ++i) frame[i] = static_cast<std::uint8_t>(frameNumber >> (8 * i));
}

int freeSlot(const Stream& stream) {
    auto it = std::find(stream.slotLent.begin(), stream.slotLent.end(), false);
    return it == stream.slotLent.end() ? -1 : static_cast<int>(it - stream.slotLent.begin());
}

}  // namespace

int SimCamera::startStream() {
    std::uint32_t pixelType = CAM_PIXEL_MONO8;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pixelType = static_cast<std::uint32_t>(features.held(FeatureId::PixelFormat));
        // The region of interest lies within the sensor, whose sides fit 16 bits.
        width = static_cast<std::uint16_t>(features.held(FeatureId::Width));
        height = static_cast<std::uint16_t>(features.held(FeatureId::Height));
    }
    // Rendered and allocated without the lock: a large frame takes a while, and
    // triggers and counters from other threads need not wait for it.
    std::unique_ptr<Stream> fresh;
    try {
        fresh = makeStream(description, pixelType, width, height);
    } catch (const std::bad_alloc&) {
        return CAM_E_RESOURCE;
    }
    if (!fresh) return CAM_E_NOT_SUPPORTED;
    std::lock_guard<std::mutex> lock(mutex);
    stream = std::move(fresh);
    stream->pendingTriggers.assign(features.triggerCount(), 0);
    return CAM_OK;
}

void SimCamera::stopStream() {
    std::lock_guard<std::mutex> lock(mutex);
    stream.reset();  // the lent buffers go with it
}

void SimCamera::lendInjected(frameOut& frame) {
    InjectedFrame next = std::move(injected.front());
    injected.pop_front();
    LentBuffer lent;
    lent.id = nextBufferId++;
    lent.ownBytes = std::move(next.bytes);
    std::memset(&frame, 0, sizeof frame);
    frame.buffer = lent.ownBytes ? lent.ownBytes.get() + next.header.bufferOffset : nullptr;
    frame.width = next.header.width;
    frame.height = next.header.height;
    frame.pixelType = next.header.pixelType;
    frame.frameNumber = next.header.frameNumber;
    frame.frameLength = next.length;
    frame.bufferId = lent.id;
    describeFrame(lent, next.header.frameNumber);
    stream->lent.push_back(std::move(lent));
}

void SimCamera::lendFromPool(int slot, frameOut& frame) {
    auto& buffer = stream->pool[static_cast<std::size_t>(slot)];
    std::memcpy(buffer.data(), stream->pattern.data(), stream->frameBytes);
    if (description.stamp) stampFrameNumber(stream->nextFrameNumber, buffer.data());
    stream->slotLent[static_cast<std::size_t>(slot)] = true;
    LentBuffer lent;
    lent.id = nextBufferId++;
    lent.slot = slot;
    std::memset(&frame, 0, sizeof frame);
    frame.buffer = buffer.data();
    frame.width = stream->width;
    frame.height = stream->height;
    frame.pixelType = stream->pixelType;
    frame.frameNumber = stream->nextFrameNumber++;
    frame.frameLength = stream->frameBytes;
    frame.bufferId = lent.id;
    describeFrame(lent, frame.frameNumber);
    stream->lent.push_back(std::move(lent));
}

int SimCamera::fetchFrame(frameOut& frame, unsigned timeoutMs, frameInfoOut* info) {
    std::unique_lock<std::mutex> lock(mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (unplugged.load()) return CAM_E_DEVICE_LOST;
        if (!injected.empty()) {
            lendInjected(frame);
            if (info != nullptr) copyInfo(stream->lent.back(), *info);
            return CAM_OK;
        }
        const int slot = freeSlot(*stream);
        if (slot < 0) return CAM_E_NO_BUFFER;

        const bool triggered = anyTriggerOn();
        const auto now = Clock::now();
        const bool ready = triggered ? triggeredFrameReady() : stream->nextDue <= now && stream->nextDue <= deadline;
        if (ready) {
            lendFromPool(slot, frame);
            if (info != nullptr) copyInfo(stream->lent.back(), *info);
            if (!triggered) stream->nextDue = std::max(stream->nextDue + stream->period, now);
            return CAM_OK;
        }

        if (now >= deadline) return CAM_E_TIMEOUT;
        auto wake = deadline;
        const bool byClock = !triggered || stream->acquisitionStarted;
        if (byClock && stream->nextDue > now && stream->nextDue < wake) wake = stream->nextDue;
        frameArrived.wait_until(lock, wake);
    }
}

int SimCamera::returnFrame(const frameOut& frame) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!grabbing()) return CAM_E_PARAMETER;
    auto& lent = stream->lent;
    auto it = std::find_if(lent.begin(), lent.end(), [&](const LentBuffer& b) { return b.id == frame.bufferId; });
    if (it == lent.end()) return CAM_E_PARAMETER;
    if (it->slot >= 0) stream->slotLent[static_cast<std::size_t>(it->slot)] = false;
    lent.erase(it);
    return CAM_OK;
}

bool SimCamera::anyTriggerOn() const {
    for (std::size_t i = 0; i < features.triggerCount(); ++i) {
        if (features.triggerValue(FeatureId::TriggerMode, i) == CAM_TRIGGER_MODE_ON) return true;
    }
    return false;
}

bool SimCamera::triggeredFrameReady() {
    bool perFrame = false;
    for (std::size_t i = 0; i < features.triggerCount(); ++i) {
        if (features.triggerValue(FeatureId::TriggerMode, i) != CAM_TRIGGER_MODE_ON) continue;
        if (features.triggerName(i) == kAcquisitionStartTrigger) {
            if (!stream->acquisitionStarted) return false;
            continue;
        }
        perFrame = true;
        if (stream->pendingTriggers[i] == 0) return false;
    }
    // Only the acquisition-start trigger is on, and it fired: frames at the
    // camera's rate.
    if (!perFrame) {
        const auto now = Clock::now();
        if (stream->nextDue > now) return false;
        stream->nextDue = std::max(stream->nextDue + stream->period, now);
        return true;
    }
    for (std::size_t i = 0; i < features.triggerCount(); ++i) {
        if (features.triggerValue(FeatureId::TriggerMode, i) == CAM_TRIGGER_MODE_ON &&
            features.triggerName(i) != kAcquisitionStartTrigger) {
            --stream->pendingTriggers[i];
        }
    }
    return true;
}

void SimCamera::trigger(std::uint32_t source, bool selectedOnly) {
    if (!grabbing()) return;
    bool counted = false;
    for (std::size_t i = 0; i < features.triggerCount(); ++i) {
        if (selectedOnly && i != features.selectedTrigger()) continue;
        // A trigger that is off, or listens to another source, ignores it, as
        // a camera ignores an unselected input.
        if (features.triggerValue(FeatureId::TriggerMode, i) != CAM_TRIGGER_MODE_ON ||
            features.triggerValue(FeatureId::TriggerSource, i) != source) {
            continue;
        }
        if (features.triggerName(i) == kAcquisitionStartTrigger) {
            if (!stream->acquisitionStarted) stream->nextDue = Clock::now() + stream->period;
            stream->acquisitionStarted = true;
        } else {
            ++stream->pendingTriggers[i];
        }
        counted = true;
    }
    if (counted) frameArrived.notify_all();
}

}  // namespace camsdk::sim
