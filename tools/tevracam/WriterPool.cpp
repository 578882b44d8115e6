#include "WriterPool.h"

#include <utility>

namespace tevracam {

WriterPool::WriterPool(FrameQueue& frameQueue, unsigned threads, WriteJob job)
    : queue(frameQueue), writeJob(std::move(job)) {
    if (threads == 0) threads = 1;
    workers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([this] {
            QueuedFrame frame;
            while (queue.pop(frame)) {
                writeJob(frame);
                queue.recycle(std::move(frame.image));
                frame.image.release();
            }
        });
    }
}

WriterPool::~WriterPool() { finish(); }

void WriterPool::finish() {
    queue.close();
    for (auto& worker : workers) {
        if (worker.joinable()) worker.join();
    }
}

}  // namespace tevracam
