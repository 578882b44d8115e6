#include <gtest/gtest.h>

#include <algorithm>

#include "CameraFixture.h"
#include "TevraCameraExtensions.h"

using tevralog::Level;

namespace {

bool called(const std::string& line) {
    auto calls = camtest::calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

}  // namespace

TEST_F(CameraTest, UnknownOrDifferentlyCasedSerialIsNotFound) {
    for (const char* serial : {"NOPE", "sim-gige-1", "SIM-GIGE-", "SIM-GIGE-1 ", ""}) {
        EXPECT_EQ(camera->open(serial), TevraCamera::NOT_FOUND) << serial;
    }
    EXPECT_TRUE(log->lines().empty());
    EXPECT_EQ(camera->getSerialNumber(), "");
}

TEST_F(CameraTest, NullSerialIsNotFoundWithoutALibraryCall) {
    camtest::resetCalls();
    EXPECT_EQ(camera->open(nullptr), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camtest::callCount(), 0u);
}

TEST_F(CameraTest, GigeOpenAppliesTheOptimalPacketSize) {
    camtest::setOptimalPacketSize(GIGE_SERIAL, 8164);
    camtest::recordCalls(true);
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK);
    EXPECT_TRUE(called("MV_CC_SetIntValueEx GevSCPSPacketSize 8164"));
    double packetSize = 0;
    ASSERT_TRUE(camtest::simFeatureValue(GIGE_SERIAL, "GevSCPSPacketSize", packetSize));
    EXPECT_EQ(packetSize, 8164);
    EXPECT_EQ(camera->getSerialNumber(), GIGE_SERIAL);
    EXPECT_EQ(camtest::counters().devicesOpen, 1u);
}

TEST_F(CameraTest, Usb3OpensCompletelyWithoutPacketSize) {
    camtest::recordCalls(true);
    EXPECT_EQ(camera->open(USB3_SERIAL), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount("MV_CC_GetOptimalPacketSize"), 0u);
    EXPECT_EQ(camtest::callCount("MV_CC_SetIntValueEx"), 0u);
    EXPECT_EQ(camera->getSerialNumber(), USB3_SERIAL);
    EXPECT_TRUE(log->lines().empty());
    EXPECT_EQ(camtest::counters().devicesOpen, 1u);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
}

TEST_F(CameraTest, UnknownTransportIsRefusedAndReleased) {
    deviceRecord listed{};
    ASSERT_TRUE(camtest::simDeviceRecord(GIGE_SERIAL, listed));
    deviceRecord other = listed;
    other.transportType = 2;  // neither GigE nor USB3: its serial reads as ""
    camtest::setRawDeviceList(1, {&other});
    EXPECT_EQ(camera->open(""), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{"Unknown device enumerated"});
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
    EXPECT_EQ(camera->getSerialNumber(), "");
    camtest::clearRawDeviceList();
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK);
}

// Every way the packet size can fail releases the camera again, so a later
// open succeeds.
TEST_F(CameraTest, PacketSizeFailuresReleaseTheCamera) {
    struct Case {
        const char* name;
        int optimalSize;
        int setRefusal;
        Status expected;
        const char* logged;
    };
    const Case cases[] = {
        {"query fails", CAM_E_NOT_SUPPORTED, 0, asStatus(CAM_E_NOT_SUPPORTED),
         "Set Packet Size fail! nRet[0x80000001]\r"},
        {"query says 0", 0, 0, TevraCamera::OPEN_FAILED, "Set Packet Size fail! nRet[0]\r"},
        {"write refused", 1500, CAM_E_VALUE_NOT_ALLOWED, asStatus(CAM_E_VALUE_NOT_ALLOWED),
         "Set Packet Size fail! nRet[0x80000021]\r"},
    };
    for (const auto& c : cases) {
        log->clear();
        camtest::setOptimalPacketSize(GIGE_SERIAL, c.optimalSize);
        if (c.setRefusal != 0) camtest::failNext("MV_CC_SetIntValueEx", 1, c.setRefusal);
        EXPECT_EQ(camera->open(GIGE_SERIAL), c.expected) << c.name;
        EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{c.logged}) << c.name;
        EXPECT_EQ(camtest::counters().handlesAlive, 0u) << c.name;
        EXPECT_EQ(camera->getSerialNumber(), "") << c.name;
        EXPECT_EQ(camera->close(), TevraCamera::OK) << c.name;

        camtest::setOptimalPacketSize(GIGE_SERIAL, 1500);
        auto other = TevraCamera::createInstance(HaiKang);
        EXPECT_EQ(other->open(GIGE_SERIAL), TevraCamera::OK) << c.name << ": camera still held";
    }
}

