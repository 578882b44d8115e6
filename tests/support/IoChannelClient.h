#pragma once

// A client of tevra-camsim's I/O channel (--io SOCKET), for tests and
// benchmarks: one command, its one answer line.

#include <string>

namespace tevratest {

// Sends `command` to the channel at `socketPath` and returns its answer
// ("ok", "ok ..." or "error: ..."), or "cannot connect".
std::string ioCommand(const std::string& socketPath, const std::string& command);

}  // namespace tevratest
