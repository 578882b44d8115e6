#include "tevralog/TevraLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace tevralog {
namespace {

constexpr const char* LOGGER_NAME = "tevra";

spdlog::level::level_enum levelFromEnvironment() {
    const char* value = std::getenv("TEVRA_LOG_LEVEL");
    if (value == nullptr) return spdlog::level::warn;
    std::string_view name(value);
    if (name == "debug") return spdlog::level::debug;
    if (name == "warn" || name == "warning") return spdlog::level::warn;
    if (name == "error") return spdlog::level::err;
    if (name == "off") return spdlog::level::off;
    return spdlog::level::warn;
}

// The "tevra" logger, created on first use unless the host registered one of
// that name first. spdlog reports its own failures through exceptions; none may
// leave this module.
std::shared_ptr<spdlog::logger> logger() {
    static std::shared_ptr<spdlog::logger> instance = []() -> std::shared_ptr<spdlog::logger> {
        try {
            if (auto existing = spdlog::get(LOGGER_NAME)) return existing;
            auto created = spdlog::stderr_logger_mt(LOGGER_NAME);
            created->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [tevra] [%l] %v");
            created->set_level(levelFromEnvironment());
            return created;
        } catch (...) {
            // Registered concurrently by the host: use theirs.
            return spdlog::get(LOGGER_NAME);
        }
    }();
    return instance;
}

std::mutex callbackMutex;
Callback callback;

spdlog::level::level_enum toSpdlog(Level level) {
    switch (level) {
        case Level::Debug: return spdlog::level::debug;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Off: break;
    }
    return spdlog::level::off;
}

void emit(Level level, const char* line) {
    if (line == nullptr) return;
    auto target = logger();
    if (!target || !target->should_log(toSpdlog(level))) return;
    Callback current;
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        current = callback;
    }
    try {
        if (current) {
            current(level, line);
            return;
        }
        // Lines carry their own line ends ("\r\n", "\n", "\r" or none); the
        // logger adds one of its own, so trailing ones are left out here.
        std::string_view text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        target->log(toSpdlog(level), "{}", text);
    } catch (...) {
        // A failing sink or callback must not take the camera down with it.
    }
}

}  // namespace

void logDebug(const char* line) { emit(Level::Debug, line); }
void logWarn(const char* line) { emit(Level::Warn, line); }
void logError(const char* line) { emit(Level::Error, line); }

std::uint64_t gettid() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

void setCallback(Callback newCallback) {
    std::lock_guard<std::mutex> lock(callbackMutex);
    callback = std::move(newCallback);
}

void setLevel(Level newLevel) {
    if (auto target = logger()) target->set_level(toSpdlog(newLevel));
}

Level level() {
    auto target = logger();
    if (!target) return Level::Off;
    switch (target->level()) {
        case spdlog::level::trace:
        case spdlog::level::debug: return Level::Debug;
        case spdlog::level::info:
        case spdlog::level::warn: return Level::Warn;
        case spdlog::level::err:
        case spdlog::level::critical: return Level::Error;
        default: return Level::Off;
    }
}

}  // namespace tevralog
