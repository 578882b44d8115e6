#include "CallHooks.h"

#include <map>
#include <mutex>
#include <vector>

#include "tevracamsdk/TestControl.h"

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

CallHookState& state() {
    static CallHookState instance;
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

namespace camtest {

void failNext(const std::string& function, unsigned count, int status) {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    camsdk::state().faults[function] = camsdk::ArmedFault{count, status};
}

void setFaultHook(std::function<int(const char*)> hook) {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    camsdk::state().hook = std::move(hook);
}

void clearFaults() {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    camsdk::state().faults.clear();
    camsdk::state().hook = nullptr;
}

unsigned callCount(const std::string& function) {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    if (function.empty()) return camsdk::state().total;
    auto it = camsdk::state().counts.find(function);
    return it == camsdk::state().counts.end() ? 0 : it->second;
}

void recordCalls(bool on) {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    camsdk::state().recording = on;
}

std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    return camsdk::state().log;
}

void resetCalls() {
    std::lock_guard<std::mutex> lock(camsdk::state().mutex);
    camsdk::state().counts.clear();
    camsdk::state().total = 0;
    camsdk::state().log.clear();
}

}  // namespace camtest
