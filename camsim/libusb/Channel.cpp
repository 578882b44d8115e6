#include "Channel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "WireIo.h"

namespace tevra_libusb {

namespace wire = camsim::usb3wire;

Channel::~Channel() { closeNow(); }

void Channel::closeNow() {
    if (socketFd >= 0) {
        shutdown(socketFd, SHUT_RDWR);
        close(socketFd);
        socketFd = -1;
    }
}

std::uint32_t Channel::connect(const std::string& path, wire::Kind kind, std::uint64_t arg1, Message& reply,
                               std::vector<std::uint8_t>* payload) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return kConnectionLost;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kConnectionLost;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return kConnectionLost;
    }
    Message hello;
    hello.op = static_cast<std::uint32_t>(Op::Hello);
    hello.arg0 = static_cast<std::uint64_t>(kind);
    hello.arg1 = arg1;
    std::vector<std::uint8_t> bytes;
    if (!wire::sendMessage(fd, hello) || !wire::readHeader(fd, reply)) {
        close(fd);
        return kConnectionLost;
    }
    bytes.resize(reply.length);
    if (reply.length > 0 && !wire::readExact(fd, bytes.data(), bytes.size())) {
        close(fd);
        return kConnectionLost;
    }
    if (payload != nullptr) *payload = std::move(bytes);
    socketFd = fd;
    return reply.status;
}

std::uint32_t Channel::request(Op op, std::uint64_t arg0, std::uint64_t arg1, const void* out, std::size_t outLength,
                               std::uint32_t askLength, void* in, std::size_t inCapacity, std::size_t& inLength,
                               Message* replyOut, const std::atomic<bool>* cancelled) {
    inLength = 0;
    std::lock_guard<std::mutex> lock(requestMutex);
    if (socketFd < 0) return kConnectionLost;
    Message header;
    header.op = static_cast<std::uint32_t>(op);
    header.arg0 = arg0;
    header.arg1 = arg1;
    bool sent;
    {
        std::lock_guard<std::mutex> writing(writeMutex);
        // Checked under the lock cancel() sends under, so that a cancel that
        // comes before the request was sent is never lost.
        if (cancelled != nullptr && cancelled->load()) return static_cast<std::uint32_t>(wire::Status::Cancelled);
        if (outLength == 0) {
            // A BulkIn asks for `askLength` bytes in the length field.
            header.length = askLength;
            sent = wire::sendHeader(socketFd, header);
        } else {
            sent = wire::sendMessage(socketFd, header, out, outLength);
        }
    }
    if (!sent) return kConnectionLost;
    Message reply;
    if (!wire::readHeader(socketFd, reply)) return kConnectionLost;
    const std::size_t keep = reply.length < inCapacity ? reply.length : inCapacity;
    if (keep > 0 && !wire::readExact(socketFd, in, keep)) return kConnectionLost;
    if (reply.length > keep && !wire::skipBytes(socketFd, reply.length - keep)) return kConnectionLost;
    inLength = keep;
    if (replyOut != nullptr) *replyOut = reply;
    return reply.status;
}

void Channel::cancel() {
    std::lock_guard<std::mutex> writing(writeMutex);
    if (socketFd < 0) return;
    Message header;
    header.op = static_cast<std::uint32_t>(Op::Cancel);
    wire::sendMessage(socketFd, header);
}

}  // namespace tevra_libusb
