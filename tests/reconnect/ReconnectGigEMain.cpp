// main of the reconnect tests against a GigE Vision camera simulator run as a
// process of its own: first into a private network namespace with only
// loopback (GigE Vision discovery broadcasts on every interface), then the
// tests. Where no such namespace can be made, or the simulator is not
// installed, every test is skipped with the reason.

#include <gtest/gtest.h>

#include <string>

#include "Processes.h"
#include "ReconnectGigEFixture.h"
#include "TestMain.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The real interfaces, never the Fake one, and nothing simulated.
    tevratest::suiteProblem() = tevratest::enterTestNetwork(tevratest::Provider::Aravis, "GigE reconnect tests", [] {
        return tevratest::runCommand({tevratest::kFakeCameraProgram, "--help"}) == 0
                   ? std::string()
                   : std::string(tevratest::kFakeCameraProgram) + " does not run (Debian package aravis-tools)";
    });
    return RUN_ALL_TESTS();
}
