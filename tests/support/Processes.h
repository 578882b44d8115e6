#pragma once

// Other processes for the tests that need them: Aravis's GigE Vision simulator
// run as a program of its own (arv-fake-gv-camera-0.8, Aravis's own device
// description), a second test process, and commands such as iptables. All of
// them inherit this process's network namespace: start them only once inside
// a loopback-only one (LoopbackNamespace.h).

#include <sys/types.h>

#include <string>
#include <vector>

namespace tevratest {

// A child process started with posix_spawn, its stdout read through a pipe.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // kills and reaps it if still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv` (argv[0] looked up in PATH) with `extraEnvironment`
    // ("NAME=value") added to ours. False, with the reason in error(), when it
    // cannot start.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment = {},
               bool captureOutput = false);
    bool running() const { return pid > 0; }
    // SIGKILL, then reaps it.
    void kill();
    // Waits for the end; its exit status (128 + signal for a signal), -1 if none ran.
    int wait();
    // Everything it wrote to stdout (after wait), when captured.
    const std::string& output() const { return captured; }
    const std::string& error() const { return problem; }

private:
    void drain();

    pid_t pid = -1;
    int outputFd = -1;
    std::string captured;
    std::string problem;
};

// Runs a command to its end; its exit status, or -1 when it cannot run.
int runCommand(const std::vector<std::string>& argv);

constexpr const char* kFakeCameraProgram = "arv-fake-gv-camera-0.8";

// arv-fake-gv-camera-0.8 on 127.0.0.1 with `serial`.
class FakeCameraProcess {
public:
    explicit FakeCameraProcess(std::string serial) : serialNumber(std::move(serial)) {}

    // Starts it and waits until it answers on its control port (up to 5 s).
    bool start();
    void kill() { process.kill(); }
    const std::string& error() const { return problem; }

private:
    const std::string serialNumber;
    ChildProcess process;
    std::string problem;
};

// Sets the frame rate of the GigE Vision camera on 127.0.0.1 (the simulator)
// through Aravis; false when it cannot be reached or refuses the rate.
bool setFakeCameraRate(double framesPerSecond);

// True when a GigE Vision camera answers a register read on 127.0.0.1 within
// `timeoutMs`.
bool cameraAnswers(unsigned timeoutMs);

}  // namespace tevratest
