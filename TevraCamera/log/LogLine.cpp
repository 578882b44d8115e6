#include "log/LogLine.h"

#include <cstdarg>
#include <cstdio>

#include "tevralog/TevraLog.h"

namespace tevra {

void logLine(LogLevel level, const char* format, ...) {
    char line[kLogLineCapacity] = {};
    int prefixLength =
        std::snprintf(line, sizeof line, "[tid:%llu] :   ", static_cast<unsigned long long>(tevralog::gettid()));
    if (prefixLength < 0 || prefixLength >= kLogLineCapacity) return;

    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + prefixLength, sizeof line - static_cast<std::size_t>(prefixLength), format, arguments);
    va_end(arguments);

    switch (level) {
        case LogLevel::Debug: tevralog::logDebug(line); break;
        case LogLevel::Warning: tevralog::logWarn(line); break;
        case LogLevel::Error: tevralog::logError(line); break;
    }
}

}  // namespace tevra
