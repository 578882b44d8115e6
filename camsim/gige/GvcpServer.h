#pragma once

// The control channel of one GigE Vision camera: answers GVCP commands on
// its own socket and on the limited-broadcast discovery socket, and keeps the
// control privilege of one host at a time, lost when its heartbeat stops.

#include "CameraModel.h"
#include "GvspSender.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace camsim::gige {

class GvcpServer {
public:
    GvcpServer(CameraModel& model, GvspSender& stream, int controlFd, int discoveryFd, bool resend);

    // Serves until the process ends.
    [[noreturn]] void serve();

private:
    void receive(int fd);
    void handle(const std::uint8_t* packet, std::size_t length, const sockaddr_in& from);
    void checkHeartbeat();
    void releaseControl();
    bool mayWrite(const sockaddr_in& from) const;
    bool isController(const sockaddr_in& from) const;
    // A host's write of one register word: the transport's own registers
    // react here, the others go to the model. Its GVCP status.
    std::uint16_t writeWord(std::uint32_t address, std::uint32_t value, const sockaddr_in& from);
    void sendAck(const sockaddr_in& to, std::uint16_t status, std::uint16_t command, std::uint16_t id,
                 const std::vector<std::uint8_t>& data);

    CameraModel& model;
    GvspSender& stream;
    const int controlFd;
    const int discoveryFd;
    const bool resendEnabled;

    bool controlled = false;
    sockaddr_in controller{};
    std::chrono::steady_clock::time_point controllerSeen;
};

}  // namespace camsim::gige
