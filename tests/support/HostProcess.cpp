#include "HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

extern char** environ;

namespace tevratest {

HostProcess::~HostProcess() {
    if (pid > 0) {
        if (inputFd >= 0) close(inputFd);
        inputFd = -1;
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (inputFd >= 0) close(inputFd);
    if (outputFd >= 0) close(outputFd);
}

bool HostProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) environment[text.substr(0, equals)] = text;
    }
    for (const std::string& text : extraEnvironment) environment[text.substr(0, text.find('='))] = text;
    std::vector<std::string> environmentText;
    for (auto& entry : environment) environmentText.push_back(entry.second);
    std::vector<char*> envp;
    for (auto& text : environmentText) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);

    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        problem = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    inputFd = in[1];
    outputFd = out[0];
    if (spawned != 0) {
        pid = -1;
        problem = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    return true;
}

std::string HostProcess::readLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t newline = seen.find('\n', consumed);
        if (newline != std::string::npos) {
            std::string line = seen.substr(consumed, newline - consumed);
            consumed = newline + 1;
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || outputFd < 0) return "";
        pollfd check{outputFd, POLLIN, 0};
        if (poll(&check, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[512];
        const ssize_t got = read(outputFd, buffer, sizeof buffer);
        if (got <= 0) return "";
        seen.append(buffer, static_cast<std::size_t>(got));
    }
}

int HostProcess::finish() {
    if (inputFd >= 0) close(inputFd);
    inputFd = -1;
    if (pid <= 0) return -1;
    char buffer[512];
    ssize_t got;
    while (outputFd >= 0 && (got = read(outputFd, buffer, sizeof buffer)) > 0) seen.append(buffer, got);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tevratest
