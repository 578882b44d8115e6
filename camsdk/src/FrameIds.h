#pragma once

// Frame ids as a stream lends them: a camera's id unwrapped to 64 bits, and
// the frames skipped since the frame lent before. Header-only, so that the
// providers' objects built into the test-control library use it too.

#include <cstdint>

namespace camsdk {

// GigE Vision 1.x block ids are 16-bit and never 0: 1 to 65535, then 1 again.
constexpr std::uint64_t kGigEBlockIdPeriod = 0xffff;

class FrameIdTracker {
public:
    // Starts afresh (a new start of grabbing): the next frame loses none.
    void reset() { seen = false; }

    // The frame id of a 16-bit block id, unwrapped: each time the id comes
    // round again (it is not above the previous one), the count goes on past
    // 65535. A camera restarting at a lower id is taken as a wrap too, which
    // is what it looks like from the ids alone.
    std::uint64_t unwrapBlockId(std::uint16_t blockId) {
        std::uint64_t id = blockId;
        if (seen && previous > 0) {
            const std::uint64_t previousWire = (previous - 1) % kGigEBlockIdPeriod + 1;
            const std::uint64_t wraps = (previous - 1) / kGigEBlockIdPeriod;
            id += wraps * kGigEBlockIdPeriod;
            if (blockId <= previousWire) id += kGigEBlockIdPeriod;
        }
        return id;
    }

    // Records `id` as lent; the ids skipped since the previous one (0 for the
    // first frame after reset, and for an id that did not rise).
    std::uint64_t lend(std::uint64_t id) {
        const std::uint64_t lost = seen && id > previous + 1 ? id - previous - 1 : 0;
        seen = true;
        previous = id;
        return lost;
    }

private:
    bool seen = false;
    std::uint64_t previous = 0;
};

}  // namespace camsdk
