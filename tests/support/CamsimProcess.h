#pragma once

// tevra-camsim run as a camera of its own on a loopback address, for tests
// and benchmarks that are already inside a loopback-only network namespace
// (TestNetwork.h): a ChildProcess with the program's command line, ready once
// it prints "ready".

#include <string>
#include <vector>

#include "ChildProcess.h"

namespace tevratest {

class CamsimProcess {
public:
    // Runs `program --gige address [extra...] descriptionFile` and waits up
    // to 30 s for its "ready". False with the reason in error(); its stderr is
    // the caller's own, so that its complaints show in the log.
    bool start(const std::string& program, const std::string& address, const std::string& descriptionFile,
               const std::vector<std::string>& extra = {});
    // SIGKILL, then reaps it.
    void kill() { process.kill(); }
    // SIGTERM, then reaps it; its exit status (128 + signal).
    int terminate();
    bool running() const { return process.running(); }
    const std::string& error() const { return problem; }

private:
    ChildProcess process;
    std::string problem;
};

}  // namespace tevratest
