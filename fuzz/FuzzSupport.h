#pragma once

// What every fuzz target shares: a quiet library, a fresh camera library per
// input, and checks that end the run (with the input saved by libFuzzer) when
// the library breaks a promise of its interface.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"
#include "tevralog/TevraLog.h"

namespace fuzzsupport {

// Aborts with `what` when `condition` is false.
inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Every line the library logs, at debug level, goes to a callback that checks
// it and drops it: the log paths run on every input, and the fuzzer's output
// stays readable.
inline void checkLogLine(tevralog::Level, const char* line) {
    require(line != nullptr, "a log line is a string");
    require(std::strlen(line) < 8192, "a log line of bounded length");
}

// The providers named (by default the simulated cameras only), the log at
// debug level into checkLogLine, no faults.
inline void startInput(const char* providers = "sim") {
    static const bool once = [providers] {
        setenv("TEVRA_PROVIDERS", providers, 1);
        tevralog::setCallback(checkLogLine);
        tevralog::setLevel(tevralog::Level::Debug);
        return true;
    }();
    (void)once;
    camtest::reset();
}

// A camera object of the library, as every target makes one.
inline std::shared_ptr<TevraCamera> newCamera() {
    auto camera = TevraCamera::createInstance(HaiKang);
    require(camera != nullptr, "createInstance(HaiKang)");
    return camera;
}

// After every camera object is gone, nothing may be left in the camera library.
inline void requireNothingLeft() {
    const auto counters = camtest::counters();
    require(counters.buffersLent == 0, "a frame buffer is still lent");
    require(counters.handlesAlive == 0, "a library handle is still alive");
    require(counters.devicesOpen == 0, "a device is still open");
}

}  // namespace fuzzsupport
