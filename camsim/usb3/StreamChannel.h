#pragma once

// The simulated camera's streaming endpoint: while the host has the stream
// enabled (SIRM control), frames from the model become the transfers a USB3
// Vision device sends: a leader, the payload cut into the transfer sizes the
// host set in the SIRM (payload size x count, then transfer 1 and 2), a
// trailer. Each transfer ends as a short packet would end it on the bus: a
// host read takes at most the rest of the current transfer.
//
// The device buffers a few frames; when the host does not read, newer frames
// are dropped, as a camera's frame memory overflows.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/CameraModel.h"

namespace camsim::usb3 {

struct TransferSizes {
    std::uint32_t payloadSize = 0;  // 0: the whole payload in one transfer
    std::uint32_t payloadCount = 0;
    std::uint32_t transfer1Size = 0;
    std::uint32_t transfer2Size = 0;
};

// A piece of what the device has ready to send: `size` bytes at `data`,
// kept alive by `owner`.
struct StreamSlice {
    std::shared_ptr<const void> owner;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool endsTransfer = false;
};

class StreamChannel {
public:
    static constexpr std::size_t kBufferedFrames = 4;

    explicit StreamChannel(CameraModel& model);
    ~StreamChannel();
    StreamChannel(const StreamChannel&) = delete;
    StreamChannel& operator=(const StreamChannel&) = delete;

    // Starts or stops producing; stopping discards what was not sent.
    void enable(const TransferSizes& sizes);
    void disable();
    // Discards what was not sent (endpoint reset, halt).
    void flush();

    // Waits up to `timeout` (or for ever when it is zero) until data is ready
    // or `interrupted` says to stop waiting; then hands out up to `maximum`
    // bytes of the current transfer. False when nothing came.
    template <typename Interrupted>
    bool take(std::size_t maximum, std::chrono::milliseconds timeout, Interrupted interrupted, StreamSlice& out);

    std::uint64_t framesDropped() const;

private:
    struct Transfer {
        std::shared_ptr<const void> owner;
        const std::uint8_t* data;
        std::size_t size;
        std::size_t sent;
        bool closesFrame;  // the frame's trailer
    };

    void produce();
    void queueFrame(std::shared_ptr<Frame> frame, const TransferSizes& sizes);
    bool takeLocked(std::size_t maximum, StreamSlice& out);

    CameraModel& model;
    mutable std::mutex mutex;
    std::condition_variable ready;
    std::deque<Transfer> transfers;
    std::size_t framesQueued = 0;  // frames whose trailer is still queued
    std::uint64_t dropped = 0;
    TransferSizes sizes;
    bool enabled = false;
    bool stopping = false;
    std::thread producer;
};

template <typename Interrupted>
bool StreamChannel::take(std::size_t maximum, std::chrono::milliseconds timeout, Interrupted interrupted,
                         StreamSlice& out) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (takeLocked(maximum, out)) return true;
        if (timeout.count() > 0 && Clock::now() >= deadline) return false;
        // Short waits, so that a cancel from the host is seen promptly.
        ready.wait_for(lock, std::chrono::milliseconds(10));
        if (!transfers.empty()) continue;
        lock.unlock();
        const bool stop = interrupted();
        lock.lock();
        if (stop) return false;
    }
}

}  // namespace camsim::usb3
