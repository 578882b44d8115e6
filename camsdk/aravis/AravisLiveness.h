#pragma once

// Whether an open Aravis camera still answers. A camera is lost, for good,
// when any of these says so:
// - Aravis's "control-lost" signal: a GigE Vision camera no longer lists us as
//   its controller, or a USB3 Vision camera was unplugged;
// - for GigE Vision, a watch of our own: every kProbePeriodMs a read of the
//   camera's control channel privilege register on a socket of our own
//   (GvcpProbe.h); when no read has shown the camera controlled for
//   kSilenceLimitMs, the camera is lost. Aravis's own heartbeat would take
//   about 6 s to say so (a 1 s period, then 5 s of retries);
// - a control transaction that Aravis gave up on (AravisCamera marks it).
//
// Aravis emits its signal on its own thread, and the watch runs on one of
// ours; both only set an atomic flag, which any thread may read.

#include <arv.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace camsdk::aravis {

constexpr unsigned kProbePeriodMs = 250;
constexpr unsigned kProbeTimeoutMs = 200;
constexpr unsigned kSilenceLimitMs = 2000;

class Liveness {
public:
    // Watches `device` (borrowed; it outlives this object). `gigEAddress` is
    // the camera's IPv4 address for the register watch, empty for none.
    Liveness(ArvDevice* device, std::string label, const std::string& gigEAddress);
    ~Liveness();
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    bool lost() const;
    // Marks the camera lost (logged the first time, with `why`).
    void markLost(const char* why);

    struct State;

private:
    void watch(std::string address);

    ArvDevice* const device;
    std::shared_ptr<State> state;
    unsigned long signalHandler = 0;
    std::thread watcher;
};

}  // namespace camsdk::aravis
