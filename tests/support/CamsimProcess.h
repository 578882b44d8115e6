#pragma once

// tevra-camsim run as a camera of its own on a loopback address, for tests
// and benchmarks that are already inside a loopback-only network namespace
// (TestNetwork.h). Started with the program's
// command line; ready once it prints "ready".

#include <sys/types.h>

#include <string>
#include <vector>

namespace tevratest {

class CamsimProcess {
public:
    CamsimProcess() = default;
    ~CamsimProcess();  // SIGKILL and reap
    CamsimProcess(const CamsimProcess&) = delete;
    CamsimProcess& operator=(const CamsimProcess&) = delete;

    // Runs `program --gige address [extra...] descriptionFile` and waits up
    // to 30 s for its "ready". False with the reason (its stderr's last
    // words included) in error().
    bool start(const std::string& program, const std::string& address, const std::string& descriptionFile,
               const std::vector<std::string>& extra = {});
    void kill();
    // SIGTERM, then reaps it; its exit status (128 + signal).
    int terminate();
    bool running() const { return pid > 0; }
    const std::string& error() const { return problem; }

private:
    int reap();

    pid_t pid = -1;
    int outputFd = -1;  // kept open while it runs
    std::string problem;
};

}  // namespace tevratest
