#pragma once

// The log module (libtevralog.so): where TevraCamera's diagnostic lines go.
//
// Lines go to the spdlog logger named "tevra" (stderr by default). The level
// threshold starts from TEVRA_LOG_LEVEL (debug, warn, error, off, in any letter
// case; warn when unset or empty), read once when the first line is logged, and is the
// logger's own level afterwards, so a host may configure the logger through
// spdlog::get("tevra") or call setLevel. Any other value of TEVRA_LOG_LEVEL is
// reported once on stderr (quoted, its first 32 bytes, non-printable bytes as
// \xHH) and warn is used. A host may instead install a callback that receives
// every line above the threshold exactly as TevraCamera built it.
//
// The module's state (logger, callback) is never destroyed, so a camera that a
// host destroys during exit, from a global or static object, still logs.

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
//
// Re-entry: a line logged on a thread while that thread is inside the callback
// (or inside a sink of the "tevra" logger) is dropped, not delivered, so a
// callback that logs, or calls a TevraCamera operation that logs, cannot
// recurse. The callback may call setCallback and setLevel. Lines logged by
// other threads meanwhile are delivered as usual.
//
// The callback stays installed until replaced, also while the process exits:
// a host whose callback uses objects that it destroys at exit resets it
// (setCallback(nullptr)) before destroying them.
using Callback = std::function<void(Level level, const char* line)>;
TEVRALOG_API void setCallback(Callback callback);

// How many lines the re-entry rule above has dropped in this process, on all
// threads, since it started. Only lines at or above the threshold count.
TEVRALOG_API std::uint64_t droppedLines();

// Lines below `level` are dropped.
TEVRALOG_API void setLevel(Level level);
TEVRALOG_API Level level();

}  // namespace tevralog
