// main of the GigE Vision simulator tests: first into a private network
// namespace with only loopback (GigE Vision discovery broadcasts on every
// interface it sees), then without CAP_NET_RAW (the ordinary user's stream
// path), then the tests. Where no such namespace can be made every
// test is skipped with the reason; discovery never runs outside one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AravisGigEFixture.h"
#include "LoopbackNamespace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        aravistest::namespaceProblem() = tevratest::enterLoopbackNamespace();
        // Stream as an ordinary user does: through UDP sockets, which lose
        // frames unless the provider sets a large receive buffer, rather than
        // the packet socket that only root gets.
        const std::string capability = tevratest::dropRawSocketCapability();
        if (!capability.empty()) std::fprintf(stderr, "keeping CAP_NET_RAW: %s\n", capability.c_str());
        if (!aravistest::namespaceProblem().empty()) {
            std::fprintf(stderr, "no loopback-only network namespace (%s): GigE Vision tests skipped\n",
                         aravistest::namespaceProblem().c_str());
        }
    }
    // The real interfaces, never the Fake one, and nothing simulated.
    setenv("TEVRA_PROVIDERS", "aravis", 1);
    unsetenv("TEVRA_ARAVIS_FAKE");
    return RUN_ALL_TESTS();
}
