#pragma once

// The heartbeat of an open GigE Vision camera. A camera keeps a controller
// for as long as it hears from it within its heartbeat time-out; a host that
// dies without closing leaves the camera held for that long. Cameras come
// with about 3 s, so the provider sets a short time-out of its own at open
// (kDefaultHeartbeatMs, or TEVRA_ARAVIS_HEARTBEAT_MS in milliseconds,
// kShortestHeartbeatMs to kLongestHeartbeatMs) and keeps the camera held by a
// keep-alive thread of its own that reads the control channel privilege
// register through Aravis's control channel every quarter of it: Aravis's
// own heartbeat comes once a second, too rarely for a short time-out, and
// both run beside the caller's thread, so a busy host stays the controller.
//
// At close the camera gets its own time-out back. A host that dies leaves
// the short one behind (until the camera restarts).
//
// A camera found held at open may have been abandoned: openers wait up to the
// camera's heartbeat time-out (at most kLongestAbandonWaitMs) for it to let
// go before refusing (AravisCamera.cpp).

#include <arv.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace camsdk::aravis {

constexpr unsigned kDefaultHeartbeatMs = 600;
constexpr unsigned kShortestHeartbeatMs = 500;  // the smallest value GigE Vision cameras take
constexpr unsigned kLongestHeartbeatMs = 60000;
constexpr unsigned kLongestAbandonWaitMs = 2000;
constexpr const char* kHeartbeatVariable = "TEVRA_ARAVIS_HEARTBEAT_MS";

// The heartbeat time-out to set: TEVRA_ARAVIS_HEARTBEAT_MS when it holds a
// number in range, otherwise kDefaultHeartbeatMs (a bad value logged once).
unsigned heartbeatTimeoutMs();

// Parses a value of TEVRA_ARAVIS_HEARTBEAT_MS; false for anything but a
// whole number of milliseconds in range.
bool parseHeartbeatMs(const char* text, unsigned& milliseconds);

class KeepAlive {
public:
    // Writes `timeoutMs` to the camera's heartbeat register (a refusal is
    // logged; the camera keeps its own) and starts the thread, which holds a
    // reference on `device` while it runs. `device` is borrowed and outlives
    // this object.
    KeepAlive(ArvDevice* device, unsigned timeoutMs);
    // Stops the thread and gives the camera back the time-out it had: waits
    // for the thread, unless `cameraLost` was said by release(), in which
    // case a read still waiting on the dead camera ends on its own, in the
    // background, and nothing more is sent.
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    void release(bool cameraLost) { detach = cameraLost; }

    struct State;

private:
    ArvDevice* const device;
    std::shared_ptr<State> state;
    std::thread thread;
    std::uint32_t restoreMs = 0;  // the camera's time-out before ours; 0: nothing to restore
    bool detach = false;
};

}  // namespace camsdk::aravis
