#pragma once

// Diagnostic lines of the Aravis provider. Until the camera library's log
// module binding lands, they go to stderr with the library's prefix.

#include <cstdarg>
#include <cstdio>

namespace camsdk::aravis {

inline void logLine(const char* format, std::va_list args) {
    std::fputs("tevracamsdk: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

#define TEVRA_ARAVIS_LOG_FUNCTION(name)                                                       \
    __attribute__((format(printf, 1, 2))) inline void name(const char* format, ...) {         \
        std::va_list args;                                                                    \
        va_start(args, format);                                                               \
        logLine(format, args);                                                                \
        va_end(args);                                                                         \
    }
TEVRA_ARAVIS_LOG_FUNCTION(logWarning)
TEVRA_ARAVIS_LOG_FUNCTION(logError)
__attribute__((format(printf, 1, 2))) inline void logDebug(const char*, ...) {}

}  // namespace camsdk::aravis
