#include "GigEFrontEnd.h"

#include "GigEBootstrap.h"
#include "GvcpServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace camsim::gige {

namespace {

constexpr int kStreamSendBuffer = 4 * 1024 * 1024;

// A UDP socket bound to `address`:`port`; -1 with the reason in `error`.
int boundSocket(std::uint32_t address, std::uint16_t port, bool shared, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    // Several simulated cameras share port 3956 on their own addresses, and
    // all of them hear the limited broadcast; a stream's port is shared with
    // its test packets.
    if (shared) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
        error = std::string("bind ") + text + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t localPort(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

}  // namespace

int runGigECamera(const GigEOptions& options) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, options.address.c_str(), &parsed) != 1) {
        std::fprintf(stderr, "tevra-camsim: --gige %s: not an IPv4 address\n", options.address.c_str());
        return 2;
    }
    const std::uint32_t address = ntohl(parsed.s_addr);

    std::string error;
    const int controlFd = boundSocket(address, gigevision::kGvcpPort, true, error);
    // Shared, so that a test packet can leave from the stream's own port
    // (GvspSender::sendTestPacket).
    const int streamFd = controlFd < 0 ? -1 : boundSocket(address, options.hiddenSourcePort, true, error);
    if (controlFd < 0 || streamFd < 0) {
        std::fprintf(stderr, "tevra-camsim: %s\n", error.c_str());
        return 1;
    }
    ::setsockopt(streamFd, SOL_SOCKET, SO_SNDBUF, &kStreamSendBuffer, sizeof kStreamSendBuffer);
    // Without a broadcast-capable interface the unicast socket still answers.
    std::string broadcastError;
    const int discoveryFd = boundSocket(INADDR_BROADCAST, gigevision::kGvcpPort, true, broadcastError);
    if (discoveryFd < 0) std::fprintf(stderr, "tevra-camsim: no broadcast discovery (%s)\n", broadcastError.c_str());

    CameraOptions cameraOptions;
    cameraOptions.descriptionPath = options.descriptionPath;
    cameraOptions.seedPath = options.seedPath;
    cameraOptions.serial = options.serial;
    BootstrapSettings bootstrap;
    bootstrap.ipAddress = address;
    bootstrap.streamSourcePort = options.hiddenSourcePort != 0 ? 0 : localPort(streamFd);
    cameraOptions.beforeSeed = [&bootstrap](CameraModel& model) { storeBootstrap(model, bootstrap); };
    std::unique_ptr<CameraModel> model = CameraModel::load(cameraOptions, error);
    if (!model) {
        std::fprintf(stderr, "tevra-camsim: %s\n", error.c_str());
        return 1;
    }

    GvspSender stream(*model, streamFd, options.loss, options.firstBlockId, options.testPackets);
    stream.start();
    GvcpServer control(*model, stream, controlFd, discoveryFd, options.resend);
    if (options.onLoaded && !options.onLoaded(*model)) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    control.serve();
}

}  // namespace camsim::gige
