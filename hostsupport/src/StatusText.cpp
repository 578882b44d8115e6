#include "tevrahost/StatusText.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tevra {
namespace {

std::uint32_t low32(Status status) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(status)); }

bool hasOwnName(const char* name) { return std::strcmp(name, TevraCamera::LIBRARY_CODE_NAME) != 0; }

}  // namespace

std::string statusText(Status status) {
    char text[96];
    const char* name = TevraCamera::statusName(status);
    if (!TevraCamera::isLibraryCode(status)) {
        std::snprintf(text, sizeof text, "%s (%" PRId64 ")", name, status);
    } else if (!hasOwnName(name)) {
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%" PRId64 ")", low32(status), status);
    } else {
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%s, %" PRId64 ")", low32(status), name, status);
    }
    return text;
}

std::string statusDescription(Status status) {
    return (TevraCamera::isLibraryCode(status) ? "camera library code " : "") + statusText(status);
}

std::string statusBrief(Status status) {
    const char* name = TevraCamera::statusName(status);
    if (hasOwnName(name)) return name;
    char code[24];
    std::snprintf(code, sizeof code, " 0x%08" PRIx32, low32(status));
    return name + std::string(code);
}

}  // namespace tevra
