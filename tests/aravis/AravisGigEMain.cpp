// main of the GigE Vision simulator tests: first into a private network
// namespace with only loopback (GigE Vision discovery broadcasts on every
// interface it sees), then without CAP_NET_RAW (the ordinary user's stream
// path), then the tests. Where no such namespace can be made every
// test is skipped with the reason; discovery never runs outside one.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AravisGigEFixture.h"
#include "LoopbackNamespace.h"
#include "TestMain.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The real interfaces, never the Fake one, and nothing simulated.
    tevratest::suiteProblem() = tevratest::enterTestNetwork(tevratest::Provider::Aravis, "GigE Vision tests",
                                                            tevratest::streamAsAnOrdinaryUser);
    return RUN_ALL_TESTS();
}
