#pragma once

// The call observer of the test-control library: counts every MV_CC_ call,
// records it while a test asks, fails it when a test armed a fault, and hands
// MV_CC_EnumDevices a raw device list while a test has one set. Installed in
// the camera library's front when the test-control library is loaded.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tevracamsdk/CameraLibrary.h"

namespace camtest::detail {

void armFault(const std::string& function, unsigned count, int status);
void setFaultHook(std::function<int(const char*)> hook);
void clearFaults();
unsigned callCount(const std::string& function);
void setRecording(bool on);
std::vector<std::string> recordedCalls();
void resetCallCounts();

// MV_CC_EnumDevices lists exactly these while set: deviceCount `count`, and
// one entry per record (a null one staying null).
void setRawDevices(std::uint32_t count, std::vector<std::optional<deviceRecord>> records);
void clearRawDevices();

// Faults, hook, recording, counts and the raw device list all cleared.
void resetRecorder();

}  // namespace camtest::detail
