// main of the reconnect tests against a GigE Vision camera simulator run as a
// process of its own: first into a private network namespace with only
// loopback (GigE Vision discovery broadcasts on every interface), then the
// tests. Where no such namespace can be made, or the simulator is not
// installed, every test is skipped with the reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LoopbackNamespace.h"
#include "Processes.h"
#include "ReconnectGigEFixture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        std::string& problem = reconnecttest::gigeProblem();
        problem = tevratest::enterLoopbackNamespace();
        if (!problem.empty()) {
            problem = "no loopback-only network namespace: " + problem;
        } else if (tevratest::runCommand({tevratest::kFakeCameraProgram, "--help"}) != 0) {
            problem = std::string(tevratest::kFakeCameraProgram) + " does not run (Debian package aravis-tools)";
        }
    }
    // The real interfaces, never the Fake one, and nothing simulated.
    setenv("TEVRA_PROVIDERS", "aravis", 1);
    unsetenv("TEVRA_ARAVIS_FAKE");
    return RUN_ALL_TESTS();
}
