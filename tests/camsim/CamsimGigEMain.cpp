// main of the tevra-camsim GigE Vision tests: first into a private network
// namespace with only loopback (discovery broadcasts on every interface),
// then the tests, each with a tevra-camsim process of its own in that
// namespace. Where no such namespace can be made every test is skipped.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CamsimGigEFixture.h"
#include "LoopbackNamespace.h"
#include "TestMain.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tevratest::suiteProblem() = tevratest::enterTestNetwork(tevratest::Provider::Aravis, "tevra-camsim tests",
                                                            tevratest::streamAsAnOrdinaryUser);
    return RUN_ALL_TESTS();
}
