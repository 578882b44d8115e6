#include "WireIo.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

namespace camsim::usb3wire {
namespace {

bool writeAll(int fd, iovec* parts, int count) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t written = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        std::size_t left = static_cast<std::size_t>(written);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return true;
}

}  // namespace

bool sendMessage(int fd, Message header, const void* payload, std::size_t length) {
    return sendMessage2(fd, header, payload, length, nullptr, 0);
}

bool sendMessage2(int fd, Message header, const void* first, std::size_t firstLength, const void* second,
                  std::size_t secondLength) {
    header.magic = kMagic;
    header.length = static_cast<std::uint32_t>(firstLength + secondLength);
    iovec parts[3];
    int count = 0;
    parts[count++] = {&header, sizeof header};
    if (firstLength > 0) parts[count++] = {const_cast<void*>(first), firstLength};
    if (secondLength > 0) parts[count++] = {const_cast<void*>(second), secondLength};
    return writeAll(fd, parts, count);
}

bool sendHeader(int fd, Message header) {
    header.magic = kMagic;
    iovec part{&header, sizeof header};
    return writeAll(fd, &part, 1);
}

bool readExact(int fd, void* out, std::size_t length) {
    auto* cursor = static_cast<char*>(out);
    while (length > 0) {
        const ssize_t got = recv(fd, cursor, length, MSG_WAITALL);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        cursor += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool readHeader(int fd, Message& header) {
    if (!readExact(fd, &header, sizeof header)) return false;
    return header.magic == kMagic && header.length <= kMaxPayload;
}

bool skipBytes(int fd, std::size_t length) {
    char scratch[4096];
    while (length > 0) {
        const std::size_t piece = length < sizeof scratch ? length : sizeof scratch;
        if (!readExact(fd, scratch, piece)) return false;
        length -= piece;
    }
    return true;
}

}  // namespace camsim::usb3wire
