#pragma once

// The one way a test, benchmark or the soak sets up where its cameras come
// from: which provider the camera library lists (chosen before the library
// reads the environment), and, for the programs that run GigE Vision
// discovery, a private network namespace with only loopback first.

#include <cstdint>
#include <string>

namespace tevratest {

enum class Provider {
    Sim,           // the in-process simulated cameras (TEVRA_PROVIDERS=sim)
    Aravis,        // the real interfaces through Aravis, never its Fake one
    AravisFake,    // Aravis's in-process Fake interface alone, no network
    AravisAndSim,  // both: the real interfaces first, then the simulated cameras
};

// Sets TEVRA_PROVIDERS (and TEVRA_ARAVIS_FAKE) for this process and the
// children it starts.
void chooseProvider(Provider provider);

// Enters a loopback-only network namespace (enterLoopbackNamespace) and
// chooses `provider`. Call it first thing in main, while the process has one
// thread. Returns "" on success, otherwise "no loopback-only network
// namespace: " and the reason; the provider is chosen either way.
std::string enterLoopbackNetwork(Provider provider);

// The same for a program that does not run without it (a benchmark): false,
// after saying on stderr that `program` is not run and why; main then
// returns kNotRun.
constexpr int kNotRun = 77;
bool enterLoopbackNetworkOrSay(Provider provider, const char* program);

// A UDP socket bound to `port` on `address` (host byte order), as the
// tests' own responders to GVCP need; -1 when it cannot be had.
int boundUdpSocket(std::uint32_t address, std::uint16_t port);

}  // namespace tevratest
