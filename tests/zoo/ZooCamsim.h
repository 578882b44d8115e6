#pragma once

// tevra-camsim serving one zoo camera on 127.0.0.1, a child process of the
// test. Start it only inside a loopback-only network namespace
// (LoopbackNamespace.h): the child inherits it.

#include <memory>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "TempDir.h"

namespace tevratest {

class ZooCamsim {
public:
    // Serves tests/cameras/<name>.xml with <name>.seed followed by
    // `extraSeedLines`, reporting `serial`, and waits for its "ready" (it then
    // answers discovery). False, with the reason in error().
    // `address` and `extraArguments` (e.g. --io SOCKET) for several cameras at once.
    bool start(const std::string& name, const std::string& serial, const std::vector<std::string>& extraSeedLines,
               const std::string& address = "127.0.0.1", const std::vector<std::string>& extraArguments = {});
    const std::string& error() const { return problem; }

private:
    std::unique_ptr<TempDir> scratch;  // the seed file; it outlives the process
    CamsimProcess process;
    std::string problem;
};

// Why tevra-camsim cannot run here; empty when it can.
std::string camsimProblem();

}  // namespace tevratest
