// main of the zoo tests. As the test binary: into a private network namespace
// with only loopback (GigE Vision discovery broadcasts on every interface),
// then the tests, each of which starts tevra-camsim in that namespace. As the
// second host (kRoleVariable set, started by a test there): stays in the
// namespace it inherited, opens the camera once, prints the status and exits.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CamsimProcess.h"
#include "LoopbackNamespace.h"
#include "TevraCamera.h"
#include "ZooFixture.h"

namespace {

int openOnce(const char* serial) {
    if (tevratest::networkInterfaces() != "lo") {
        std::fprintf(stderr, "second host: not in a loopback-only namespace (%s)\n",
                     tevratest::networkInterfaces().c_str());
        return 3;
    }
    auto camera = TevraCamera::createInstance(HaiKang);
    const Status status = camera->open(serial);
    std::printf("%lld\n", static_cast<long long>(status));
    std::fflush(stdout);
    camera->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The real interfaces, never the Fake one, and nothing simulated.
    setenv("TEVRA_PROVIDERS", "aravis", 1);
    unsetenv("TEVRA_ARAVIS_FAKE");
    if (const char* serial = std::getenv(zootest::kRoleVariable)) return openOnce(serial);
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        std::string& problem = zootest::zooProblem();
        problem = tevratest::enterLoopbackNamespace();
        if (!problem.empty()) problem = "no loopback-only network namespace: " + problem;
        if (problem.empty()) problem = zootest::camsimProblem();
        if (!problem.empty()) std::fprintf(stderr, "zoo tests skipped: %s\n", problem.c_str());
    }
    return RUN_ALL_TESTS();
}
