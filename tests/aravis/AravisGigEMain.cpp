// main of the GigE Vision simulator tests: first into a private network
// namespace with only loopback (GigE Vision discovery broadcasts on every
// interface it sees), then the tests. Where no such namespace can be made every
// test is skipped with the reason; discovery never runs outside one.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "AravisGigEFixture.h"
#include "LoopbackNamespace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        aravistest::namespaceProblem() = tevratest::enterLoopbackNamespace();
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
