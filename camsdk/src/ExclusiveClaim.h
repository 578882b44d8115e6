#pragma once

// Exclusive access to a camera: one handle at a time has it. claim() is true
// for the one caller that got it, false while another has it, until release().

#include <atomic>

namespace camsdk {

class ExclusiveClaim {
public:
    bool claim() { return !held.exchange(true); }
    void release() { held = false; }

private:
    std::atomic<bool> held{false};
};

}  // namespace camsdk
