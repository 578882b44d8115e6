#pragma once

// Where the simulated camera's USB3 Vision bootstrap lives in its register
// memory, and writing it there: the ABRM at 0 (the names, capabilities, the
// addresses below), the SBRM, the SIRM and the manifest table with the
// description file.
//
// A description written for a real camera may name its own SBRM address (the
// Point Grey files read their SBRM at 0x200000, the Blackfly S ones at
// 0x10000): a seed line that sets the ABRM's SBRM address (0x1d8, le64) moves
// it there. Otherwise each block goes where the description uses no register.

#include <cstdint>
#include <optional>

#include "model/CameraModel.h"

namespace camsim::usb3 {

// The device's announced limits.
constexpr std::uint32_t kMaxCommandTransfer = 1024;
constexpr std::uint32_t kMaxAckTransfer = 1024;
constexpr std::uint32_t kMaxResponseTimeMs = 100;
// Stream transfers aligned to 2^10 bytes, as SuperSpeed packets are.
constexpr std::uint32_t kStreamAlignmentShift = 10;

struct BootstrapLayout {
    std::uint64_t sbrm = 0;
    std::uint64_t sirm = 0;
    std::uint64_t manifest = 0;
    std::uint64_t descriptionFile = 0;
    std::uint64_t descriptionSize = 0;
};

// Writes the bootstrap where the description uses no register; called before
// the seed is applied, so that seed lines can change any of it. The manifest
// entry announces the description file's size, or `announcedSize` when given
// (a broken device's: zero, or far more than the file).
BootstrapLayout installBootstrap(CameraModel& model, std::optional<std::uint64_t> announcedSize = std::nullopt);

// After the seed: when it moved the SBRM (a new address in the ABRM), the
// SBRM's registers move there too.
void followSeededSbrm(CameraModel& model, BootstrapLayout& layout);

}  // namespace camsim::usb3
