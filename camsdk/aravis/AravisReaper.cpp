#include "AravisReaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace camsdk::aravis {
namespace {

struct ReleaseQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::vector<GObject*>> jobs;

    void run() {
        for (;;) {
            std::vector<GObject*> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            for (GObject* object : job) g_object_unref(object);
        }
    }
};

// Never destroyed: a camera may be released while the process exits, and the
// thread must find its queue whatever the order of static destruction.
ReleaseQueue& releaseQueue() {
    static ReleaseQueue* queue = [] {
        auto* made = new ReleaseQueue;
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *queue;
}

}  // namespace

void releaseInBackground(std::vector<GObject*> objects) {
    if (objects.empty()) return;
    ReleaseQueue& queue = releaseQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.jobs.push_back(std::move(objects));
    }
    queue.ready.notify_one();
}

}  // namespace camsdk::aravis
