// main of the tevra-camsim GigE Vision tests: first into a private network
// namespace with only loopback (discovery broadcasts on every interface),
// then the tests, each with a tevra-camsim process of its own in that
// namespace. Where no such namespace can be made every test is skipped.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CamsimGigEFixture.h"
#include "LoopbackNamespace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        camsimtest::namespaceProblem() = tevratest::enterLoopbackNamespace();
        // Stream through ordinary UDP sockets, as an ordinary user does.
        const std::string capability = tevratest::dropRawSocketCapability();
        if (!capability.empty()) std::fprintf(stderr, "keeping CAP_NET_RAW: %s\n", capability.c_str());
        if (!camsimtest::namespaceProblem().empty())
            std::fprintf(stderr, "no loopback-only network namespace (%s): tevra-camsim tests skipped\n",
                         camsimtest::namespaceProblem().c_str());
    }
    setenv("TEVRA_PROVIDERS", "aravis", 1);
    unsetenv("TEVRA_ARAVIS_FAKE");
    return RUN_ALL_TESTS();
}
