#include "DescriptionUrl.h"

#include <strings.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "GvcpProbe.h"

namespace camsdk::aravis {
namespace {

constexpr std::size_t kUrlBytes = 512;

}  // namespace

std::optional<std::uint64_t> localDescriptionSize(const std::string& url) {
    constexpr const char* kScheme = "local:";
    if (url.size() < 6 || strncasecmp(url.c_str(), kScheme, 6) != 0) return std::nullopt;
    const auto lengthStart = url.rfind(';');
    if (lengthStart == std::string::npos || lengthStart < 6) return std::nullopt;
    std::string length = url.substr(lengthStart + 1);
    length = length.substr(0, length.find('?'));
    if (length.empty() || !std::isxdigit(static_cast<unsigned char>(length[0]))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(length.c_str(), &end, 16);
    if (errno == ERANGE) return UINT64_MAX;
    if (*end != '\0') return std::nullopt;
    return value;
}

std::optional<std::string> readFirstUrl(GvcpProbe& probe, unsigned timeoutMs) {
    std::string url;
    for (std::size_t offset = 0; offset < kUrlBytes; offset += 4) {
        std::uint32_t word = 0;
        if (probe.readRegister(gigevision::reg::kFirstUrl + static_cast<std::uint32_t>(offset), word, timeoutMs) !=
            ProbeAnswer::Value)
            return std::nullopt;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = static_cast<char>((word >> shift) & 0xff);
            if (c == '\0') return url;
            url.push_back(c);
        }
    }
    return url;
}

}  // namespace camsdk::aravis
