#pragma once

// Every MV_CC_ function enters through enterCall: it is counted, logged while a
// test records calls, and failed when a test armed a fault for it.

#include <functional>
#include <string>
#include <vector>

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

// The test-control side (TestControl.h says what each does).
void armFault(const std::string& function, unsigned count, int status);
void setFaultHook(std::function<int(const char*)> hook);
void clearFaults();
unsigned callCount(const std::string& function);
void setRecording(bool on);
std::vector<std::string> recordedCalls();
void resetCallCounts();

}  // namespace camsdk
