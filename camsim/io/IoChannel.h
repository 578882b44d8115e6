#pragma once

// The I/O channel: a Unix socket on which a test (or a person with socat)
// drives the cameras' input lines, as a trigger generator's cable would.
// Several simulators given the same socket path share one channel: the first
// listens on it, the others join it, and every command reaches them all with
// one time, so that one pulse fires every camera at the same instant.
//
// Commands, one per line, each answered by one line, "ok" or "error: why":
//   pulse LINE [WIDTH_US]      high, then low WIDTH_US later (default 1000)
//   set LINE high|low          holds the level
//   train LINE RATE COUNT      COUNT pulses at RATE per second from now
//   stats                      "ok SERIAL triggers=N missed=M acquiring=0|1" per camera,
//                              "; " between
// LINE is line0 .. line15 (Line0, or the bare number, too).

#include "CameraModel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace camsim::io {

// One parsed command: the lines' changes it makes, relative to its time.
struct IoCommand {
    enum class Kind { Pulse, Set, Train, Stats } kind = Kind::Pulse;
    int line = 0;
    bool high = false;
    std::chrono::microseconds width{1000};
    double rate = 0;
    std::uint64_t count = 0;
};

// False with the reason in `error` for a line that is no command.
bool parseCommand(const std::string& text, IoCommand& out, std::string& error);

// Applies `command` to `model` as happening at `at`; the reply line.
std::string applyCommand(const IoCommand& command, CameraModel& model, std::chrono::steady_clock::time_point at);

class IoChannel {
public:
    virtual ~IoChannel() = default;
    // Listens on (or joins) `socketPath` on threads of its own, for as long as
    // the process runs (keep the object alive). Null with the reason in `error`.
    static std::unique_ptr<IoChannel> open(const std::string& socketPath, CameraModel& model, std::string& error);
};

}  // namespace camsim::io
