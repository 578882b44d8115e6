#pragma once

// GigE Vision's stream protocol (GVSP), as tevra-camsim sends it and the
// tests and benchmarks that read a stream count it. A frame is a block: a
// leader, payload packets, a trailer, each behind an 8-byte header (status,
// block id, then the packet format in the top byte and the packet id in the
// low 24 bits of one word). Every field is big-endian.

#include <cstddef>
#include <cstdint>

namespace gigevision::gvsp {

constexpr std::size_t kHeaderBytes = 8;
// What IPv4 and UDP add to each packet on the wire, on top of the GVSP
// packet: the negotiated packet size counts them.
constexpr std::size_t kUdpIpOverhead = 20 + 8;
constexpr std::size_t kLeaderBytes = 36;
constexpr std::size_t kTrailerBytes = 8;

enum PacketFormat : std::uint8_t {
    kFormatLeader = 1,
    kFormatTrailer = 2,
    kFormatPayload = 3,
};

constexpr std::uint16_t kPayloadTypeImage = 1;
// Set on a payload type whose data ends in chunks ("extended chunk" mode):
// image data, then each chunk followed by its id and length.
constexpr std::uint16_t kPayloadTypeChunkFlag = 0x4000;

}  // namespace gigevision::gvsp
