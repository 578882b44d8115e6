#pragma once

// The camera library's diagnostic lines, sent through the log module
// (libtevralog) so that a host's callback and level see them like any other
// line. Each line starts with "tevracamsdk: ".

#include <cstddef>
#include <string>

namespace camsdk {

void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether debug lines are delivered now (the log module's level): work done
// only to say something in a debug line is skipped otherwise.
bool debugLogged();

// `text` as it may be echoed in a log line when it comes from outside (the
// environment, a camera): in single quotes, bytes outside printable ASCII as
// \xNN, cut after `limit` bytes with "..." appended.
std::string quotedForLog(const std::string& text, std::size_t limit = 64);

}  // namespace camsdk
