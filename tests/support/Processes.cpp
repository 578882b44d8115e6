#include "Processes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Gvcp.h"

namespace tevratest {

int runCommand(const std::vector<std::string>& argv) {
    ChildProcess child;
    ChildOptions quiet;
    quiet.out = Output::Discard;
    if (!child.start(argv, quiet)) return -1;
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
    ChildOptions quiet;
    quiet.out = Output::Discard;
    if (!process.start({kFakeCameraProgram, "-i", "127.0.0.1", "-s", serialNumber}, quiet)) {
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
