#pragma once

// The encoder threads of `tevracam grab`: each takes the next frame from the
// queue, hands it to the write job, and returns its image as a spare.

#include <functional>
#include <thread>
#include <vector>

#include "FrameQueue.h"

namespace tevracam {

class WriterPool {
public:
    using WriteJob = std::function<void(const QueuedFrame&)>;

    // Starts `threads` threads (at least one). `job` runs on them concurrently.
    WriterPool(FrameQueue& queue, unsigned threads, WriteJob job);
    WriterPool(const WriterPool&) = delete;
    WriterPool& operator=(const WriterPool&) = delete;
    // finish(), if not done yet.
    ~WriterPool();

    // Closes the queue and waits until every queued frame is written.
    void finish();

private:
    FrameQueue& queue;
    WriteJob writeJob;
    std::vector<std::thread> workers;
};

}  // namespace tevracam
