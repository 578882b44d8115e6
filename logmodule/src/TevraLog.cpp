#include "tevralog/TevraLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "LevelName.h"

namespace tevralog {
namespace {

constexpr const char* kLoggerName = "tevra";

spdlog::level::level_enum toSpdlog(Level level) {
    switch (level) {
        case Level::Debug: return spdlog::level::debug;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
        case Level::Off: break;
    }
    return spdlog::level::off;
}

// The module's process-wide state. Created on first use and never destroyed: a
// host may destroy a camera (which logs) from its own static destructors, in
// any order relative to ours, so nothing here may go away before the process.
struct State {
    std::mutex callbackMutex;
    Callback callback;
    std::atomic<std::uint64_t> droppedLines{0};
};

State& state() {
    static State& instance = *new State;
    return instance;
}

// The "tevra" logger, created on first use unless the host registered one of
// that name first. spdlog reports its own failures through exceptions; none may
// leave this module.
std::shared_ptr<spdlog::logger> createLogger() {
    try {
        if (auto existing = spdlog::get(kLoggerName)) return existing;
        auto created = spdlog::stderr_logger_mt(kLoggerName);
        created->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [tevra] [%l] %v");
        created->set_level(toSpdlog(levelFromEnvironment()));
        return created;
    } catch (...) {
        // Registered concurrently by the host: use theirs.
        try {
            return spdlog::get(kLoggerName);
        } catch (...) {
            return nullptr;
        }
    }
}

// Held through a reference to a shared_ptr that is never destroyed, so the
// logger and its sinks stay alive after spdlog's registry is gone.
spdlog::logger* logger() {
    static std::shared_ptr<spdlog::logger>& instance = *new std::shared_ptr<spdlog::logger>(createLogger());
    return instance.get();
}

// spdlog's registry is itself a function-local static, destroyed in reverse
// order of construction. Touching it while this library loads constructs it
// before any host object, so it is destroyed after them and a first line
// logged from a host's static destructor still finds it.
struct RegistryBeforeHost {
    RegistryBeforeHost() {
        try {
            spdlog::get(kLoggerName);
        } catch (...) {
        }
    }
} registryBeforeHost;

// Set while this thread hands a line to the callback or the logger's sinks; a
// line logged meanwhile on this thread came from inside them.
thread_local bool delivering = false;

class DeliveryScope {
public:
    DeliveryScope() { delivering = true; }
    ~DeliveryScope() { delivering = false; }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};

void emit(Level level, const char* line) {
    if (line == nullptr) return;
    spdlog::logger* target = logger();
    if (target == nullptr || !target->should_log(toSpdlog(level))) return;
    State& shared = state();
    if (delivering) {
        // Delivering it would call the callback (or sink) from inside itself,
        // without end if it logs on every call.
        shared.droppedLines.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    DeliveryScope scope;
    try {
        Callback current;
        {
            std::lock_guard<std::mutex> lock(shared.callbackMutex);
            current = shared.callback;
        }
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
    State& shared = state();
    // The old callback is destroyed after the lock is released: its captures
    // may log, or set a callback themselves.
    Callback previous;
    std::lock_guard<std::mutex> lock(shared.callbackMutex);
    previous = std::move(shared.callback);
    shared.callback = std::move(newCallback);
}

void setLevel(Level newLevel) {
    if (auto* target = logger()) target->set_level(toSpdlog(newLevel));
}

Level level() {
    auto* target = logger();
    if (target == nullptr) return Level::Off;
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

std::uint64_t droppedLines() { return state().droppedLines.load(std::memory_order_relaxed); }

}  // namespace tevralog
