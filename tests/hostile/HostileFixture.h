#pragma once

// The hostile-network suite: tevra-camsim streams on 127.0.0.2 while a raw
// sender (GvspForger.h) throws datagrams at the host's stream port, as the
// camera itself, as another address, or as the camera's address from another
// port. main (HostileMain.cpp) enters a loopback-only network namespace,
// opens the raw socket and, for the unprivileged build of the suite, drops
// CAP_NET_RAW so that the host streams as an ordinary user does.

#include <gtest/gtest.h>

#include <string>

#include "CamsimProcess.h"
#include "GvspForger.h"
#include "TestMain.h"

namespace tevratest {

constexpr const char* kCameraAddress = "127.0.0.2";
constexpr std::uint32_t kCameraIp = 0x7F000002;
constexpr std::uint32_t kStrangerIp = 0x7F000003;
constexpr std::uint32_t kHostIp = 0x7F000001;  // where Aravis binds the stream socket on loopback

// The environment variable that makes the test binary the holder of
// HeartbeatTest: "hold" opens kHeldSerial, grabs, and spins on its caller's
// thread until killed.
constexpr const char* kRoleVariable = "TEVRA_HOSTILE_ROLE";
constexpr const char* kHeldSerial = "HEARTBEAT";

// Set up by main: the sender (and suiteProblem(), TestMain.h).
tevratest::GvspForger& forger();

}  // namespace tevratest
