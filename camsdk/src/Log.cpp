#include "Log.h"

#include <cstdarg>
#include <cstdio>

#include "tevralog/TevraLog.h"

namespace camsdk {
namespace {

constexpr std::size_t kLineSize = 1024;
constexpr const char* kPrefix = "tevracamsdk: ";

__attribute__((format(printf, 2, 0))) void emit(void (*sink)(const char*), const char* format, va_list arguments) {
    char line[kLineSize];
    int used = std::snprintf(line, sizeof line, "%s", kPrefix);
    if (used < 0) return;
    std::vsnprintf(line + used, sizeof line - static_cast<std::size_t>(used), format, arguments);
    sink(line);
}

}  // namespace

void logDebug(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    emit(tevralog::logDebug, format, arguments);
    va_end(arguments);
}

void logWarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    emit(tevralog::logWarn, format, arguments);
    va_end(arguments);
}

void logError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    emit(tevralog::logError, format, arguments);
    va_end(arguments);
}

bool debugLogged() { return tevralog::level() == tevralog::Level::Debug; }

std::string quotedForLog(const std::string& text, std::size_t limit) {
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7F || byte == '\'' || byte == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += "'";
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace camsdk
