#pragma once

// Other programs for the tests that need them, run as ChildProcess: Aravis's
// GigE Vision simulator (arv-fake-gv-camera-0.8, Aravis's own device
// description) and commands such as iptables. All of them inherit this
// process's network namespace: start them only once inside a loopback-only
// one (LoopbackNamespace.h).

#include <string>
#include <vector>

#include "ChildProcess.h"

namespace tevratest {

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
