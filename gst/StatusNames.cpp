#include "StatusNames.h"

#include <cstdio>
#include <cstring>

namespace tevragst {

std::string statusName(Status status) {
    const char* name = TevraCamera::statusName(status);
    if (std::strcmp(name, TevraCamera::LIBRARY_CODE_NAME) != 0) return name;
    char code[24];
    std::snprintf(code, sizeof code, " 0x%08x", static_cast<unsigned>(status & 0xFFFFFFFF));
    return name + std::string(code);
}

}  // namespace tevragst
