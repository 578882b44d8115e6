#include "NetworkPath.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Gvcp.h"

namespace camsdk::aravis {
namespace {

// A UDP socket connected to the camera's control port; -1 without a route.
int connectedSocket(const std::string& device) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(gigevision::kGvcpPort);
    if (inet_pton(AF_INET, device.c_str(), &remote.sin_addr) != 1) return -1;
    const int socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return -1;
    if (::connect(socketFd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(socketFd);
        return -1;
    }
    return socketFd;
}

}  // namespace

std::string localAddressFor(const std::string& device) {
    const int socketFd = connectedSocket(device);
    if (socketFd < 0) return "";
    std::string local;
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    if (::getsockname(socketFd, reinterpret_cast<sockaddr*>(&bound), &size) == 0) {
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text) != nullptr) local = text;
    }
    ::close(socketFd);
    return local;
}

unsigned pathMtuFor(const std::string& device) {
    const int socketFd = connectedSocket(device);
    if (socketFd < 0) return 0;
    int mtu = 0;
    socklen_t size = sizeof mtu;
    if (::getsockopt(socketFd, IPPROTO_IP, IP_MTU, &mtu, &size) != 0 || mtu < 0) mtu = 0;
    ::close(socketFd);
    return static_cast<unsigned>(mtu);
}

}  // namespace camsdk::aravis
