// main of the zoo tests. As the test binary: first the test libusb (the
// process runs itself again with it in LD_LIBRARY_PATH, for the USB3 Vision
// cameras), then into a private network namespace with only loopback (GigE
// Vision discovery broadcasts on every interface), then the tests, each of which starts tevra-camsim in that namespace.
// As the second host (kRoleVariable set, started by a test there): stays in the namespace it inherited, opens the
// camera once, prints the status and exits.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LoopbackNamespace.h"
#include "TestMain.h"
#include "TestUsbStack.h"
#include "TevraCamera.h"
#include "ZooCamsim.h"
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
    const std::string restart = tevratest::runWithTestUsbStack(argv);
    if (!restart.empty()) {
        std::fprintf(stderr, "zoo tests: %s\n", restart.c_str());
        return 1;
    }
    // The real interfaces, never the Fake one, and nothing simulated.
    tevratest::chooseProvider(tevratest::Provider::Aravis);
    if (const char* serial = std::getenv(tevratest::kRoleVariable)) return openOnce(serial);
    ::testing::InitGoogleTest(&argc, argv);
    tevratest::zooProblem() =
        tevratest::enterTestNetwork(tevratest::Provider::Aravis, "zoo tests", tevratest::camsimProblem);
    return RUN_ALL_TESTS();
}
