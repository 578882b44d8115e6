#include "TestPacketPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "GObjectRef.h"
#include "Gvcp.h"
#include "Gvsp.h"
#include "NetworkPath.h"

namespace camsdk::aravis {
namespace {

namespace reg = gigevision::reg;
constexpr const char* kFireTestFeature = "GevSCPSFireTestPacket";
constexpr std::size_t kLargestDatagram = 0x10000;

}  // namespace

bool readRegisterWord(ArvDevice* device, std::uint32_t address, std::uint32_t& value) {
    ErrorSlot error;
    guint32 read = 0;
    if (!arv_device_read_register(device, address, &read, error.out()) || error) return false;
    value = read;
    return true;
}

bool writeRegisterWord(ArvDevice* device, std::uint32_t address, std::uint32_t value) {
    ErrorSlot error;
    return arv_device_write_register(device, address, value, error.out()) && !error;
}

bool hasTestPacket(ArvDevice* device) {
    ArvGcNode* node = arv_device_get_feature(device, kFireTestFeature);
    return ARV_IS_GC_COMMAND(node) || ARV_IS_GC_BOOLEAN(node);
}

TestPacketPort::TestPacketPort(ArvDevice* cameraDevice, const std::string& cameraAddress) : device(cameraDevice) {
    in_addr parsed{};
    if (inet_pton(AF_INET, cameraAddress.c_str(), &parsed) != 1) return;
    camera = parsed.s_addr;
    const std::string local = localAddressFor(cameraAddress);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    if (local.empty() || inet_pton(AF_INET, local.c_str(), &bound.sin_addr) != 1) return;
    socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    socklen_t size = sizeof bound;
    if (socketFd < 0 || ::bind(socketFd, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&bound), &size) != 0 ||
        !readRegisterWord(device, reg::kStreamPort, savedPort) ||
        !readRegisterWord(device, reg::kStreamDestination, savedAddress)) {
        close();
        return;
    }
    pointed = writeRegisterWord(device, reg::kStreamDestination, ntohl(bound.sin_addr.s_addr)) &&
              writeRegisterWord(device, reg::kStreamPort, (savedPort & 0xFFFF0000u) | ntohs(bound.sin_port));
    if (!pointed) close();
}

TestPacketPort::~TestPacketPort() {
    if (pointed) {
        writeRegisterWord(device, reg::kStreamDestination, savedAddress);
        writeRegisterWord(device, reg::kStreamPort, savedPort);
    }
    close();
}

bool TestPacketPort::arrives(std::int64_t size, std::uint16_t* sourcePort) {
    const auto word =
        static_cast<std::uint32_t>(size) | gigevision::kPacketSizeFireTest | gigevision::kPacketSizeDoNotFragment;
    if (!writeRegisterWord(device, reg::kStreamPacketSize, word)) return false;
    const auto expected = static_cast<ssize_t>(size) - static_cast<ssize_t>(gigevision::gvsp::kUdpIpOverhead);
    std::vector<std::uint8_t> datagram(kLargestDatagram);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestPacketWaitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd wait{socketFd, POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got =
            ::recvfrom(socketFd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // An earlier, smaller test packet arriving late is read past, and so
        // is anything that is not the camera's.
        if (got != expected || from.sin_family != AF_INET || from.sin_addr.s_addr != camera) continue;
        if (sourcePort != nullptr) *sourcePort = ntohs(from.sin_port);
        return true;
    }
}

void TestPacketPort::close() {
    if (socketFd >= 0) ::close(socketFd);
    socketFd = -1;
}

}  // namespace camsdk::aravis
