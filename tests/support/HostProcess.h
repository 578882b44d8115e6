#pragma once

// Another program run by a test, with its stdin and stdout on pipes: a second
// host process that holds a camera until told to let go, or a tool whose
// output the test reads.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tevratest {

class HostProcess {
public:
    HostProcess() = default;
    ~HostProcess();  // closes its stdin, waits 5 s, then kills it
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Starts `argv` (argv[0] a path) with `extraEnvironment` ("NAME=value")
    // set over ours.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment);
    // Reads stdout until a whole line has come, or the time limit; the line
    // without its newline, or "" at the end or the limit.
    std::string readLine(std::chrono::milliseconds limit);
    // Closes its stdin and waits for its end; the exit status (128 + signal).
    int finish();
    // Everything it wrote to stdout so far (readLine's lines and what followed).
    const std::string& output() const { return seen; }
    const std::string& error() const { return problem; }

private:
    pid_t pid = -1;
    int inputFd = -1;
    int outputFd = -1;
    std::string seen;
    std::size_t consumed = 0;
    std::string problem;
};

}  // namespace tevratest
