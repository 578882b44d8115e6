#include "CallHooks.h"

#include <map>
#include <mutex>
#include <vector>

namespace camsdk {
namespace {

struct ArmedFault {
    unsigned remaining = 0;
    int status = 0;
};

struct CallHookState {
    std::mutex mutex;
    std::map<std::string, unsigned, std::less<>> counts;
    unsigned total = 0;
    std::map<std::string, ArmedFault, std::less<>> faults;
    std::function<int(const char*)> hook;
    bool recording = false;
    std::vector<std::string> log;
};

// Never destroyed: calls made during a host's exit still pass through here.
CallHookState& state() {
    static CallHookState& instance = *new CallHookState;
    return instance;
}

}  // namespace

bool recordingCalls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().recording;
}

void recordCall(std::string line) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().log.push_back(std::move(line));
}

void countCall(const char* function) {
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().total;
    auto it = state().counts.find(std::string_view(function));
    if (it == state().counts.end()) it = state().counts.emplace(function, 0).first;
    ++it->second;
}

int takeInjectedFault(const char* function) {
    std::function<int(const char*)> hook;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto it = state().faults.find(std::string_view(function));
        if (it != state().faults.end() && it->second.remaining > 0) {
            --it->second.remaining;
            return it->second.status;
        }
        hook = state().hook;
    }
    return hook ? hook(function) : 0;
}

void resetCallHooks() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().counts.clear();
    state().total = 0;
    state().faults.clear();
    state().hook = nullptr;
    state().recording = false;
    state().log.clear();
}

}  // namespace camsdk

namespace camsdk {

void armFault(const std::string& function, unsigned count, int status) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().faults[function] = camsdk::ArmedFault{count, status};
}

void setFaultHook(std::function<int(const char*)> hook) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().hook = std::move(hook);
}

void clearFaults() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().faults.clear();
    state().hook = nullptr;
}

unsigned callCount(const std::string& function) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (function.empty()) return state().total;
    auto it = state().counts.find(function);
    return it == state().counts.end() ? 0 : it->second;
}

void setRecording(bool on) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().recording = on;
}

std::vector<std::string> recordedCalls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().log;
}

void resetCallCounts() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().counts.clear();
    state().total = 0;
    state().log.clear();
}

}  // namespace camsdk
