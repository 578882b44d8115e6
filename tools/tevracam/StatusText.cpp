#include "StatusText.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace tevracam {
namespace {

const char* interfaceStatusName(Status status) {
    switch (status) {
        case TevraCamera::OK: return "OK";
        case TevraCamera::NOT_FOUND: return "NOT_FOUND";
        case TevraCamera::OPEN_FAILED: return "OPEN_FAILED";
        case TevraCamera::FRAME_UNCONVERTIBLE: return "FRAME_UNCONVERTIBLE";
        case TevraCamera::NO_DEVICE: return "NO_DEVICE";
        default: return nullptr;
    }
}

}  // namespace

std::string statusText(Status status) {
    char text[64];
    if (const char* name = interfaceStatusName(status)) {
        std::snprintf(text, sizeof text, "%s (%" PRId64 ")", name, status);
    } else {
        const auto low32 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(status));
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%" PRId64 ")", low32, status);
    }
    return text;
}

}  // namespace tevracam
