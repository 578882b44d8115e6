#pragma once

// How many buffers a stream's pool holds: enough for the frames of
// kHeldSeconds at the camera's frame rate (frames Aravis still completes by
// packet resend, each held for up to the stream's frame retention,
// kGigEFrameRetentionUs, and those waiting for the host's grab loop), at least
// kSmallestPool, within a memory bound: TEVRA_ARAVIS_POOL_MB mebibytes
// (default kDefaultPoolMiB) for the pool of one stream, never fewer than
// kFewestBuffers.

#include <arv.h>

#include <cstddef>
#include <cstdint>

namespace camsdk::aravis {

constexpr const char* kPoolBoundVariable = "TEVRA_ARAVIS_POOL_MB";
constexpr double kHeldSeconds = 1.0;
constexpr std::size_t kSmallestPool = 8;
constexpr std::size_t kLargestPool = 1024;
constexpr std::size_t kFewestBuffers = 2;
constexpr std::uint64_t kDefaultPoolMiB = 512;
constexpr std::uint64_t kLeastPoolMiB = 1;
constexpr std::uint64_t kMostPoolMiB = 1u << 20;  // 1 TiB

// The pool size for `framesPerSecond` (0 or less: unknown) frames of
// `payloadBytes` within `boundBytes`.
std::size_t poolSizeFor(double framesPerSecond, std::uint64_t payloadBytes, std::uint64_t boundBytes);

// Parses a value of TEVRA_ARAVIS_POOL_MB; false for anything but a whole
// number of mebibytes from kLeastPoolMiB to kMostPoolMiB.
bool parsePoolMiB(const char* text, std::uint64_t& mebibytes);

// The pool size for the camera's frame rate and the bound of the environment.
std::size_t streamPoolSize(ArvCamera* camera, std::uint64_t payloadBytes);

}  // namespace camsdk::aravis
