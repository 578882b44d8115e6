#include "CamsimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace tevratest {

namespace {

constexpr auto kReadyWithin = std::chrono::seconds(30);

// Reads `fd` until "ready" appears, the pipe closes or the deadline passes.
bool awaitReady(int fd, std::string& seen) {
    const auto deadline = std::chrono::steady_clock::now() + kReadyWithin;
    char chunk[256];
    while (seen.find("ready\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) return false;
        seen.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

CamsimProcess::~CamsimProcess() { kill(); }

bool CamsimProcess::start(const std::string& program, const std::string& address, const std::string& descriptionFile,
                          const std::vector<std::string>& extra) {
    problem.clear();
    std::vector<std::string> argv = {program, "--gige", address};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(descriptionFile);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);

    int out[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        problem = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Its stderr is the test's own, so that its complaints show in the log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (result != 0) {
        problem = "cannot start " + program + ": " + std::strerror(result);
        pid = -1;
        ::close(out[0]);
        return false;
    }
    outputFd = out[0];
    std::string seen;
    if (!awaitReady(outputFd, seen)) {
        kill();
        problem = program + " did not print ready (its output: '" + seen + "'; its errors are above)";
        return false;
    }
    return true;
}

int CamsimProcess::reap() {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (outputFd >= 0) ::close(outputFd);
    outputFd = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void CamsimProcess::kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    reap();
}

int CamsimProcess::terminate() {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    return reap();
}

}  // namespace tevratest
