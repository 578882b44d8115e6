#pragma once

// GigE Vision discovery of our own, for a search that ends at one camera.
//
// Aravis's listing (arv_update_device_list) waits until no camera has
// answered for a whole second, however soon the camera sought answered; its
// search by name (arv_open_device) first resolves the name as a host name.
// This sends the discovery command as Aravis does (a limited broadcast from
// every IPv4 interface that is up and not point-to-point, else the
// interface's own broadcast address) and reads the answers one by one, so
// that a caller can stop at the camera it looks for; a search that finds
// nothing waits as long as Aravis's listing does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace camsdk::aravis {

// What a camera's discovery acknowledge tells, as Aravis lists it.
struct DiscoveredCamera {
    std::string serial;  // the MAC address when the camera's serial is empty, as Aravis does
    std::string vendor;
    std::string model;
    std::string userName;
    std::string firmwareVersion;
    std::string macAddress;        // aa:bb:cc:dd:ee:ff
    std::string address;           // the camera's current IPv4 address, dotted
    std::string interfaceAddress;  // the host's address that the answer came to
};

// The camera that one datagram of `bytes` describes, when it is a successful
// discovery acknowledge to request id 0xffff with the whole discovery data;
// false for anything else (short, another command, an error status).
bool readDiscoveryAck(const std::uint8_t* datagram, std::size_t bytes, DiscoveredCamera& camera);

class GigEDiscovery {
public:
    // Aravis's wait for further answers (ARV_GV_INTERFACE_DISCOVERY_TIMEOUT_MS).
    static constexpr unsigned kQuietMs = 1000;

    // One socket per interface, bound to its address.
    GigEDiscovery();
    ~GigEDiscovery();
    GigEDiscovery(const GigEDiscovery&) = delete;
    GigEDiscovery& operator=(const GigEDiscovery&) = delete;

    // Sends the discovery command on every interface; the answers queue up
    // until collect reads them.
    void send();

    // Hands each camera that answers, once (a camera heard on two interfaces
    // counts once), to `take`, until `take` returns true (returns true then)
    // or `quietMs` pass without an answer (returns false).
    bool collect(const std::function<bool(const DiscoveredCamera&)>& take, unsigned quietMs = kQuietMs);

private:
    struct Socket {
        int fd = -1;
        std::string interfaceAddress;
        std::uint32_t broadcast = 0;  // the interface's broadcast address, host order; 0 for none
    };
    std::vector<Socket> sockets;
    std::vector<std::string> seen;  // MAC addresses already handed out
};

}  // namespace camsdk::aravis
