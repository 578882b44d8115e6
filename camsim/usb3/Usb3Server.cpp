#include "Usb3Server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "U3vProtocol.h"
#include "WireIo.h"

namespace camsim::usb3 {
namespace {

using usb3wire::Kind;
using usb3wire::Message;
using usb3wire::Op;
using usb3wire::Status;

bool reply(int fd, Op op, Status status, const void* payload = nullptr, std::size_t length = 0, std::uint64_t arg0 = 0,
           std::uint64_t arg1 = 0) {
    Message header;
    header.op = static_cast<std::uint32_t>(op);
    header.status = static_cast<std::uint32_t>(status);
    header.arg0 = arg0;
    header.arg1 = arg1;
    return usb3wire::sendMessage(fd, header, payload, length);
}

bool readPayload(int fd, const Message& header, std::vector<std::uint8_t>& out) {
    out.resize(header.length);
    return header.length == 0 || usb3wire::readExact(fd, out.data(), out.size());
}

}  // namespace

Usb3Server::Usb3Server(Usb3Device& served) : device(served) {}

Usb3Server::~Usb3Server() {
    stop();
    dropHostConnections();
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int fd : hostConnections) shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : workers) worker.thread.join();
    if (listenFd >= 0) close(listenFd);
    if (wakeFd >= 0) close(wakeFd);
    if (!socketPath.empty()) unlink(socketPath.c_str());
}

bool Usb3Server::listen(const std::string& path, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wakeFd = eventfd(0, EFD_CLOEXEC);
    if (listenFd < 0 || wakeFd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    unlink(path.c_str());
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd, 16) != 0) {
        error = "cannot listen at " + path + ": " + std::strerror(errno);
        return false;
    }
    socketPath = path;
    return true;
}

void Usb3Server::run() {
    while (!stopping.load()) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) break;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->finished->load()) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
        auto finished = std::make_shared<std::atomic<bool>>(false);
        workers.push_back({std::thread([this, fd, finished] {
                               serve(fd);
                               finished->store(true);
                           }),
                           finished});
    }
}

void Usb3Server::stop() {
    stopping.store(true);
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }
}

void Usb3Server::track(int fd, bool add) {
    std::lock_guard<std::mutex> lock(mutex);
    if (add) {
        hostConnections.insert(fd);
    } else {
        hostConnections.erase(fd);
    }
}

void Usb3Server::dropHostConnections() {
    std::lock_guard<std::mutex> lock(mutex);
    for (int fd : hostConnections) shutdown(fd, SHUT_RDWR);
}

void Usb3Server::serve(int fd) {
    Message hello;
    if (!usb3wire::readHeader(fd, hello) || hello.op != static_cast<std::uint32_t>(Op::Hello) ||
        !usb3wire::skipBytes(fd, hello.length)) {
        close(fd);
        return;
    }
    const auto kind = static_cast<Kind>(hello.arg0);
    if (kind == Kind::Admin) {
        serveAdmin(fd);
        close(fd);
        return;
    }
    track(fd, true);
    const std::uint64_t plug = device.plugNumber();
    if (plug == 0) {
        reply(fd, Op::Hello, Status::NoDevice);
    } else if (kind == Kind::Describe) {
        std::vector<std::uint8_t> bytes = deviceDescriptor();
        const std::vector<std::uint8_t> configuration = configurationDescriptor();
        bytes.insert(bytes.end(), configuration.begin(), configuration.end());
        reply(fd, Op::Hello, Status::Ok, bytes.data(), bytes.size(), plug);
    } else if (kind == Kind::Control) {
        const Token token = nextToken.fetch_add(1);
        {
            std::lock_guard<std::mutex> lock(mutex);
            liveControls.insert(token);
        }
        if (reply(fd, Op::Hello, Status::Ok, nullptr, 0, plug, token)) serveControl(fd, token, plug);
        {
            std::lock_guard<std::mutex> lock(mutex);
            liveControls.erase(token);
        }
        device.releaseAll(token);
    } else if (kind == Kind::Data) {
        bool known;
        {
            std::lock_guard<std::mutex> lock(mutex);
            known = liveControls.count(hello.arg1) != 0;
        }
        if (!known) {
            reply(fd, Op::Hello, Status::Invalid);
        } else if (reply(fd, Op::Hello, Status::Ok, nullptr, 0, plug, hello.arg1)) {
            serveData(fd, hello.arg1, plug);
        }
    } else {
        reply(fd, Op::Hello, Status::Invalid);
    }
    track(fd, false);
    close(fd);
}

