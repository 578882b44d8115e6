#include "Usb3Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "UsbWire.h"
#include "WireIo.h"

extern char** environ;

namespace tevratest {
namespace {

namespace wire = camsim::usb3wire;

// Reads the child's stdout until "ready" or the deadline.
bool waitForReady(int fd, std::chrono::milliseconds limit, std::string& seen) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[256];
    while (seen.find("ready") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd check{fd, POLLIN, 0};
        if (poll(&check, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

std::string zooPath(const std::string& fileName) { return std::string(TEVRA_ZOO_DIR) + "/" + fileName; }

Usb3Simulator::~Usb3Simulator() { stop(); }

bool Usb3Simulator::startZoo(const std::string& name, const std::string& serial,
                             const std::vector<std::string>& extraSeedLines,
                             const std::vector<std::string>& extraArguments) {
    return start(zooPath(name + ".xml"), zooPath(name + ".seed"), serial, extraSeedLines, extraArguments);
}

bool Usb3Simulator::start(const std::string& description, const std::string& seed, const std::string& serial,
                          const std::vector<std::string>& extraSeedLines,
                          const std::vector<std::string>& extraArguments) {
    char pattern[] = "/tmp/tevra-usb3-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
    }
    directory = pattern;
    path = directory + "/camera.sock";
    std::vector<std::string> args = {TEVRA_CAMSIM_PROGRAM, "--usb3", "--socket", path, "--serial", serial};
    std::string seedPath = seed;
    if (!extraSeedLines.empty()) {
        seedPath = directory + "/camera.seed";
        std::ifstream original(seed);
        std::ofstream combined(seedPath);
        combined << original.rdbuf() << "\n";
        for (const std::string& line : extraSeedLines) combined << line << "\n";
        if (!combined) {
            problem = "cannot write " + seedPath;
            return false;
        }
    }
    if (!seedPath.empty()) {
        args.push_back("--seed");
        args.push_back(seedPath);
    }
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    args.push_back(description);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        problem = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        pid = -1;
        problem = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    std::string seen;
    const bool ready = waitForReady(pipeFds[0], std::chrono::seconds(20), seen);
    close(pipeFds[0]);
    if (!ready) {
        problem = "tevra-camsim did not say ready (output: " + seen + ")";
        stop();
        return false;
    }
    return true;
}

void Usb3Simulator::stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    if (!path.empty()) unlink(path.c_str());
    if (!directory.empty()) {
        unlink((directory + "/camera.seed").c_str());
        rmdir(directory.c_str());
    }
    path.clear();
    directory.clear();
}

bool Usb3Simulator::admin(unsigned op, unsigned long long arg) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    wire::Message hello;
    hello.op = static_cast<std::uint32_t>(wire::Op::Hello);
    hello.arg0 = static_cast<std::uint64_t>(wire::Kind::Admin);
    wire::Message request;
    request.op = op;
    request.arg0 = arg;
    wire::Message reply;
    ok = ok && wire::sendMessage(fd, hello) && wire::sendMessage(fd, request) && wire::readHeader(fd, reply) &&
         reply.status == static_cast<std::uint32_t>(wire::Status::Ok);
    close(fd);
    if (!ok) problem = "the simulator's admin connection failed";
    return ok;
}

bool Usb3Simulator::unplug() { return admin(static_cast<unsigned>(wire::Op::Unplug), 0); }

bool Usb3Simulator::plug() { return admin(static_cast<unsigned>(wire::Op::Plug), 0); }

bool Usb3Simulator::setResponseDelay(std::chrono::milliseconds delay) {
    return admin(static_cast<unsigned>(wire::Op::ResponseDelay), static_cast<unsigned long long>(delay.count()));
}

void exposeSimulators(const std::vector<const Usb3Simulator*>& simulators) {
    std::string paths;
    for (const Usb3Simulator* simulator : simulators) {
        if (!paths.empty()) paths += ":";
        paths += simulator->socketPath();
    }
    setenv("TEVRA_CAMSIM_SOCKETS", paths.c_str(), 1);
}

}  // namespace tevratest
