#pragma once

// Reads GigE Vision bootstrap registers over a UDP socket of our own, with
// short time-outs, beside Aravis's control channel rather than through it.
//
// Aravis's own reads wait out its retries (five tries of 500 ms in the Debian
// build) and hold its control channel's lock while they do; asking for
// control of a camera that another application holds, or talking to a camera
// that died, costs seconds there. A register read needs no control: every
// camera answers it from anyone, so a probe of our own tells within a fraction
// of a second whether the camera answers and who controls it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Gvcp.h"

namespace camsdk::aravis {

// How a camera answered a register read.
enum class ProbeAnswer {
    Value,    // the register's value
    Refused,  // an error status (a camera held exclusively refuses even reads)
    Silent,   // nothing within the time-out, or the host has no such port
};

// What one datagram of `bytes` says to the read-register request `requestId`:
// the register's value, the camera's refusal, or Silent when it is no answer
// to that request (too short, another command, a late answer to an earlier
// one), so the probe waits on. `value` and `refusal` are set only when it
// says so.
ProbeAnswer readAnswer(const std::uint8_t* datagram, std::size_t bytes, std::uint16_t requestId, std::uint32_t& value,
                       std::uint16_t& refusal);

class GvcpProbe {
public:
    // `address` is the camera's IPv4 address in dotted form; `localAddress`,
    // when given, the host interface's (as Aravis's own control channel
    // binds to it), so that the reads leave by the same interface on a host
    // with several; otherwise the routing table picks it.
    explicit GvcpProbe(const std::string& address, const std::string& localAddress = std::string());
    ~GvcpProbe();
    GvcpProbe(const GvcpProbe&) = delete;
    GvcpProbe& operator=(const GvcpProbe&) = delete;

    // False when no socket could be made for the address (the reason logged).
    bool usable() const { return socketFd >= 0; }

    // Reads one register, asking up to `attempts` times while the camera is
    // silent, each time waiting up to `timeoutMs`. `value` is set for
    // ProbeAnswer::Value; `refusal` gets the camera's status for Refused.
    ProbeAnswer readRegister(std::uint32_t address, std::uint32_t& value, unsigned timeoutMs, unsigned attempts = 1);
    ProbeAnswer readRegister(std::uint32_t address, std::uint32_t& value, std::uint16_t& refusal, unsigned timeoutMs,
                             unsigned attempts = 1);

private:
    ProbeAnswer readOnce(std::uint32_t address, std::uint32_t& value, std::uint16_t& refusal, unsigned timeoutMs);

    int socketFd = -1;
    std::uint16_t nextRequestId = 1;
};

// "control" / "exclusive" / "control with switchover" for a privilege value.
std::string describePrivilege(std::uint32_t privilege);

}  // namespace camsdk::aravis
