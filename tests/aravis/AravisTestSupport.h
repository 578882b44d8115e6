#pragma once

// Helpers shared by the Aravis provider's tests: the records listed through
// the MV_CC_ functions, and the rule that camera frame ids follow.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ListedRecords.h"
#include "tevracamsdk/CameraLibrary.h"

namespace tevratest {

using tevratest::kAllTransports;
using tevratest::listed;
using tevratest::serialOf;

inline std::string textOf(const std::uint8_t* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

// True when `next` is the frame right after `previous`. GigE Vision block ids
// are 16-bit and skip 0 when they wrap; Aravis's fake camera wraps the same way.
inline bool followsFrame(std::uint32_t previous, std::uint32_t next) {
    if (next == previous + 1) return true;
    return previous == 0xFFFFu && (next == 0 || next == 1);
}

}  // namespace tevratest
