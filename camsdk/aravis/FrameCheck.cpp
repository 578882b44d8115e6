#include "FrameCheck.h"

#include <limits>

namespace camsdk::aravis {
namespace {

constexpr std::uint64_t kLargestShortId = 0xFFFF;

}  // namespace

const char* frameMismatch(const ExpectedFrame& expected, std::uint32_t width, std::uint32_t height,
                          std::uint32_t pixelFormat) {
    if ((expected.width != 0 && width != expected.width) || (expected.height != 0 && height != expected.height)) {
        return "its width or height is not the camera's setting";
    }
    if (expected.pixelFormat != 0 && pixelFormat != expected.pixelFormat) {
        return "its pixel format is not the camera's setting";
    }
    return nullptr;
}

std::uint64_t blockDistance(std::uint64_t from, std::uint64_t to) {
    if (to > from) return to - from;
    // A 16-bit id that wrapped: 65535 is followed by 1.
    if (from <= kLargestShortId && to != 0) return kLargestShortId - from + to;
    return std::numeric_limits<std::uint64_t>::max();
}

BlockWindow::Verdict BlockWindow::check(std::uint64_t blockId) {
    if (blockId == 0) return Verdict::IdZero;
    if (!started || blockDistance(last, blockId) <= kBlockWindow) {
        started = true;
        last = blockId;
        runLength = 0;
        return Verdict::Accepted;
    }
    runLength = runLength != 0 && blockDistance(runLast, blockId) == 1 ? runLength + 1 : 1;
    runLast = blockId;
    if (runLength >= kResyncRun) {
        last = blockId;
        runLength = 0;
        return Verdict::Accepted;
    }
    return Verdict::OutsideWindow;
}

}  // namespace camsdk::aravis
