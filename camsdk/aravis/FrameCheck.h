#pragma once

// What a frame of a grabbing Aravis camera must be before it is lent: the
// geometry and pixel format the camera was set to when grabbing started, and
// a block id that follows the ones before it. A buffer that Aravis completes
// is only as trustworthy as the datagrams it was built from; the kernel
// filter (StreamFilter.h) keeps out most strangers, these checks the rest.

#include <cstdint>

namespace camsdk::aravis {

// Read from the camera at start; a field left 0 is not checked.
struct ExpectedFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pixelFormat = 0;
};

// Why a leader's geometry or format is not the expected one; null when it is.
const char* frameMismatch(const ExpectedFrame& expected, std::uint32_t width, std::uint32_t height,
                          std::uint32_t pixelFormat);

// The block ids a stream accepts. Id 0 is never valid. The first block sets
// the reference; each later one must lie at most kBlockWindow ahead of the
// last accepted one (16-bit ids wrap from 65535 to 1), so that a block of a
// stranger with any other id is refused while frames lost on the way are
// not. A camera that really jumped (its frames were dropped for a long time)
// is followed again after kResyncRun consecutive ids outside the window.
class BlockWindow {
public:
    static constexpr std::uint64_t kBlockWindow = 1024;
    static constexpr unsigned kResyncRun = 4;

    enum class Verdict { Accepted, IdZero, OutsideWindow };

    Verdict check(std::uint64_t blockId);
    void reset() { *this = BlockWindow(); }

private:
    bool started = false;
    std::uint64_t last = 0;
    std::uint64_t runLast = 0;  // the last id of the current run outside the window
    unsigned runLength = 0;
};

// The distance from `from` forward to `to`, 16-bit ids wrapping past 65535
// to 1; UINT64_MAX when `to` does not lie ahead.
std::uint64_t blockDistance(std::uint64_t from, std::uint64_t to);

}  // namespace camsdk::aravis
