#include "GigEDiscovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Gvcp.h"
#include "Log.h"

namespace camsdk::aravis {
namespace {

namespace gvcp = gigevision::gvcp;
namespace reg = gigevision::reg;
using gigevision::get16;
using gigevision::get32;

// A NUL-padded text field of the discovery data, read up to its own size.
std::string field(const std::uint8_t* data, std::uint32_t offset, std::size_t size) {
    const auto* start = reinterpret_cast<const char*>(data + offset);
    const void* end = std::memchr(start, '\0', size);
    return std::string(start, end != nullptr ? static_cast<const char*>(end) - start : size);
}

std::string dotted(std::uint32_t address) {
    in_addr in{};
    in.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &in, text, sizeof text) != nullptr ? text : "";
}

std::uint32_t hostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

bool sendTo(int fd, std::uint32_t address, const std::uint8_t* bytes, std::size_t size) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(gigevision::kGvcpPort);
    to.sin_addr.s_addr = htonl(address);
    return ::sendto(fd, bytes, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(size);
}

// A search lasts at most this many quiet waits.
constexpr unsigned kLongestSearchQuiets = 5;

}  // namespace

bool readDiscoveryAck(const std::uint8_t* datagram, std::size_t bytes, DiscoveredCamera& camera) {
    if (bytes < gvcp::kHeaderBytes + reg::kDiscoveryDataSize) return false;
    if (get16(datagram) != gvcp::kSuccess || get16(datagram + 2) != gvcp::ackOf(gvcp::kDiscovery) ||
        get16(datagram + 6) != 0xffff) {
        return false;
    }
    const std::uint8_t* data = datagram + gvcp::kHeaderBytes;
    DiscoveredCamera found;
    char mac[18];
    const std::uint8_t* m = data + reg::kMacHigh + 2;
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    found.macAddress = mac;
    found.address = dotted(get32(data + reg::kCurrentIp));
    found.vendor = field(data, reg::kManufacturerName, 32);
    found.model = field(data, reg::kModelName, 32);
    found.firmwareVersion = field(data, reg::kDeviceVersion, 32);
    found.serial = field(data, reg::kSerialNumber, 16);
    found.userName = field(data, reg::kUserName, 16);
    if (found.serial.empty()) found.serial = found.macAddress;
    camera = std::move(found);
    return true;
}

GigEDiscovery::GigEDiscovery() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        logWarning("aravis: no network interfaces to discover cameras on: %s", std::strerror(errno));
        return;
    }
    for (const ifaddrs* at = interfaces; at != nullptr; at = at->ifa_next) {
        if ((at->ifa_flags & IFF_UP) == 0 || (at->ifa_flags & IFF_POINTOPOINT) != 0 || at->ifa_addr == nullptr ||
            at->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        Socket entry;
        entry.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (entry.fd < 0) continue;
        sockaddr_in local = *reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
        local.sin_port = 0;
        if (::bind(entry.fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            ::close(entry.fd);
            continue;
        }
        entry.interfaceAddress = dotted(hostOrder(at->ifa_addr));
        if ((at->ifa_flags & IFF_BROADCAST) != 0 && at->ifa_broadaddr != nullptr &&
            at->ifa_broadaddr->sa_family == AF_INET) {
            entry.broadcast = hostOrder(at->ifa_broadaddr);
        }
        sockets.push_back(std::move(entry));
    }
    ::freeifaddrs(interfaces);
}

GigEDiscovery::~GigEDiscovery() {
    for (const Socket& socket : sockets) ::close(socket.fd);
}

void GigEDiscovery::send() {
    const auto command = gvcp::discoveryCommand();
    for (const Socket& socket : sockets) {
        const int on = 1;
        ::setsockopt(socket.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        if (sendTo(socket.fd, INADDR_BROADCAST, command.data(), command.size())) continue;
        const int error = errno;
        if (socket.broadcast == 0 || !sendTo(socket.fd, socket.broadcast, command.data(), command.size())) {
            logDebug("aravis: discovery from %s not sent: %s", socket.interfaceAddress.c_str(), std::strerror(error));
        }
    }
}

bool GigEDiscovery::collect(const std::function<bool(const DiscoveredCamera&)>& take, unsigned quietMs) {
    if (sockets.empty()) return false;
    std::vector<pollfd> waits;
    for (const Socket& socket : sockets) waits.push_back({socket.fd, POLLIN, 0});
    // A datagram as large as any (an acknowledge is 256 bytes; more is read and dropped).
    std::vector<std::uint8_t> datagram(1500);
    // Answers that never stop (a flood on the port) end the search too.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongestSearchQuiets * quietMs);
    while (std::chrono::steady_clock::now() < giveUp) {
        const int ready = ::poll(waits.data(), waits.size(), static_cast<int>(quietMs));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (std::size_t i = 0; i < waits.size(); ++i) {
            // An error (the ICMP answer to a send) is read off like a datagram.
            if ((waits[i].revents & (POLLIN | POLLERR)) == 0) continue;
            for (;;) {
                const ssize_t got = ::recv(waits[i].fd, datagram.data(), datagram.size(), 0);
                if (got < 0) break;  // drained (EAGAIN), or an ICMP error of an earlier send
                DiscoveredCamera camera;
                if (!readDiscoveryAck(datagram.data(), static_cast<std::size_t>(got), camera)) continue;
                if (std::find(seen.begin(), seen.end(), camera.macAddress) != seen.end()) continue;
                seen.push_back(camera.macAddress);
                camera.interfaceAddress = sockets[i].interfaceAddress;
                if (take(camera)) return true;
            }
        }
    }
    logWarning("aravis: discovery answers did not stop within %u ms; the search ends there",
               kLongestSearchQuiets * quietMs);
    return false;
}

}  // namespace camsdk::aravis
