#pragma once

// Whether a GigE Vision camera has a controller, read from a UDP socket of
// our own: a camera counts only its controller's packets as heartbeats, so
// asking does not keep an abandoned camera held. Header only, for the
// programs that build camsdk/aravis/GvcpProbe.cpp in (the hostile suite,
// tevra-bench-heartbeat).

#include <cstdint>
#include <string>

#include "Gvcp.h"
#include "GvcpProbe.h"

namespace tevratest {

inline bool cameraControlled(const std::string& address) {
    camsdk::aravis::GvcpProbe probe(address);
    std::uint32_t privilege = 0;
    return probe.readRegister(gigevision::reg::kControlPrivilege, privilege, 200, 3) ==
               camsdk::aravis::ProbeAnswer::Value &&
           (privilege & (gigevision::kPrivilegeControl | gigevision::kPrivilegeExclusive)) != 0;
}

}  // namespace tevratest
