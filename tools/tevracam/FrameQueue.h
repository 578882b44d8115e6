#pragma once

// The hand-off between the thread that fetches frames and the threads that
// write them: a bounded queue, so that encoders slower than the camera show
// up as refused pushes (counted as dropped frames by the caller) rather than
// as memory that grows without end or a fetch loop that falls behind the
// camera unnoticed. Images that have been written come back as spares, so
// that the next fetch reuses their buffers instead of allocating.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include <TevraCameraExtensions.h>
#include <opencv2/core/mat.hpp>

namespace tevracam {

struct QueuedFrame {
    std::uint64_t index = 0;  // the frame's place in the run, from 1
    cv::Mat image;
    tevra::FrameInfo info;  // the camera's frame id and timestamps
};

class FrameQueue {
public:
    explicit FrameQueue(std::size_t capacity);

    // Room for at least one frame, whatever is asked.
    void setCapacity(std::size_t capacity);
    std::size_t capacity() const;

    // Moves `frame` in when there is room; false (frame untouched) when full
    // or closed.
    bool tryPush(QueuedFrame& frame);
    // Waits for room; false when the queue is closed.
    bool push(QueuedFrame& frame);
    // Waits for a frame; false once the queue is closed and empty.
    bool pop(QueuedFrame& frame);
    // No more pushes; pop drains what is queued, then returns false.
    void close();
    // No more pushes, and the frames still queued are thrown away: pop
    // returns false from now on. For a run that must stop at once.
    void abandon();

    // A written frame's image, for the next fetch to reuse.
    void recycle(cv::Mat image);
    // A spare image, or an empty one.
    cv::Mat takeSpare();

private:
    mutable std::mutex mutex;
    std::condition_variable frameQueued;
    std::condition_variable roomFreed;
    std::deque<QueuedFrame> frames;
    std::vector<cv::Mat> spares;
    std::size_t maximumFrames;
    bool closed = false;
};

}  // namespace tevracam
