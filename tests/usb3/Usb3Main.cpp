// main of the USB3 Vision tests. First the test libusb (the process runs
// itself again with it in LD_LIBRARY_PATH), then a loopback-only network
// namespace, since the aravis provider's listing also runs GigE Vision
// discovery; then the tests. As a second host process (kRoleVariable set, by
// a test in that namespace) it stays in the namespace it inherited, opens the
// camera and reports.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestMain.h"
#include "TestUsbStack.h"
#include "TevraCamera.h"
#include "Usb3Fixture.h"

namespace {

// The second host: opens the camera, says how that went, and holds it until
// the test closes its stdin.
int openAndHold(const std::string& serial) {
    if (!tevratest::testUsbStackLoaded()) {
        std::fprintf(stderr, "second process: libusb from %s\n", tevratest::loadedLibusbPath().c_str());
        return 3;
    }
    auto camera = TevraCamera::createInstance(HaiKang);
    const Status status = camera->open(serial.c_str());
    std::printf("status %lld\n", static_cast<long long>(status));
    std::fflush(stdout);
    char buffer[16];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    camera->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string restart = tevratest::runWithTestUsbStack(argv);
    if (!restart.empty()) {
        std::fprintf(stderr, "USB3 tests: %s\n", restart.c_str());
        return 1;
    }
    tevratest::chooseProvider(tevratest::Provider::Aravis);
    const char* role = std::getenv(tevratest::kRoleVariable);
    if (role != nullptr && std::strncmp(role, "open:", 5) == 0) return openAndHold(role + 5);

    ::testing::InitGoogleTest(&argc, argv);
    tevratest::suiteProblem() = tevratest::enterTestNetwork(tevratest::Provider::Aravis, "USB3 camera tests");
    return RUN_ALL_TESTS();
}
