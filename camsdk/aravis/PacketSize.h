#pragma once

// The stream packet size of a GigE Vision camera: the largest that the path
// to the camera carries, never above it.
//
// - The top is the camera's range (GevSCPSPacketSize, to its increment) cut
//   to the MTU of the interface that routes to the camera (NetworkPath.h):
//   a packet size counts the IP datagram, so it fits the MTU.
// - The camera is asked to set IP's do-not-fragment flag on its stream
//   packets (the packet size register's bit), so that a packet too large for
//   a link on the way is dropped, visibly, rather than cut into fragments.
// - A camera with a test packet (GevSCPSFireTestPacket) fires one of the top
//   size; if it does not arrive, one of the camera's smallest, then the
//   sizes between by halving, and the largest that arrived is kept.
// - A camera without one (or whose test packets never arrive) gets the top
//   when it keeps the do-not-fragment bit, its confirmation that it sends
//   whole packets of that size or none; otherwise it falls back to a size
//   that every Ethernet path carries (1500 bytes at most), said in one line.

#include <arv.h>

#include <string>

namespace camsdk::aravis {

constexpr unsigned kEthernetPacketSize = 1500;  // what every Ethernet path carries

// Sets the packet size of the camera `device` (at `address`, called `deviceId`
// in log lines) as described above; the size set, or a CAM_E_ status.
int negotiatePacketSize(ArvGvDevice* device, const std::string& deviceId, const std::string& address);

// The packet size the camera streams with, 0 when it cannot be read.
unsigned currentPacketSize(ArvDevice* device);

}  // namespace camsdk::aravis
