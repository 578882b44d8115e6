#pragma once

// The test patterns of the simulated cameras, one per pixel format, so that a
// host can check what it receives (the formulas are in design.md).

#include <cstdint>

namespace camsdk::sim {

// Bytes of one frame of `pixelType` at this size; 0 when the simulator cannot
// send that format at that size.
std::uint64_t patternBytes(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height);

// Writes exactly patternBytes bytes of the pattern into `out`; false when
// patternBytes is 0.
bool renderPattern(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height, std::uint8_t* out);

}  // namespace camsdk::sim
