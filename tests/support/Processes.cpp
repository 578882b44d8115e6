#include "Processes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "Gvcp.h"

extern char** environ;

namespace tevratest {

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                         bool captureOutput) {
    problem.clear();
    captured.clear();
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    for (const auto& extra : extraEnvironment) environment.push_back(extra);
    std::vector<char*> env;
    for (auto& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOutput) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            problem = std::string("pipe: ") + std::strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) ::close(pipeFds[1]);
    if (result != 0) {
        problem = "cannot start " + argv[0] + ": " + std::strerror(result);
        pid = -1;
        if (captureOutput) ::close(pipeFds[0]);
        return false;
    }
    outputFd = captureOutput ? pipeFds[0] : -1;
    return true;
}

void ChildProcess::drain() {
    if (outputFd < 0) return;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(outputFd, chunk, sizeof chunk)) > 0) captured.append(chunk, static_cast<std::size_t>(got));
    ::close(outputFd);
    outputFd = -1;
}

void ChildProcess::kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    wait();
}

int ChildProcess::wait() {
    if (pid <= 0) return -1;
    drain();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int runCommand(const std::vector<std::string>& argv) {
    ChildProcess child;
    if (!child.start(argv)) return -1;
    return child.wait();
}

bool cameraAnswers(unsigned timeoutMs) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_port = htons(gigevision::kGvcpPort);
    camera.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A read of the control channel privilege register.
    const auto request = gigevision::gvcp::readRegisterCommand(1, gigevision::reg::kControlPrivilege);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&camera), sizeof camera) == 0 &&
        ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        pollfd wait{fd, POLLIN, 0};
        unsigned char answer[64];
        answered = ::poll(&wait, 1, static_cast<int>(timeoutMs)) > 0 && ::recv(fd, answer, sizeof answer, 0) >= 12;
    }
    ::close(fd);
    return answered;
}

bool FakeCameraProcess::start() {
    problem.clear();
    if (!process.start({kFakeCameraProgram, "-i", "127.0.0.1", "-s", serialNumber})) {
        problem = process.error();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (cameraAnswers(100)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    problem = std::string(kFakeCameraProgram) + " did not answer on 127.0.0.1 within 5 s";
    process.kill();
    return false;
}

}  // namespace tevratest
