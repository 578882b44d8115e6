// Answers of the camera library outside its own contract, found by the fault
// property test, each pinned down here: the host must still get a status the
// interface documents, and nothing the library lent may stay behind.

#include <gtest/gtest.h>

#include <climits>

#include "CameraFixture.h"

// MV_CC_GetOptimalPacketSize returns a size or a library code; a broken library
// may return any negative value. -1, -2 and -3 must not reach the host as
// NOT_FOUND, OPEN_FAILED or FRAME_UNCONVERTIBLE.
TEST_F(CameraTest, NegativePacketSizeOutsideTheLibraryCodesIsUnknownFailure) {
    struct Case {
        int optimalSize;
        Status expected;
    };
    const Case cases[] = {
        {-1, asStatus(CAM_E_UNKNOWN)},
        {-2, asStatus(CAM_E_UNKNOWN)},
        {-3, asStatus(CAM_E_UNKNOWN)},
        {-5, asStatus(CAM_E_UNKNOWN)},
        {-97999, asStatus(CAM_E_UNKNOWN)},
        {INT_MIN + 0x10000, asStatus(CAM_E_UNKNOWN)},
        {CAM_E_DEVICE_LOST, asStatus(CAM_E_DEVICE_LOST)},  // a library code passes through unchanged
    };
    for (const auto& c : cases) {
        log->clear();
        camtest::setOptimalPacketSize(GIGE_SERIAL, c.optimalSize);
        EXPECT_EQ(camera->open(GIGE_SERIAL), c.expected) << c.optimalSize;
        const auto errors = log->messages(tevralog::Level::Error);
        ASSERT_EQ(errors.size(), 1u) << c.optimalSize;
        EXPECT_EQ(errors[0].rfind("Set Packet Size fail! nRet[0x800000", 0), 0u) << errors[0];
        EXPECT_EQ(camtest::counters().handlesAlive, 0u) << c.optimalSize;
        EXPECT_EQ(camtest::counters().devicesOpen, 0u) << c.optimalSize;
    }
    camtest::setOptimalPacketSize(GIGE_SERIAL, 1500);
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK);
}
