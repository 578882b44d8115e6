// The names and selectors TevraCamera.h gives hosts.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CameraFixture.h"

TEST(StatusNameTest, EveryNamedStatusHasItsName) {
    const std::pair<Status, std::string> named[] = {
        {TevraCamera::OK, "OK"},
        {TevraCamera::NOT_FOUND, "NOT_FOUND"},
        {TevraCamera::OPEN_FAILED, "OPEN_FAILED"},
        {TevraCamera::FRAME_UNCONVERTIBLE, "FRAME_UNCONVERTIBLE"},
        {TevraCamera::NO_DEVICE, "NO_DEVICE"},
        {TevraCamera::NO_HANDLE, "NO_HANDLE"},
        {asStatus(CAM_E_TIMEOUT), "TIMEOUT"},
        {asStatus(CAM_E_DEVICE_LOST), "DEVICE_LOST"},
    };
    for (const auto& [status, name] : named) EXPECT_EQ(TevraCamera::statusName(status), name) << status;
}

TEST(StatusNameTest, OtherValuesAreLibraryCodesOrUnknown) {
    const std::pair<Status, std::string> others[] = {
        {asStatus(CAM_E_CALL_ORDER), TevraCamera::LIBRARY_CODE_NAME},
        {asStatus(CAM_E_PARAMETER), TevraCamera::LIBRARY_CODE_NAME},
        {-4, TevraCamera::LIBRARY_CODE_NAME},  // any negative 32-bit value has its high bit set
        {1, "unknown status"},
        {Status{INT_MIN} - 1, "unknown status"},  // below every sign-extended 32-bit code
    };
    for (const auto& [status, name] : others) EXPECT_EQ(TevraCamera::statusName(status), name) << status;
}

TEST(StatusNameTest, LibraryCodesAreToldFromTheInterfacesOwn) {
    for (Status own : {TevraCamera::OK, TevraCamera::NOT_FOUND, TevraCamera::OPEN_FAILED,
                       TevraCamera::FRAME_UNCONVERTIBLE, TevraCamera::NO_DEVICE, Status{1}}) {
        EXPECT_FALSE(TevraCamera::isLibraryCode(own)) << own;
    }
    for (Status library :
         {TevraCamera::NO_HANDLE, TevraCamera::TIMEOUT, TevraCamera::DEVICE_LOST, asStatus(CAM_E_CALL_ORDER)}) {
        EXPECT_TRUE(TevraCamera::isLibraryCode(library)) << library;
    }
}

TEST_F(CameraTest, NamedSelectorsReachTheCamera) {
    openGige();
    const std::pair<int, double> sources[] = {
        {TevraCamera::TRIGGER_SOURCE_SOFTWARE, 7}, {TevraCamera::TRIGGER_SOURCE_LINE0, 0},
        {TevraCamera::TRIGGER_SOURCE_LINE2, 2},    {TevraCamera::TRIGGER_SOURCE_LINE3, 3},
        {TevraCamera::TRIGGER_SOURCE_13, 13},
    };
    for (auto [selector, written] : sources) {
        ASSERT_EQ(camera->setTriggerSource(selector), TevraCamera::OK) << selector;
        EXPECT_EQ(feature(GIGE_SERIAL, "TriggerSource"), written) << selector;
    }
    const std::pair<int, double> modes[] = {{TevraCamera::TRIGGER_MODE_ON, 1}, {TevraCamera::TRIGGER_MODE_OFF, 0}};
    for (auto [mode, written] : modes) {
        ASSERT_EQ(camera->setTriggerMode(mode), TevraCamera::OK) << mode;
        EXPECT_EQ(feature(GIGE_SERIAL, "TriggerMode"), written) << mode;
    }
    const std::pair<int, double> formats[] = {{TevraCamera::PIXEL_FORMAT_RGB8, CAM_PIXEL_RGB8},
                                              {TevraCamera::PIXEL_FORMAT_MONO8, CAM_PIXEL_MONO8}};
    for (auto [format, written] : formats) {
        ASSERT_EQ(camera->setPixelFormat(format), TevraCamera::OK) << format;
        EXPECT_EQ(feature(GIGE_SERIAL, "PixelFormat"), written) << format;
    }
}
