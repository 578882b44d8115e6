#pragma once

// Runs the installed tevracam binary as a child process (ChildProcess) and
// collects what it printed and how it ended, so the tests see the tool exactly
// as a user does.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace tevratest {

struct ToolRun {
    int exitCode = -1;  // -1 when the child did not exit normally (a crash, a signal)
    std::string out;
    std::string err;
};

// One environment change for the child: a value, or unset when `unset`.
struct EnvSetting {
    std::string name;
    std::string value;
    bool unset = false;
};

// Runs tevracam with `arguments`. The child gets the test's environment
// (TEVRA_PROVIDERS=sim from ctest) with TEVRA_SIM_CAMERAS removed, then
// `environment` applied, so no camera leaks in from the caller's shell.
ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<EnvSetting>& environment = {});

// The same for another program (looked up in PATH when `program` has no
// slash), such as a shell that runs tevracam in a namespace of its own.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<EnvSetting>& environment = {});

// What it printed, for a failure's message.
inline std::string describe(const ToolRun& run) { return "stdout:\n" + run.out + "\nstderr:\n" + run.err; }

// Where the installed tevracam is.
const char* toolPath();

// Runs tevracam on a pseudo-terminal (stdout and stderr both on it) and returns
// everything it wrote there, and the exit code.
ToolRun runToolOnTerminal(const std::vector<std::string>& arguments);

// tevracam started in the background, for commands that run until told to
// stop (view, a long grab). The environment is set up as for runTool; stdout
// and stderr are collected as it runs. The destructor kills a child still
// running.
class ToolProcess {
public:
    ToolProcess(const std::vector<std::string>& arguments, const std::vector<EnvSetting>& environment = {},
                const std::filesystem::path& workingDirectory = {});

    pid_t pid() const { return process.pid(); }
    // Waits up to `timeout` for the child to exit: its exit code, -1 after a
    // crash or signal, or kStillRunning.
    static constexpr int kStillRunning = ChildProcess::kStillRunning;
    int waitFor(std::chrono::milliseconds timeout);
    void sendSignal(int signalNumber) const { process.signal(signalNumber); }
    // What the child has written so far.
    std::string out() const { return process.output(); }
    std::string err() const { return process.errorOutput(); }
    // Waits up to `timeout` until stdout contains `text`.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
        return process.waitForOutput(text, timeout);
    }

private:
    ChildProcess process;
    // What waitFor saw when the child ended, for a later call.
    bool ended = false;
    int exitCode = -1;
};

inline std::string describe(const ToolProcess& tool) { return "stdout:\n" + tool.out() + "\nstderr:\n" + tool.err(); }

// File names directly in `directory`, sorted; empty when it does not exist.
std::vector<std::string> fileNames(const std::filesystem::path& directory);

}  // namespace tevratest
