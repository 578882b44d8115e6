#pragma once

// What every fuzz target shares: a quiet library, a fresh camera library per
// input, and checks that end the run (with the input saved by libFuzzer) when
// the library breaks a promise of its interface.

#include <cstdio>
#include <cstdlib>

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

// The simulated cameras only, no log output, no faults.
inline void startInput() {
    static const bool once = [] {
        setenv("TEVRA_PROVIDERS", "sim", 1);
        tevralog::setLevel(tevralog::Level::Off);
        return true;
    }();
    (void)once;
    camtest::reset();
}

// After every camera object is gone, nothing may be left in the camera library.
inline void requireNothingLeft() {
    const auto counters = camtest::counters();
    require(counters.buffersLent == 0, "a frame buffer is still lent");
    require(counters.handlesAlive == 0, "a library handle is still alive");
    require(counters.devicesOpen == 0, "a device is still open");
}

}  // namespace fuzzsupport
