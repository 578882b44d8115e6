#pragma once

// A frame record over bytes a test built, as the camera library would lend it.

#include <cstdint>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

inline frameOut frameOf(std::vector<std::uint8_t>& bytes, std::uint32_t type, int width, int height) {
    frameOut record{};
    record.buffer = bytes.data();
    record.width = static_cast<std::uint16_t>(width);
    record.height = static_cast<std::uint16_t>(height);
    record.pixelType = type;
    record.frameLength = bytes.size();
    return record;
}
