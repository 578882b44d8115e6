#pragma once

// The log module (libtevralog.so): where TevraCamera's diagnostic lines go.
//
// Lines go to the spdlog logger named "tevra" (stderr by default). The level
// threshold starts from TEVRA_LOG_LEVEL (debug, warn, error, off; default warn)
// and is the logger's own level afterwards, so a host may configure the logger
// through spdlog::get("tevra") or call setLevel. A host may instead install a
// callback that receives every line above the threshold exactly as TevraCamera
// built it.

#include <cstdint>
#include <functional>

#if defined(TEVRALOG_BUILDING)
#define TEVRALOG_API __attribute__((visibility("default")))
#else
#define TEVRALOG_API
#endif

namespace tevralog {

// One finished line each.
TEVRALOG_API void logDebug(const char* line);
TEVRALOG_API void logWarn(const char* line);
TEVRALOG_API void logError(const char* line);

// The calling thread's id (the kernel's thread id).
TEVRALOG_API std::uint64_t gettid();

enum class Level { Debug, Warn, Error, Off };

// Replaces the logger's output by `callback` (an empty function restores the
// logger's sinks). The callback may run on any thread that logs.
using Callback = std::function<void(Level level, const char* line)>;
TEVRALOG_API void setCallback(Callback callback);

// Lines below `level` are dropped.
TEVRALOG_API void setLevel(Level level);
TEVRALOG_API Level level();

}  // namespace tevralog
