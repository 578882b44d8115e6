#pragma once

// A child process of the soak whose output lines are read as they come, each
// with the time it arrived: tevracam's lost and back lines, the simulator's
// "ready". Started with posix_spawn; every descriptor of ours is close-on-exec.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tevratest {

using Clock = std::chrono::steady_clock;

struct OutputLine {
    Clock::time_point at;
    bool fromStderr = false;
    std::string text;
};

class SpawnedProcess {
public:
    SpawnedProcess() = default;
    ~SpawnedProcess();  // SIGKILL and reap, if still running
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // Where stderr lines go, on the reader's thread, instead of lines(): a
    // run of weeks would otherwise keep every one. Set before start.
    void onStderrLine(std::function<void(const OutputLine&)> handler) { stderrHandler = std::move(handler); }

    // `argv[0]` looked up in PATH; `environment` ("NAME=value") replaces or
    // adds to ours.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    pid_t pid() const { return child; }
    bool running() const { return child > 0; }
    void signal(int number);
    // Waits for the end; the exit status, 128 + signal for a signal.
    int wait();
    // SIGKILL, then wait.
    void kill();

    // Every line so far, and whether `text` came on stdout within `timeout`.
    std::vector<OutputLine> lines() const;
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout);
    const std::string& error() const { return problem; }

private:
    void read(int fd, bool fromStderr);
    void deliver(OutputLine line);
    void joinReaders();

    pid_t child = -1;
    std::string problem;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<OutputLine> received;
    std::function<void(const OutputLine&)> stderrHandler;
    std::thread outReader;
    std::thread errReader;
};

}  // namespace tevratest