TEST_F(CameraTest, RefusedHandleOrOpenIsOpenFailed) {
    for (const char* function : {"MV_CC_CreateHandle", "MV_CC_OpenDevice"}) {
        log->clear();
        camtest::failNext(function, 1, CAM_E_ACCESS_DENIED);
        EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OPEN_FAILED) << function;
        EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{"Cam open failed\r\n"}) << function;
        EXPECT_EQ(camtest::counters().handlesAlive, 0u) << function;
    }
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK);
}

// OPEN_FAILED alone does not say what to do about it: the cause does
// (tevra::lastOpenFailure), from the camera library's refusal.
TEST_F(CameraTest, AFailedOpenNamesItsCause) {
    struct Case {
        int refusal;  // of MV_CC_OpenDevice
        tevra::OpenFailure cause;
    };
    const Case cases[] = {
        {CAM_E_ACCESS_DENIED, tevra::OpenFailure::HeldElsewhere},
        {CAM_E_BAD_DESCRIPTION, tevra::OpenFailure::BrokenDescription},
        {CAM_E_DEVICE_LOST, tevra::OpenFailure::NotReachable},
        {CAM_E_TRANSPORT, tevra::OpenFailure::NotReachable},
        {CAM_E_NO_DEVICE, tevra::OpenFailure::NotReachable},
        {CAM_E_NOT_SUPPORTED, tevra::OpenFailure::RefusedByCamera},
        {CAM_E_UNKNOWN, tevra::OpenFailure::RefusedByCamera},
    };
    for (const Case& c : cases) {
        camtest::failNext("MV_CC_OpenDevice", 1, c.refusal);
        EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OPEN_FAILED) << std::hex << c.refusal;
        EXPECT_EQ(tevra::lastOpenFailure(*camera), c.cause) << std::hex << c.refusal;
    }
    // Answers of their own, and success, leave no cause behind.
    EXPECT_EQ(camera->open("NOPE"), TevraCamera::NOT_FOUND);
    EXPECT_EQ(tevra::lastOpenFailure(*camera), tevra::OpenFailure::None);
    openGige();
    EXPECT_EQ(tevra::lastOpenFailure(*camera), tevra::OpenFailure::None);
    EXPECT_EQ(camera->open(USB3_SERIAL), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(tevra::lastOpenFailure(*camera), tevra::OpenFailure::AlreadyOpen);
}

TEST_F(CameraTest, SecondOpenOnTheSameObjectIsOpenFailed) {
    openGige();
    EXPECT_EQ(camera->open(USB3_SERIAL), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(log->messages(Level::Error), std::vector<std::string>{"Cam open failed\r\n"});
    EXPECT_EQ(camera->open("NOPE"), TevraCamera::NOT_FOUND);
    EXPECT_EQ(camera->getSerialNumber(), GIGE_SERIAL);
}

TEST_F(CameraTest, CameraIsExclusiveToOneObject) {
    openGige();
    auto other = TevraCamera::createInstance(HaiKang);
    EXPECT_EQ(other->open(GIGE_SERIAL), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(other->open(GIGE_SERIAL), TevraCamera::OK);
}

TEST_F(CameraTest, CloseOnAFreshObjectCallsNothing) {
    camtest::resetCalls();
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount(), 0u);
}

TEST_F(CameraTest, CloseKeepsTheSerialAndReleasesTheCamera) {
    openGige();
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camera->getSerialNumber(), GIGE_SERIAL);
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
    camtest::resetCalls();
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount(), 0u);
}

TEST_F(CameraTest, CloseWhileGrabbingStopsFirst) {
    openAndGrab();
    camtest::failNext("MV_CC_StopGrabbing", 1, CAM_E_DEVICE_LOST);
    EXPECT_EQ(camera->close(), asStatus(CAM_E_DEVICE_LOST));
    cv::Mat image;
    EXPECT_EQ(camera->grabImage(image), TevraCamera::OK) << "still open and grabbing";
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
}

TEST_F(CameraTest, RefusedDestroyStillClosesTheCamera) {
    openGige();
    camtest::failNext("MV_CC_DestroyHandle", 1, CAM_E_TRANSPORT);
    EXPECT_EQ(camera->close(), asStatus(CAM_E_TRANSPORT));
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
    camtest::resetCalls();
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    EXPECT_EQ(camtest::callCount(), 0u);
    EXPECT_EQ(camera->open(GIGE_SERIAL), TevraCamera::OK);
}

TEST_F(CameraTest, DestructionReleasesAHeldCamera) {
    openAndGrab();
    camtest::failNext("MV_CC_StopGrabbing", 1, CAM_E_DEVICE_LOST);
    camera.reset();  // close fails inside the destructor; the handle still goes
    EXPECT_EQ(camtest::counters().handlesAlive, 0u);
    EXPECT_EQ(camtest::counters().devicesOpen, 0u);
}
