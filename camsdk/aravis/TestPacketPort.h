#pragma once

// A GigE Vision camera's test packet (GevSCPSFireTestPacket): one datagram of
// the packet size that the stream channel sends when asked, used to find the
// largest packet size the path carries (PacketSize.h) and, from a camera that
// does not report its stream source port, which port its stream comes from
// (StreamGuard.h). It leaves the stream channel, so it comes from the stream's
// own source address and port.

#include <arv.h>

#include <cstdint>
#include <string>

namespace camsdk::aravis {

constexpr unsigned kTestPacketWaitMs = 200;  // a test packet arrives within this

// One bootstrap register of `device` through Aravis's control channel; false
// when the camera does not answer or refuses.
bool readRegisterWord(ArvDevice* device, std::uint32_t address, std::uint32_t& value);
bool writeRegisterWord(ArvDevice* device, std::uint32_t address, std::uint32_t value);

// Whether the camera's description offers a test packet.
bool hasTestPacket(ArvDevice* device);

// A UDP socket for test packets on the host's interface to the camera, with
// the camera's stream channel pointed at it for as long as it lives (the
// stream channel's destination is given back at the end).
class TestPacketPort {
public:
    // `cameraAddress` in dotted form.
    TestPacketPort(ArvDevice* cameraDevice, const std::string& cameraAddress);
    ~TestPacketPort();
    TestPacketPort(const TestPacketPort&) = delete;
    TestPacketPort& operator=(const TestPacketPort&) = delete;

    bool usable() const { return socketFd >= 0; }

    // Whether a test packet of `size` bytes (IP header included) arrives from
    // the camera's address when asked for; its source port in `sourcePort`
    // when it does. Datagrams of another size or from another address are
    // read past.
    bool arrives(std::int64_t size, std::uint16_t* sourcePort = nullptr);

private:
    void close();

    ArvDevice* const device;
    std::uint32_t camera = 0;  // IPv4, network order
    int socketFd = -1;
    bool pointed = false;
    std::uint32_t savedPort = 0;
    std::uint32_t savedAddress = 0;
};

}  // namespace camsdk::aravis