void Usb3Server::serveControl(int fd, Token token, std::uint64_t plug) {
    AckQueue acks;
    std::vector<std::uint8_t> payload;
    Message request;
    while (usb3wire::readHeader(fd, request)) {
        const auto op = static_cast<Op>(request.op);
        // A BulkIn's length is what it asks for; every other request carries its bytes.
        if (op == Op::BulkIn) {
            payload.clear();
        } else if (!readPayload(fd, request, payload)) {
            return;
        }
        if (!device.pluggedAs(plug)) {
            reply(fd, op, Status::NoDevice);
            return;
        }
        bool sent = true;
        switch (op) {
            case Op::Claim: sent = reply(fd, op, device.claim(token, static_cast<std::uint8_t>(request.arg0))); break;
            case Op::Release:
                device.release(token, static_cast<std::uint8_t>(request.arg0));
                sent = reply(fd, op, Status::Ok);
                break;
            case Op::ControlTransfer: {
                std::uint8_t setup[8];
                putLe(setup, request.arg0, 8);
                const Status status = device.control(setup, payload);
                sent =
                    reply(fd, op, status, payload.data(), (setup[0] & 0x80) != 0 ? payload.size() : 0, payload.size());
                break;
            }
            case Op::BulkOut: {
                if (request.arg0 != kControlOutEndpoint) {
                    sent = reply(fd, op, Status::Invalid);
                    break;
                }
                const Status status = device.command(token, payload.data(), payload.size(), acks);
                sent = reply(fd, op, status, nullptr, 0, status == Status::Ok ? payload.size() : 0);
                break;
            }
            case Op::BulkIn: {
                if (request.arg0 != kControlInEndpoint) {
                    sent = reply(fd, op, Status::Invalid);
                    break;
                }
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.arg1);
                if (!acks.empty() && acks.front().readyAt > std::chrono::steady_clock::now()) {
                    std::this_thread::sleep_until(request.arg1 == 0 ? acks.front().readyAt
                                                                    : std::min(acks.front().readyAt, deadline));
                }
                if (acks.empty() || acks.front().readyAt > std::chrono::steady_clock::now()) {
                    if (request.arg1 > 0 && acks.empty()) std::this_thread::sleep_until(deadline);
                    sent = reply(fd, op, Status::Timeout);
                    break;
                }
                std::vector<std::uint8_t> ack = std::move(acks.front().bytes);
                acks.pop_front();
                if (ack.size() > request.length) ack.resize(request.length);  // the rest is lost, as on overflow
                sent = reply(fd, op, Status::Ok, ack.data(), ack.size());
                break;
            }
            case Op::ClearHalt: sent = reply(fd, op, device.clearHalt(static_cast<std::uint8_t>(request.arg0))); break;
            default: sent = reply(fd, op, Status::Invalid); break;
        }
        if (!sent) return;
    }
}

void Usb3Server::serveData(int fd, Token token, std::uint64_t plug) {
    Message request;
    while (usb3wire::readHeader(fd, request)) {
        const auto op = static_cast<Op>(request.op);
        if (op == Op::Cancel) continue;  // came after its transfer ended
        if (op != Op::BulkIn || request.arg0 != kStreamInEndpoint) {
            reply(fd, op, Status::Invalid);
            return;
        }
        if (!device.pluggedAs(plug)) {
            reply(fd, op, Status::NoDevice);
            return;
        }
        const Status access = device.streamAccess(token);
        if (access != Status::Ok) {
            if (!reply(fd, op, access)) return;
            continue;
        }
        bool cancelled = false;
        bool broken = false;
        auto interrupted = [&] {
            if (!device.pluggedAs(plug)) return true;
            pollfd check{fd, POLLIN, 0};
            if (poll(&check, 1, 0) <= 0) return false;
            Message next;
            if (!usb3wire::readHeader(fd, next) || next.op != static_cast<std::uint32_t>(Op::Cancel)) {
                broken = true;
            } else {
                cancelled = true;
            }
            return true;
        };
        StreamSlice slice;
        const bool got =
            device.stream().take(request.length, std::chrono::milliseconds(request.arg1), interrupted, slice);
        if (broken) return;
        Status status = Status::Ok;
        if (!got) status = cancelled ? Status::Cancelled : device.pluggedAs(plug) ? Status::Timeout : Status::NoDevice;
        if (!reply(fd, op, status, got ? slice.data : nullptr, got ? slice.size : 0)) return;
    }
}

void Usb3Server::serveAdmin(int fd) {
    Message request;
    while (usb3wire::readHeader(fd, request) && usb3wire::skipBytes(fd, request.length)) {
        const auto op = static_cast<Op>(request.op);
        switch (op) {
            case Op::Unplug:
                device.unplug();
                dropHostConnections();
                break;
            case Op::Plug: device.plug(); break;
            case Op::ResponseDelay: device.setResponseDelay(std::chrono::milliseconds(request.arg0)); break;
            default: reply(fd, op, Status::Invalid); return;
        }
        if (!reply(fd, op, Status::Ok, nullptr, 0, device.plugNumber())) return;
    }
}

}  // namespace camsim::usb3
