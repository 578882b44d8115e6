#include "StatusNames.h"

#include <cstdio>

namespace tevragst {

std::string statusName(Status status) {
    struct Named {
        Status status;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {TevraCamera::OK, "OK"},
        {TevraCamera::NOT_FOUND, "NOT_FOUND"},
        {TevraCamera::OPEN_FAILED, "OPEN_FAILED"},
        {TevraCamera::FRAME_UNCONVERTIBLE, "FRAME_UNCONVERTIBLE"},
        {TevraCamera::NO_DEVICE, "NO_DEVICE"},
        {TevraCamera::NO_HANDLE, "NO_HANDLE"},
        {TevraCamera::TIMEOUT, "TIMEOUT"},
        {TevraCamera::DEVICE_LOST, "DEVICE_LOST"},
    };
    for (const auto& named : kNames) {
        if (named.status == status) return named.name;
    }
    char text[48];
    std::snprintf(text, sizeof text, "library code 0x%08x", static_cast<unsigned>(status & 0xFFFFFFFF));
    return text;
}

}  // namespace tevragst
