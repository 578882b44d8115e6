#pragma once

// An Aravis device (a GObject subclass of ArvDevice) whose register accesses
// go to a RegisterPort in this process, so that Aravis's GenICam parser can
// evaluate a camera's description over the simulator's own memory.

#include <arv.h>

#include <cstddef>
#include <cstdint>

namespace camsim {

class RegisterPort {
public:
    virtual ~RegisterPort() = default;
    virtual void readPort(std::uint64_t address, void* out, std::size_t length) = 0;
    virtual void writePort(std::uint64_t address, const void* data, std::size_t length) = 0;
};

// A new device (one reference, g_object_unref it) over `port`, which must
// outlive it or be replaced first.
ArvDevice* newPortDevice(RegisterPort* port);
void setPortDeviceTarget(ArvDevice* device, RegisterPort* port);

}  // namespace camsim
