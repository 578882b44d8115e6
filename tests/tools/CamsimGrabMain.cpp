// main of the tevracam tests on tevra-camsim: first into a private network
// namespace with only loopback (GigE Vision discovery broadcasts on every
// interface), then the tests, each of which starts tevra-camsim and tevracam
// as children in that namespace. Where no such namespace can be made, or
// tevra-camsim is not built, every test is skipped, saying why.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "CamsimGrab.h"
#include "TestMain.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // tevracam and the simulator are children: they inherit the namespace and
    // the provider (TEVRA_PROVIDERS=aravis, as ctest sets it).
    tevratest::camsimProblem() = tevratest::enterTestNetwork(tevratest::Provider::Aravis, "tevracam camsim tests", [] {
        return ::access(TEVRA_CAMSIM_PROGRAM, X_OK) == 0 ? std::string()
                                                         : std::string(TEVRA_CAMSIM_PROGRAM) + " is not built";
    });
    return RUN_ALL_TESTS();
}
