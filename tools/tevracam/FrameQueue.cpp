#include "FrameQueue.h"

#include <algorithm>
#include <utility>

namespace tevracam {

FrameQueue::FrameQueue(std::size_t capacity) : maximumFrames(std::max<std::size_t>(capacity, 1)) {}

void FrameQueue::setCapacity(std::size_t capacity) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        maximumFrames = std::max<std::size_t>(capacity, 1);
    }
    roomFreed.notify_all();
}

std::size_t FrameQueue::capacity() const {
    std::lock_guard<std::mutex> lock(mutex);
    return maximumFrames;
}

bool FrameQueue::tryPush(QueuedFrame& frame) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed || frames.size() >= maximumFrames) return false;
        frames.push_back(std::move(frame));
    }
    frameQueued.notify_one();
    return true;
}

bool FrameQueue::push(QueuedFrame& frame) {
    {
        std::unique_lock<std::mutex> lock(mutex);
        roomFreed.wait(lock, [this] { return closed || frames.size() < maximumFrames; });
        if (closed) return false;
        frames.push_back(std::move(frame));
    }
    frameQueued.notify_one();
    return true;
}

bool FrameQueue::pop(QueuedFrame& frame) {
    {
        std::unique_lock<std::mutex> lock(mutex);
        frameQueued.wait(lock, [this] { return closed || !frames.empty(); });
        if (frames.empty()) return false;
        frame = std::move(frames.front());
        frames.pop_front();
    }
    roomFreed.notify_one();
    return true;
}

void FrameQueue::close() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    frameQueued.notify_all();
    roomFreed.notify_all();
}

void FrameQueue::abandon() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        frames.clear();
    }
    frameQueued.notify_all();
    roomFreed.notify_all();
}

void FrameQueue::recycle(cv::Mat image) {
    if (image.empty()) return;
    std::lock_guard<std::mutex> lock(mutex);
    spares.push_back(std::move(image));
}

cv::Mat FrameQueue::takeSpare() {
    std::lock_guard<std::mutex> lock(mutex);
    if (spares.empty()) return {};
    cv::Mat image = std::move(spares.back());
    spares.pop_back();
    return image;
}

}  // namespace tevracam
