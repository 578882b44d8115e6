#include "SimPattern.h"

#include "tevracamsdk/PixelFormats.h"

namespace camsdk::sim {

std::uint64_t patternBytes(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixelType == CAM_PIXEL_MONO8) return pixels;
    if (pixelType == CAM_PIXEL_RGB8) return pixels * 3;
    return 0;
}

bool renderPattern(std::uint32_t pixelType, std::uint16_t width, std::uint16_t height, std::uint8_t* out) {
    if (patternBytes(pixelType, width, height) == 0) return false;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            if (pixelType == CAM_PIXEL_RGB8) {
                *out++ = static_cast<std::uint8_t>(x);
                *out++ = static_cast<std::uint8_t>(y);
                *out++ = static_cast<std::uint8_t>(x + y);
            } else {
                *out++ = static_cast<std::uint8_t>(x + 2 * y);
            }
        }
    }
    return true;
}

}  // namespace camsdk::sim
