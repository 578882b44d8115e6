#pragma once

// A raw GVSP sender for the hostile-network tests: datagrams of any content
// from any IPv4 source address and port (a raw socket, IP_HDRINCL), so that a
// test can speak as the camera itself, as another address, or as the
// camera's address from another port. Open it while the process still has
// CAP_NET_RAW; the socket keeps working after the capability is dropped.
// Only ever inside a loopback-only network namespace.

#include <cstdint>
#include <string>
#include <vector>

#include "UniqueFd.h"

namespace tevratest {

using Datagram = std::vector<std::uint8_t>;

struct Endpoint {
    std::uint32_t address = 0;  // host order
    std::uint16_t port = 0;
};

class GvspForger {
public:
    // "" on success, otherwise why the raw socket cannot be had.
    std::string open();
    bool usable() const { return fd.get() >= 0; }
    // Sends `payload` as one UDP datagram from `from` to `to`.
    bool send(const Endpoint& from, const Endpoint& to, const Datagram& payload) const;

private:
    UniqueFd fd;
};

// GVSP packets, standard (16-bit block id, 24-bit packet id) or extended
// (64-bit block id, 32-bit packet id) header.
struct GvspIds {
    std::uint64_t block = 0;
    std::uint32_t packet = 0;
    bool extended = false;
};

// A header of `contentType` (gigevision/Gvsp.h's formats, or any other
// value) followed by `body`.
Datagram gvspPacket(const GvspIds& ids, std::uint8_t contentType, const Datagram& body);
// An image leader: payload type image, pixel format, width, height.
Datagram gvspImageLeader(const GvspIds& ids, std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height);
// A trailer of an image block of `height` lines.
Datagram gvspImageTrailer(const GvspIds& ids, std::uint32_t height);

}  // namespace tevratest
