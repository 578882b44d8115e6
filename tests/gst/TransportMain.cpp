// The transport tests send only to 127.0.0.1, yet run in a network namespace
// of their own with only loopback, as every test of this tree that opens
// sockets does; they skip, saying why, where none can be made.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestNetwork.h"

int main(int argc, char** argv) {
    // Before any thread exists: unshare(2) needs a single-threaded process.
    const std::string problem = tevratest::enterLoopbackNetwork(tevratest::Provider::Sim);
    ::testing::InitGoogleTest(&argc, argv);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: skipping\n", problem.c_str());
        ::testing::GTEST_FLAG(filter) = "-*";
    }
    return RUN_ALL_TESTS();
}
