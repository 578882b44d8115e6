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
#include "LoopbackNamespace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        std::string& problem = tevracamtest::camsimProblem();
        problem = tevratest::enterLoopbackNamespace();
        if (!problem.empty()) problem = "no loopback-only network namespace: " + problem;
        if (problem.empty() && ::access(TEVRA_CAMSIM_PROGRAM, X_OK) != 0) {
            problem = std::string(TEVRA_CAMSIM_PROGRAM) + " is not built";
        }
        if (!problem.empty()) std::fprintf(stderr, "tevracam camsim tests skipped: %s\n", problem.c_str());
    }
    return RUN_ALL_TESTS();
}
