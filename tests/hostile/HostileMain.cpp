// main of the hostile-network suite: into a private network namespace with
// only loopback, the raw sender's socket opened, then (when
// TEVRA_HOSTILE_HOST=unprivileged) CAP_NET_RAW given up for good, so that the
// host streams through ordinary UDP sockets as a user without it does.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostileFixture.h"
#include "LoopbackNamespace.h"
#include "TestMain.h"
#include "TevraCamera.h"

namespace tevratest {

tevratest::GvspForger& forger() {
    static tevratest::GvspForger sender;
    return sender;
}

namespace {

// The holder of HeartbeatTest: opens the camera, grabs, then keeps its
// caller's thread busy without calling the library until it is killed (at
// most a minute).
int hold() {
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera->open(kHeldSerial) != TevraCamera::OK || camera->startGrabbing() != TevraCamera::OK) return 3;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    volatile std::uint64_t spins = 0;
    while (std::chrono::steady_clock::now() < end) spins = spins + 1;
    return 0;
}

}  // namespace
}  // namespace tevratest

int main(int argc, char** argv) {
    tevratest::chooseProvider(tevratest::Provider::Aravis);
    if (const char* role = std::getenv(tevratest::kRoleVariable)) {
        if (std::string(role) == "hold") return tevratest::hold();
        std::fprintf(stderr, "unknown role '%s'\n", role);
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    tevratest::suiteProblem() = tevratest::enterTestNetwork(tevratest::Provider::Aravis, "hostile-network suite", [] {
        std::string problem = tevratest::forger().open();
        const char* host = std::getenv("TEVRA_HOSTILE_HOST");
        if (problem.empty() && host != nullptr && std::string(host) == "unprivileged") {
            problem = tevratest::dropRawSocketCapability();
            // Proof that it is gone: no packet socket can be had any more.
            const int packetSocket = ::socket(AF_PACKET, SOCK_RAW, 0);
            if (problem.empty() && packetSocket >= 0) problem = "CAP_NET_RAW is still held after dropping it";
            if (packetSocket >= 0) ::close(packetSocket);
        }
        return problem;
    });
    return RUN_ALL_TESTS();
}
