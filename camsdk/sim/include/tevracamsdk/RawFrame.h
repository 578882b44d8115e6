#pragma once

// A frame record exactly as a broken camera or transport might deliver it:
// what a test hands to camtest::injectFrame, and what the simulated camera
// then lends in its place. Data only, so that the sim provider can hold it.

#include <cstdint>
#include <vector>

#include "tevracamsdk/PixelFormats.h"

namespace camtest {

struct RawFrame {
    std::uint32_t pixelType = CAM_PIXEL_MONO8;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t frameNumber = 0;
    bool nullBuffer = false;
    // Bytes of the buffer; -1 means width x height x the pixel type's bytes
    // (1 for Mono8 and unknown types, 3 for RGB8).
    std::int64_t bufferBytes = -1;
    // The buffer's first bytes, as many as it holds; the rest are 0x5A.
    std::vector<std::uint8_t> content;
    // The buffer starts this many bytes into its allocation (at most 7; 1 and
    // 3 give odd addresses, as a transport that writes behind a header lends).
    unsigned bufferOffset = 0;
};

}  // namespace camtest
