#include "GvspForger.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Gvsp.h"

namespace tevratest {
namespace {

void put16(Datagram& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void put32(Datagram& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value >> 16));
    put16(out, static_cast<std::uint16_t>(value));
}

}  // namespace

std::string GvspForger::open() {
    fd.reset(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW));
    if (fd.get() < 0) return std::string("raw socket: ") + std::strerror(errno);
    return std::string();
}

bool GvspForger::send(const Endpoint& from, const Endpoint& to, const Datagram& payload) const {
    Datagram packet(sizeof(iphdr) + sizeof(udphdr));
    auto* ip = reinterpret_cast<iphdr*>(packet.data());
    ip->version = 4;
    ip->ihl = 5;
    ip->ttl = 64;
    ip->protocol = IPPROTO_UDP;
    ip->tot_len = htons(static_cast<std::uint16_t>(packet.size() + payload.size()));
    ip->saddr = htonl(from.address);
    ip->daddr = htonl(to.address);  // the kernel fills in the checksum and id
    auto* udp = reinterpret_cast<udphdr*>(packet.data() + sizeof(iphdr));
    udp->source = htons(from.port);
    udp->dest = htons(to.port);
    udp->len = htons(static_cast<std::uint16_t>(sizeof(udphdr) + payload.size()));
    udp->check = 0;  // none: allowed for UDP over IPv4
    packet.insert(packet.end(), payload.begin(), payload.end());
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(to.address);
    return ::sendto(fd.get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                    sizeof target) == static_cast<ssize_t>(packet.size());
}

Datagram gvspPacket(const GvspIds& ids, std::uint8_t contentType, const Datagram& body) {
    Datagram out;
    put16(out, 0);  // status: success
    if (ids.extended) {
        put16(out, 0);  // flags
        put32(out, (0x80u << 24) | (std::uint32_t{contentType} << 24));
        put32(out, static_cast<std::uint32_t>(ids.block >> 32));
        put32(out, static_cast<std::uint32_t>(ids.block));
        put32(out, ids.packet);
    } else {
        put16(out, static_cast<std::uint16_t>(ids.block));
        put32(out, (std::uint32_t{contentType} << 24) | (ids.packet & 0x00FFFFFFu));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Datagram gvspImageLeader(const GvspIds& ids, std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height) {
    Datagram body;
    put16(body, 0);  // flags
    put16(body, gigevision::gvsp::kPayloadTypeImage);
    put32(body, 0);  // timestamp
    put32(body, 0);
    put32(body, pixelFormat);
    put32(body, width);
    put32(body, height);
    put32(body, 0);  // offsets
    put32(body, 0);
    put16(body, 0);  // padding
    put16(body, 0);
    return gvspPacket(ids, gigevision::gvsp::kFormatLeader, body);
}

Datagram gvspImageTrailer(const GvspIds& ids, std::uint32_t height) {
    Datagram body;
    put16(body, 0);  // reserved
    put16(body, gigevision::gvsp::kPayloadTypeImage);
    put32(body, height);
    return gvspPacket(ids, gigevision::gvsp::kFormatTrailer, body);
}

}  // namespace tevratest
