#include "GvcpServer.h"

#include "GigEBootstrap.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

namespace camsim::gige {

namespace {

using namespace gigevision::gvcp;
using gigevision::get16;
using gigevision::get32;
using gigevision::kPacketSizeFireTest;
using gigevision::put32;

constexpr std::size_t kMostReadBytes = 536;

void append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    put32(out.data() + out.size() - 4, value);
}

bool sameSender(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// The bootstrap fields a host may only read: identity and network setup.
bool writeProtected(std::uint32_t address) {
    const bool userName = address >= reg::kUserName && address < reg::kUserName + 16;
    return address < reg::kDiscoveryDataSize && !userName;
}

}  // namespace

GvcpServer::GvcpServer(CameraModel& cameraModel, GvspSender& streamSender, int control, int discovery, bool resend)
    : model(cameraModel), stream(streamSender), controlFd(control), discoveryFd(discovery), resendEnabled(resend) {}

void GvcpServer::serve() {
    for (;;) {
        pollfd fds[2] = {{controlFd, POLLIN, 0}, {discoveryFd, POLLIN, 0}};
        const int ready = ::poll(fds, discoveryFd >= 0 ? 2 : 1, 50);
        if (ready > 0) {
            for (const auto& entry : fds)
                if (entry.fd >= 0 && (entry.revents & POLLIN) != 0) receive(entry.fd);
        }
        checkHeartbeat();
    }
}

void GvcpServer::receive(int fd) {
    std::uint8_t buffer[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t count =
        ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (count >= static_cast<ssize_t>(kHeaderBytes)) handle(buffer, static_cast<std::size_t>(count), from);
}

bool GvcpServer::isController(const sockaddr_in& from) const { return controlled && sameSender(from, controller); }

bool GvcpServer::mayWrite(const sockaddr_in& from) const { return !controlled || isController(from); }

void GvcpServer::sendAck(const sockaddr_in& to, std::uint16_t status, std::uint16_t command, std::uint16_t id,
                         const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> ack(kHeaderBytes);
    ack[0] = static_cast<std::uint8_t>(status >> 8);
    ack[1] = static_cast<std::uint8_t>(status);
    ack[2] = static_cast<std::uint8_t>(ackOf(command) >> 8);
    ack[3] = static_cast<std::uint8_t>(ackOf(command));
    ack[4] = static_cast<std::uint8_t>(data.size() >> 8);
    ack[5] = static_cast<std::uint8_t>(data.size());
    ack[6] = static_cast<std::uint8_t>(id >> 8);
    ack[7] = static_cast<std::uint8_t>(id);
    ack.insert(ack.end(), data.begin(), data.end());
    ::sendto(controlFd, ack.data(), ack.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void GvcpServer::handle(const std::uint8_t* packet, std::size_t length, const sockaddr_in& from) {
    if (packet[0] != kCommandKey) return;
    const bool ackRequired = (packet[1] & kAckRequired) != 0;
    const std::uint16_t command = get16(packet + 2);
    const std::size_t dataLength = std::min<std::size_t>(get16(packet + 4), length - kHeaderBytes);
    const std::uint16_t id = get16(packet + 6);
    const std::uint8_t* data = packet + kHeaderBytes;
    // Another host's command is answered as things stand now: a controller
    // whose time-out ran out while this thread was held off is gone first.
    if (isController(from)) {
        controllerSeen = std::chrono::steady_clock::now();
    } else {
        checkHeartbeat();
    }

    std::vector<std::uint8_t> answer;
    std::uint16_t status = kSuccess;
    switch (command) {
        case kDiscovery: {
            answer.resize(reg::kDiscoveryDataSize);
            model.read(0, answer.data(), answer.size());
            sendAck(from, kSuccess, command, id, answer);
            return;
        }
        case kPacketResend: {
            // With extended ids the block id is a 64-bit word after the
            // packet ids; this camera's block ids fit in its low 16 bits.
            const bool extended = (packet[1] & kExtendedIds) != 0;
            if (resendEnabled && dataLength >= (extended ? 20u : 12u))
                stream.resend(static_cast<std::uint16_t>(extended ? get32(data + 16) : get32(data)),
                              get32(data + 4) & 0x00ffffff, get32(data + 8) & 0x00ffffff);
            return;  // no acknowledge: the packets are the answer
        }
        case kReadRegister: {
            for (std::size_t at = 0; at + 4 <= dataLength; at += 4) {
                const std::uint32_t address = get32(data + at);
                if (address % 4 != 0) {
                    status = kBadAlignment;
                    break;
                }
                append32(answer, readWord(model, address));
            }
            break;
        }
        case kWriteRegister: {
            std::uint32_t written = 0;
            for (std::size_t at = 0; at + 8 <= dataLength; at += 8) {
                const std::uint32_t address = get32(data + at);
                const std::uint32_t value = get32(data + at + 4);
                status = address % 4 != 0 ? std::uint16_t{kBadAlignment} : writeWord(address, value, from);
                if (status != kSuccess) break;
                ++written;
            }
            append32(answer, written & 0xffff);
            break;
        }
        case kReadMemory: {
            if (dataLength < 8) {
                status = kInvalidParameter;
                break;
            }
            const std::uint32_t address = get32(data);
            const std::uint32_t count = get32(data + 4) & 0xffff;
            if (count > kMostReadBytes) {
                status = kInvalidParameter;
                break;
            }
            append32(answer, address);
            answer.resize(4 + count);
            model.read(address, answer.data() + 4, count);
            break;
        }
        case kWriteMemory: {
            if (dataLength < 4) {
                status = kInvalidParameter;
                break;
            }
            const std::uint32_t address = get32(data);
            const std::uint8_t* bytes = data + 4;
            const std::size_t count = dataLength - 4;
            std::uint32_t written = 0;
            if (!mayWrite(from)) {
                status = kAccessDenied;
            } else if (address < reg::kBootstrapEnd && address % 4 == 0 && count % 4 == 0) {
                // Word by word, so that the transport's own registers react.
                for (std::size_t at = 0; status == kSuccess && at < count; at += 4) {
                    status = writeWord(address + static_cast<std::uint32_t>(at), get32(bytes + at), from);
                    if (status == kSuccess) written += 4;
                }
            } else {
                model.write(address, bytes, count);
                written = static_cast<std::uint32_t>(count);
            }
            append32(answer, written & 0xffff);
            break;
        }
        default: status = kNotImplemented; break;
    }
    if (ackRequired || status != kSuccess)
        sendAck(from, status, command, id, status == kSuccess ? answer : std::vector<std::uint8_t>{});
}

std::uint16_t GvcpServer::writeWord(std::uint32_t address, std::uint32_t value, const sockaddr_in& from) {
    if (address == reg::kControlPrivilege) {
        if (controlled && !isController(from)) return kAccessDenied;
        if (value == 0) {
            if (controlled) releaseControl();
            return kSuccess;
        }
        controlled = true;
        controller = from;
        controllerSeen = std::chrono::steady_clock::now();
        storeWord(model, address, value);
        return kSuccess;
    }
    if (!mayWrite(from)) return kAccessDenied;
    if (writeProtected(address)) return kWriteProtect;
    switch (address) {
        case reg::kStreamPacketSize:
            storeWord(model, address, value & ~kPacketSizeFireTest);
            if ((value & kPacketSizeFireTest) != 0) stream.sendTestPacket(value & 0xffff);
            return kSuccess;
        case reg::kTimestampControl: {
            if ((value & 1u) != 0) model.resetClock();
            if ((value & 2u) != 0) {
                const std::uint64_t ticks = deviceTicks(model, model.clockNs());
                storeWord(model, reg::kTimestampValueHigh, static_cast<std::uint32_t>(ticks >> 32));
                storeWord(model, reg::kTimestampValueLow, static_cast<std::uint32_t>(ticks));
            }
            return kSuccess;
        }
        case reg::kStreamPort:
            storeWord(model, address, value);
            if ((value & 0xffff) == 0) stream.forget();
            return kSuccess;
        default: {
            // Any other register, the description's own among them.
            std::uint8_t bytes[4];
            put32(bytes, value);
            model.write(address, bytes, sizeof bytes);
            return kSuccess;
        }
    }
}

void GvcpServer::checkHeartbeat() {
    if (!controlled) return;
    const auto timeout = std::chrono::milliseconds(readWord(model, reg::kHeartbeatTimeout));
    if (std::chrono::steady_clock::now() - controllerSeen <= timeout) return;
    // A command still waiting in the socket came in time: this thread, not
    // the controller, was late (a busy machine can hold it off for longer
    // than the time-out). The next round reads it and renews the privilege.
    pollfd pending{controlFd, POLLIN, 0};
    if (::poll(&pending, 1, 0) > 0 && (pending.revents & POLLIN) != 0) return;
    releaseControl();
}

void GvcpServer::releaseControl() {
    // As a camera does when its controller goes: acquisition stops and the
    // stream channel closes.
    controlled = false;
    storeWord(model, reg::kControlPrivilege, 0);
    model.stopAcquisition();
    storeWord(model, reg::kStreamPort, 0);
    storeWord(model, reg::kStreamDestination, 0);
    stream.forget();
}

}  // namespace camsim::gige
