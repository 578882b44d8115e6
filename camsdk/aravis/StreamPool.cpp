#include "StreamPool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "GObjectRef.h"
#include "Log.h"

namespace camsdk::aravis {
namespace {

std::uint64_t poolBoundBytes() {
    static const std::uint64_t chosen = [] {
        const char* text = std::getenv(kPoolBoundVariable);
        std::uint64_t mebibytes = kDefaultPoolMiB;
        if (text != nullptr && !parsePoolMiB(text, mebibytes)) {
            logWarning("aravis: %s=%s is not a number of mebibytes from %llu to %llu; using %llu", kPoolBoundVariable,
                       text, static_cast<unsigned long long>(kLeastPoolMiB),
                       static_cast<unsigned long long>(kMostPoolMiB), static_cast<unsigned long long>(kDefaultPoolMiB));
            mebibytes = kDefaultPoolMiB;
        }
        return mebibytes << 20;
    }();
    return chosen;
}

}  // namespace

std::size_t poolSizeFor(double framesPerSecond, std::uint64_t payloadBytes, std::uint64_t boundBytes) {
    std::size_t wanted = kSmallestPool;
    if (std::isfinite(framesPerSecond) && framesPerSecond > 0) {
        const double held = std::ceil(framesPerSecond * kHeldSeconds);
        wanted = held >= static_cast<double>(kLargestPool) ? kLargestPool
                                                           : std::max(kSmallestPool, static_cast<std::size_t>(held));
    }
    if (payloadBytes == 0) return wanted;
    const std::uint64_t fitting = boundBytes / payloadBytes;
    return std::max<std::size_t>(kFewestBuffers, static_cast<std::size_t>(std::min<std::uint64_t>(wanted, fitting)));
}

bool parsePoolMiB(const char* text, std::uint64_t& mebibytes) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < kLeastPoolMiB || value > kMostPoolMiB) return false;
    mebibytes = value;
    return true;
}

std::size_t streamPoolSize(ArvCamera* camera, std::uint64_t payloadBytes) {
    ErrorSlot error;
    double rate = arv_camera_get_frame_rate(camera, error.out());
    if (error) rate = 0;  // a camera without a frame rate gets the smallest pool
    const std::size_t size = poolSizeFor(rate, payloadBytes, poolBoundBytes());
    logDebug("aravis: a pool of %zu buffers of %llu bytes for %.3g frames per second", size,
             static_cast<unsigned long long>(payloadBytes), rate);
    return size;
}

}  // namespace camsdk::aravis
