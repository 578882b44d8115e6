#include "AravisHeartbeat.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "GObjectRef.h"
#include "Gvcp.h"
#include "Log.h"

namespace camsdk::aravis {

bool parseHeartbeatMs(const char* text, unsigned& milliseconds) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < kShortestHeartbeatMs || value > kLongestHeartbeatMs) return false;
    milliseconds = static_cast<unsigned>(value);
    return true;
}

unsigned heartbeatTimeoutMs() {
    static const unsigned chosen = [] {
        const char* text = std::getenv(kHeartbeatVariable);
        unsigned value = kDefaultHeartbeatMs;
        if (text != nullptr && !parseHeartbeatMs(text, value)) {
            logWarning("aravis: %s=%s is not a number of milliseconds from %u to %u; using %u", kHeartbeatVariable,
                       text, kShortestHeartbeatMs, kLongestHeartbeatMs, kDefaultHeartbeatMs);
            value = kDefaultHeartbeatMs;
        }
        return value;
    }();
    return chosen;
}

struct KeepAlive::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
};

namespace {

void keepAlive(const std::shared_ptr<KeepAlive::State>& state, GObjectRef<ArvDevice> device, unsigned periodMs) {
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->wake.wait_for(lock, std::chrono::milliseconds(periodMs), [&] { return state->stopping; })) {
        lock.unlock();
        // Any answer will do: the read itself is what the camera counts.
        guint32 privilege = 0;
        arv_device_read_register(device.get(), gigevision::reg::kControlPrivilege, &privilege, nullptr);
        lock.lock();
    }
}

}  // namespace

KeepAlive::KeepAlive(ArvDevice* watched, unsigned timeoutMs) : device(watched), state(std::make_shared<State>()) {
    ErrorSlot error;
    guint32 previous = 0;
    if (arv_device_read_register(device, gigevision::reg::kHeartbeatTimeout, &previous, error.out()) && !error &&
        previous != timeoutMs) {
        if (arv_device_write_register(device, gigevision::reg::kHeartbeatTimeout, timeoutMs, error.out()) && !error) {
            restoreMs = previous;
        }
    }
    if (error) {
        logWarning("aravis: the camera's heartbeat time-out cannot be set to %u ms: %s", timeoutMs,
                   error.get()->message);
    }
    GObjectRef<ArvDevice> held(ARV_DEVICE(g_object_ref(device)));
    thread = std::thread(keepAlive, state, std::move(held), timeoutMs / 4);
}

KeepAlive::~KeepAlive() {
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    if (detach) {
        thread.detach();
        return;
    }
    thread.join();
    // The camera's own time-out back, for the application that opens it
    // next: with ours, one whose heartbeat comes once a second would lose it.
    if (restoreMs != 0) arv_device_write_register(device, gigevision::reg::kHeartbeatTimeout, restoreMs, nullptr);
}

}  // namespace camsdk::aravis
