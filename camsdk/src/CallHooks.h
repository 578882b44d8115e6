#pragma once

// Every MV_CC_ function enters through enterCall: it is counted, logged while a
// test records calls, and failed when a test armed a fault for it.

#include <string>

namespace camsdk {

bool recordingCalls();
void recordCall(std::string line);

// 0, or the status a test injected for this call.
int takeInjectedFault(const char* function);

void countCall(const char* function);

// Counts `function`, records it with the detail that `describe` returns (called
// only while recording) and returns an injected failure or 0.
template <typename Describe>
int enterCall(const char* function, Describe describe) {
    countCall(function);
    if (recordingCalls()) {
        std::string line(function);
        std::string detail = describe();
        if (!detail.empty()) line += " " + detail;
        recordCall(std::move(line));
    }
    return takeInjectedFault(function);
}

inline int enterCall(const char* function) {
    return enterCall(function, [] { return std::string(); });
}

void resetCallHooks();

}  // namespace camsdk
