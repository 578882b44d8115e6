#include "StatusText.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tevracam {

std::string statusText(Status status) {
    char text[96];
    const char* name = TevraCamera::statusName(status);
    if (!TevraCamera::isLibraryCode(status)) {
        std::snprintf(text, sizeof text, "%s (%" PRId64 ")", name, status);
        return text;
    }
    const auto low32 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(status));
    if (std::strcmp(name, TevraCamera::LIBRARY_CODE_NAME) == 0) {
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%" PRId64 ")", low32, status);
    } else {
        std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%s, %" PRId64 ")", low32, name, status);
    }
    return text;
}

}  // namespace tevracam
