#pragma once

// logLine builds one diagnostic line, "[tid:N] :   " followed by the message,
// in a zero-filled 4096-byte buffer (longer messages are cut, as snprintf
// does) and hands it to the log module at exactly one level.

namespace tevra {

enum class LogLevel { Debug, Warning, Error };

constexpr int kLogLineCapacity = 4096;

void logLine(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tevra
