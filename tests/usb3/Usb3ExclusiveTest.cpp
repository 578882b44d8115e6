// Exclusive use across processes: a camera that one host process holds is
// refused to another, as the operating system refuses a second claim of a
// USB interface; the simulator arbitrates the claims.

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "Usb3Fixture.h"

namespace tevratest {
namespace {

class Usb3ExclusiveTest : public Usb3CameraTest {
protected:
    void SetUp() override { startCamera(kUsb3Cameras[0]); }

    // The test binary as a second host that opens the camera and holds it.
    bool startSecondHost(ChildProcess& host) {
        return host.start(
            {"/proc/self/exe"},
            withEnvironment({std::string(kRoleVariable) + "=open:" + kUsb3Cameras[0].serial}, Input::Pipe));
    }
};

TEST_F(Usb3ExclusiveTest, AnotherProcessIsRefusedWhileThisOneHoldsTheCamera) {
    ASSERT_EQ(camera->open(kUsb3Cameras[0].serial), TevraCamera::OK);
    ChildProcess second;
    ASSERT_TRUE(startSecondHost(second)) << second.error();
    const std::string line = second.readLine(std::chrono::seconds(60));
    EXPECT_EQ(line, "status " + std::to_string(TevraCamera::OPEN_FAILED));
    EXPECT_EQ(second.finish(), 0) << second.output();
}

TEST_F(Usb3ExclusiveTest, ThisProcessIsRefusedWhileAnotherHoldsTheCameraAndServedAfter) {
    ChildProcess second;
    ASSERT_TRUE(startSecondHost(second)) << second.error();
    ASSERT_EQ(second.readLine(std::chrono::seconds(60)), "status 0");
    EXPECT_EQ(camera->open(kUsb3Cameras[0].serial), TevraCamera::OPEN_FAILED);
    ASSERT_EQ(second.finish(), 0) << second.output();
    // The other host is gone, and with it its claim.
    EXPECT_EQ(camera->open(kUsb3Cameras[0].serial), TevraCamera::OK);
}

}  // namespace
}  // namespace tevratest
