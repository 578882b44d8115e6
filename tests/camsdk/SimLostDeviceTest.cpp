// A camera that stops answering: every call on its handle says so at once,
// stop and close release it and succeed, and it opens again once it is back.

#include <thread>

#include "SimFixture.h"

namespace tevratest {
namespace {

using SimLostDevice = SimTest;

TEST_F(SimLostDevice, EveryCallSaysLostAtOnceAndCloseSucceeds) {
    void* handle = grab("G1");
    frameOut held{};
    ASSERT_EQ(MV_CC_GetImageBuffer(handle, &held, 0), CAM_OK);  // a buffer still lent when the camera goes
    ASSERT_EQ(camtest::setCameraLost("G1", true), CAM_OK);

    const auto start = std::chrono::steady_clock::now();
    frameOut frame{};
    unsigned e = 0;
    floatValue f{};
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_GetEnumValue(handle, "TriggerMode", &e), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_GetFloatValue(handle, "Gain", &f), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_GetOptimalPacketSize(handle), CAM_E_DEVICE_LOST);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &held), CAM_E_DEVICE_LOST);  // taken back all the same
    EXPECT_EQ(camtest::counters().buffersLent, 0u);
    EXPECT_LT(msSince(start), 500);

    ASSERT_EQ(camtest::setCameraLost("G1", false), CAM_OK);  // back, but this open is gone for good
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_E_DEVICE_LOST);
    ASSERT_EQ(camtest::setCameraLost("G1", true), CAM_OK);

    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
    EXPECT_EQ(camtest::counters().devicesOpen, 0u);
    EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_NO_DEVICE);  // still unplugged
    EXPECT_TRUE(listedSerials() == std::vector<std::string>{"U1"});

    ASSERT_EQ(camtest::setCameraLost("G1", false), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    EXPECT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
}

TEST_F(SimLostDevice, AWaitingFetchEndsWhenTheCameraGoes) {
    void* handle = open("G1");
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 1), CAM_OK);  // nothing comes without a trigger
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    std::thread unplug([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        camtest::setCameraLost("G1", true);
    });
    const auto start = std::chrono::steady_clock::now();
    frameOut frame{};
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 5000), CAM_E_DEVICE_LOST);
    EXPECT_LT(msSince(start), 2000);
    unplug.join();
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
    EXPECT_EQ(camtest::setCameraLost("nope", true), CAM_E_NO_DEVICE);
}

}  // namespace
}  // namespace tevratest
