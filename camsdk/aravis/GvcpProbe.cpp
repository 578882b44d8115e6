#include "GvcpProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "Log.h"

namespace camsdk::aravis {
namespace {

using gigevision::get16;
using gigevision::get32;
namespace gvcp = gigevision::gvcp;

}  // namespace

ProbeAnswer readAnswer(const std::uint8_t* datagram, std::size_t bytes, std::uint16_t requestId, std::uint32_t& value,
                       std::uint16_t& refusal) {
    if (bytes < gvcp::kHeaderBytes) return ProbeAnswer::Silent;
    if (get16(datagram + 2) != gvcp::ackOf(gvcp::kReadRegister) || get16(datagram + 6) != requestId) {
        return ProbeAnswer::Silent;  // another command's, or a late answer to an earlier request
    }
    if (get16(datagram) != gvcp::kSuccess) {
        refusal = get16(datagram);
        return ProbeAnswer::Refused;
    }
    if (bytes < gvcp::kHeaderBytes + 4) return ProbeAnswer::Silent;
    value = get32(datagram + gvcp::kHeaderBytes);
    return ProbeAnswer::Value;
}

GvcpProbe::GvcpProbe(const std::string& address, const std::string& localAddress) {
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_port = htons(gigevision::kGvcpPort);
    if (inet_pton(AF_INET, address.c_str(), &camera.sin_addr) != 1) {
        logWarning("aravis: '%s' is no IPv4 address; the camera cannot be probed", address.c_str());
        return;
    }
    socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        logWarning("aravis: no socket to probe %s: %s", address.c_str(), std::strerror(errno));
        return;
    }
    if (!localAddress.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr) != 1 ||
            ::bind(socketFd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            logWarning("aravis: cannot probe %s from %s: %s", address.c_str(), localAddress.c_str(),
                       std::strerror(errno));
            ::close(socketFd);
            socketFd = -1;
            return;
        }
    }
    // Connected, so that only the camera's answers arrive and an unreachable
    // port is reported at once rather than waited out.
    if (::connect(socketFd, reinterpret_cast<const sockaddr*>(&camera), sizeof camera) != 0) {
        logWarning("aravis: cannot address %s: %s", address.c_str(), std::strerror(errno));
        ::close(socketFd);
        socketFd = -1;
    }
}

GvcpProbe::~GvcpProbe() {
    if (socketFd >= 0) ::close(socketFd);
}

ProbeAnswer GvcpProbe::readOnce(std::uint32_t address, std::uint32_t& value, std::uint16_t& refusal,
                                unsigned timeoutMs) {
    if (socketFd < 0) return ProbeAnswer::Silent;
    // Request ids skip 0, which cameras may take for "none".
    if (++nextRequestId == 0) nextRequestId = 1;
    const std::uint16_t requestId = nextRequestId;
    const auto request = gvcp::readRegisterCommand(requestId, address);
    if (::send(socketFd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return ProbeAnswer::Silent;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return ProbeAnswer::Silent;
        pollfd wait{socketFd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) return ProbeAnswer::Silent;
        std::uint8_t answer[64];
        const ssize_t got = ::recv(socketFd, answer, sizeof answer, 0);
        // An error here is the ICMP answer of a host without the camera's port.
        if (got < 0) return ProbeAnswer::Silent;
        const ProbeAnswer read = readAnswer(answer, static_cast<std::size_t>(got), requestId, value, refusal);
        if (read != ProbeAnswer::Silent) return read;
    }
}

ProbeAnswer GvcpProbe::readRegister(std::uint32_t address, std::uint32_t& value, std::uint16_t& refusal,
                                    unsigned timeoutMs, unsigned attempts) {
    ProbeAnswer answer = ProbeAnswer::Silent;
    for (unsigned i = 0; i < attempts && answer == ProbeAnswer::Silent; ++i) {
        answer = readOnce(address, value, refusal, timeoutMs);
    }
    return answer;
}

ProbeAnswer GvcpProbe::readRegister(std::uint32_t address, std::uint32_t& value, unsigned timeoutMs,
                                    unsigned attempts) {
    std::uint16_t refusal = 0;
    return readRegister(address, value, refusal, timeoutMs, attempts);
}

std::string describePrivilege(std::uint32_t privilege) {
    std::string text;
    if ((privilege & gigevision::kPrivilegeExclusive) != 0) text = "exclusive";
    if ((privilege & gigevision::kPrivilegeControl) != 0) text += text.empty() ? "control" : " control";
    if ((privilege & gigevision::kPrivilegeSwitchover) != 0) text += " with switchover";
    return text.empty() ? "none" : text;
}

}  // namespace camsdk::aravis
