#include "StreamChannel.h"

#include <algorithm>

#include "U3vProtocol.h"

namespace camsim::usb3 {

StreamChannel::StreamChannel(CameraModel& cameraModel) : model(cameraModel) {
    producer = std::thread(&StreamChannel::produce, this);
}

StreamChannel::~StreamChannel() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    ready.notify_all();
    producer.join();
}

void StreamChannel::enable(const TransferSizes& transferSizes) {
    std::lock_guard<std::mutex> lock(mutex);
    sizes = transferSizes;
    enabled = true;
    ready.notify_all();
}

void StreamChannel::disable() {
    std::lock_guard<std::mutex> lock(mutex);
    enabled = false;
    transfers.clear();
    framesQueued = 0;
    ready.notify_all();
}

void StreamChannel::flush() {
    std::lock_guard<std::mutex> lock(mutex);
    transfers.clear();
    framesQueued = 0;
}

std::uint64_t StreamChannel::framesDropped() const {
    std::lock_guard<std::mutex> lock(mutex);
    return dropped;
}

void StreamChannel::produce() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!enabled) {
            ready.wait(lock, [this] { return stopping || enabled; });
            continue;
        }
        lock.unlock();
        auto frame = std::make_shared<Frame>();
        const bool produced = model.nextFrame(*frame, std::chrono::milliseconds(100));
        if (produced) {
            // USB3 Vision timestamps are nanoseconds; its chunk tags little-endian.
            ChunkStamp stamp;
            stamp.frameId = frame->frameId;
            stamp.timestampTicks = frame->timestampNs;
            stamp.bigEndianTags = false;
            model.appendChunks(*frame, stamp);
        }
        lock.lock();
        // The sizes of now: the host may have restarted the stream with other
        // sizes while the model made the frame.
        if (produced && enabled && !stopping) {
            queueFrame(std::move(frame), sizes);
        } else if (!produced && !model.acquiring()) {
            // The model answers at once while stopped: wait a little rather than spin.
            ready.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
}

void StreamChannel::queueFrame(std::shared_ptr<Frame> frame, const TransferSizes& transferSizes) {
    if (framesQueued >= kBufferedFrames) {
        ++dropped;
        return;
    }
    auto leader = std::make_shared<std::vector<std::uint8_t>>(leaderPacket(*frame));
    transfers.push_back({leader, leader->data(), leader->size(), 0, false});

    const std::uint8_t* data = frame->data.data();
    const std::size_t total = frame->data.size();
    std::size_t offset = 0;
    auto cut = [&](std::size_t size) {
        size = std::min(size, total - offset);
        if (size == 0) return;
        transfers.push_back({frame, data + offset, size, 0, false});
        offset += size;
    };
    if (transferSizes.payloadSize == 0) {
        cut(total);
    } else {
        for (std::uint32_t i = 0; i < transferSizes.payloadCount; ++i) cut(transferSizes.payloadSize);
        cut(transferSizes.transfer1Size);
        cut(transferSizes.transfer2Size);
    }
    // What the host's transfer sizes cannot hold is not sent; the trailer says
    // how much was.
    const std::uint16_t status = offset < total ? stream::kStatusDataOverrun : stream::kStatusOk;
    auto trailer =
        std::make_shared<std::vector<std::uint8_t>>(trailerPacket(frame->frameId, status, offset, frame->height));
    transfers.push_back({trailer, trailer->data(), trailer->size(), 0, true});
    ++framesQueued;
    ready.notify_all();
}

bool StreamChannel::takeLocked(std::size_t maximum, StreamSlice& out) {
    if (transfers.empty() || maximum == 0) return false;
    Transfer& head = transfers.front();
    const std::size_t size = std::min(maximum, head.size - head.sent);
    out.owner = head.owner;
    out.data = head.data + head.sent;
    out.size = size;
    head.sent += size;
    out.endsTransfer = head.sent == head.size;
    if (out.endsTransfer) {
        const bool trailer = head.closesFrame;
        transfers.pop_front();
        if (trailer && framesQueued > 0) --framesQueued;
    }
    return true;
}

}  // namespace camsim::usb3
