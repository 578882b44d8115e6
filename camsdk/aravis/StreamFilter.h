#pragma once

// The kernel filter on a GigE Vision stream socket (classic BPF, attached
// with SO_ATTACH_FILTER as capture tools do). Aravis reads every datagram
// that reaches its stream port and trusts the GVSP header it finds there: a
// trailer claiming packet id 0xFFFFFFF0 makes it allocate a table of 2^32
// entries and abort the process. The filter admits only datagrams that
// - come from the camera's address and its stream source port (the one it
//   reports in register SCSP, 0x0D1C, or its test packet's: StreamGuard.h;
//   any port when neither says);
// - are no longer than the negotiated packet size less the IP header, and
//   hold at least a whole GVSP header (8 bytes, 20 with extended ids);
// - carry a packet id no higher than the camera's payload can need (leader,
//   data packets of the packet size, trailer).
// Everything else is dropped in the kernel, before Aravis sees it.

#include <linux/filter.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Gvsp.h"

namespace camsdk::aravis {

constexpr std::uint32_t kIpHeaderBytes = 20;
constexpr std::uint32_t kUdpHeaderBytes = 8;
constexpr std::uint32_t kGvspHeaderBytes = gigevision::gvsp::kHeaderBytes;
constexpr std::uint32_t kGvspExtendedHeaderBytes = 20;

struct StreamFilterRules {
    std::uint32_t cameraAddress = 0;  // IPv4, host order
    std::uint16_t sourcePort = 0;     // the camera's stream source port; 0: any
    std::uint32_t packetSize = 0;     // GevSCPSPacketSize: IP header to the end of the GVSP payload
    std::uint64_t payloadBytes = 0;   // the camera's PayloadSize
};

// The highest packet id a block of `payloadBytes` in packets of `packetSize`
// can carry (the trailer's), counting data packets with the extended header.
std::uint32_t highestPacketId(std::uint32_t packetSize, std::uint64_t payloadBytes);

// The filter program for `rules`; empty when the rules cannot describe a
// stream (packet size too small to carry a header).
std::vector<sock_filter> streamFilterProgram(const StreamFilterRules& rules);

// Attaches the program to the UDP socket `fd`; "" on success, otherwise why not.
std::string attachStreamFilter(int fd, const StreamFilterRules& rules);

}  // namespace camsdk::aravis
