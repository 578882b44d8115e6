#pragma once

// What the host's network says about the way to a GigE Vision camera, asked
// of the kernel's routing with a connected UDP socket (connect sends nothing).

#include <string>

namespace camsdk::aravis {

// The local address that reaches the camera at `device` (dotted IPv4); "" when
// there is no route.
std::string localAddressFor(const std::string& device);

// The MTU of the path to `device` (IP_MTU: the route's, else its interface's),
// in bytes; 0 when unknown.
unsigned pathMtuFor(const std::string& device);

}  // namespace camsdk::aravis
