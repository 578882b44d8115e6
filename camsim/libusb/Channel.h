#pragma once

// One connection of the test libusb to a simulated camera (../UsbWire.h):
// requests and their replies in order, under a lock; a Cancel may be written
// beside a request that waits.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "UsbWire.h"

namespace tevra_libusb {

using camsim::usb3wire::Message;
using camsim::usb3wire::Op;
using camsim::usb3wire::Status;

// Outcome of a request that did not reach a reply.
constexpr std::uint32_t kConnectionLost = 0xffffffff;

class Channel {
public:
    Channel() = default;
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Connects to `path` and says hello as `kind` (with `arg1` for a Data
    // connection). Returns the reply's status, or kConnectionLost when no
    // simulator listens there; `reply` gets the Hello reply and
    // `payload` its bytes.
    std::uint32_t connect(const std::string& path, camsim::usb3wire::Kind kind, std::uint64_t arg1, Message& reply,
                          std::vector<std::uint8_t>* payload = nullptr);

    // Sends a request and reads its reply; the reply's payload goes to `in`
    // (at most `inCapacity` bytes, the rest dropped) and its length to
    // `inLength`. Returns the reply status or kConnectionLost. A request
    // whose `cancelled` flag is set by the time it would be sent is not sent
    // and answers Cancelled: cancel() then has no request to end, and the
    // simulator ignores the Cancel it got.
    std::uint32_t request(Op op, std::uint64_t arg0, std::uint64_t arg1, const void* out, std::size_t outLength,
                          std::uint32_t askLength, void* in, std::size_t inCapacity, std::size_t& inLength,
                          Message* replyOut = nullptr, const std::atomic<bool>* cancelled = nullptr);

    // Asks the simulator to end the request that waits (Data connections).
    // Set the request's `cancelled` flag first: a request not yet sent is
    // then never sent.
    void cancel();

    int fd() const { return socketFd; }
    bool open() const { return socketFd >= 0; }
    void closeNow();

private:
    int socketFd = -1;
    std::mutex requestMutex;  // one request and its reply at a time
    std::mutex writeMutex;    // whole messages on the socket
};

}  // namespace tevra_libusb
