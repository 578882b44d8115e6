// The Aravis provider on Aravis's GigE Vision simulator (127.0.0.1, our own
// device description), end to end through TevraCamera, plus the few checks
// that only the MV_CC_ functions can see. Ordered from discovery to streams.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "AravisGigEFixture.h"
#include "AravisTestSupport.h"

namespace tevratest {
namespace {

const Status kValueNotAllowed = CAM_E_VALUE_NOT_ALLOWED;  // sign-extended, as the camera object reports it

TEST_F(AravisGigETest, DiscoversTheSimulatorAsGigE) {
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    EXPECT_EQ(serials, std::vector<std::string>{tevratest::kSimulatorSerial});
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].transportType, CAM_TRANSPORT_GIGE);
    EXPECT_EQ(serialOf(records[0]), tevratest::kSimulatorSerial);
}

// A GigE Vision serial has 16 bytes on the wire, as in our record: a serial
// that uses all 16 fills the record's array with no NUL left, and still opens.
TEST_F(AravisGigETest, SixteenByteSerialFillsTheRecordAndOpens) {
    const std::string serial = "SERIAL-0123456AB";
    ASSERT_EQ(serial.size(), CAM_GIGE_SERIAL_SIZE);
    // The bootstrap register of the serial, 16 bytes without a NUL.
    ASSERT_TRUE(arv_fake_camera_write_memory(simulator.camera(), 0x00D8, CAM_GIGE_SERIAL_SIZE, serial.data()));
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].gige.serialNumber[CAM_GIGE_SERIAL_SIZE - 1], static_cast<std::uint8_t>(serial.back()));
    EXPECT_EQ(serialOf(records[0]), serial);
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    EXPECT_EQ(serials, std::vector<std::string>{serial});
    EXPECT_EQ(camera->open(serial.c_str()), TevraCamera::OK);
}

TEST_F(AravisGigETest, OpenNegotiatesPacketSizeAndIsExclusive) {
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    void* handle = nullptr;
    ASSERT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_OK);
    ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    const int packetSize = MV_CC_GetOptimalPacketSize(handle);
    EXPECT_GE(packetSize, 576);
    EXPECT_LE(packetSize, 9000);
    std::int64_t applied = 0;
    EXPECT_EQ(MV_CC_GetIntValueEx(handle, "GevSCPSPacketSize", &applied), CAM_OK);
    EXPECT_EQ(applied, packetSize);
    // The camera object cannot have it while the handle does.
    EXPECT_EQ(camera->open(tevratest::kSimulatorSerial), TevraCamera::OPEN_FAILED);
    EXPECT_EQ(MV_CC_DestroyHandle(handle), CAM_OK);
    openCamera();
}

TEST_F(AravisGigETest, SoftwareTriggerAfterInitCamera) {
    openCamera();
    ASSERT_EQ(camera->initCamera(), TevraCamera::OK);  // trigger on, Line0, RGB8
    EXPECT_EQ(simulatorRegister(ARV_FAKE_CAMERA_REGISTER_TRIGGER_MODE), 1u);
    EXPECT_EQ(simulatorRegister(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), CAM_PIXEL_RGB8);
    ASSERT_EQ(camera->setTriggerSource(0), TevraCamera::OK);  // Software (7)
    // The simulator takes register value 1 as its software source.
    EXPECT_EQ(simulatorRegister(ARV_FAKE_CAMERA_REGISTER_TRIGGER_SOURCE), 1u);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);

    const cv::Mat expected = expectedImage(ARV_PIXEL_FORMAT_RGB_8_PACKED, kWidth, kHeight);
    for (int i = 0; i < 5; ++i) {
        cv::Mat image;
        ASSERT_EQ(camera->triggerGrabImage(image), TevraCamera::OK) << "trigger " << i;
        ASSERT_EQ(image.type(), CV_8UC3);
        ASSERT_EQ(image.size(), expected.size());
        EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0) << "trigger " << i;
    }
    // No trigger, no frame.
    cv::Mat untouched;
    EXPECT_EQ(camera->grabImage(untouched), static_cast<Status>(CAM_E_TIMEOUT));
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
}

TEST_F(AravisGigETest, TriggerSourcesMapOntoTheCamera) {
    openCamera();
    struct Case {
        int selector;
        Status expected;
        std::uint32_t held;  // in the simulator's register after an accepted one
    };
    const Case cases[] = {{1, TevraCamera::OK, 0},
                          {0, TevraCamera::OK, 1},
                          {2, TevraCamera::OK, 2},
                          {3, TevraCamera::OK, 3},
                          {4, kValueNotAllowed, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(camera->setTriggerSource(c.selector), c.expected) << "selector " << c.selector;
        EXPECT_EQ(simulatorRegister(ARV_FAKE_CAMERA_REGISTER_TRIGGER_SOURCE), c.held) << "selector " << c.selector;
    }
}

TEST_F(AravisGigETest, ExposureTimeRoundTrips) {
    openCamera();
    for (float value : {10.0f, 2500.0f, 10000000.0f}) {
        ASSERT_EQ(camera->setExposureTime(value), TevraCamera::OK) << value;
        EXPECT_FLOAT_EQ(camera->getExposureTime(), value);
        // The simulator holds it in whole microseconds and exposes by it.
        EXPECT_EQ(simulatorRegister(ARV_FAKE_CAMERA_REGISTER_EXPOSURE_TIME_US), static_cast<std::uint32_t>(value));
    }
    for (float refused : {5.0f, 2e7f}) {
        EXPECT_EQ(camera->setExposureTime(refused), kValueNotAllowed) << refused;
        EXPECT_FLOAT_EQ(camera->getExposureTime(), 10000000.0f);
    }
}

TEST_F(AravisGigETest, GainRoundTrips) {
    openCamera();
    for (float value : {0.0f, 6.5f, 24.0f}) {
        ASSERT_EQ(camera->setGain(value), TevraCamera::OK) << value;
        EXPECT_FLOAT_EQ(camera->getGain(), value);
    }
    for (float refused : {-1.0f, 30.0f}) {
        EXPECT_EQ(camera->setGain(refused), kValueNotAllowed) << refused;
        EXPECT_FLOAT_EQ(camera->getGain(), 24.0f);
    }
}

TEST_F(AravisGigETest, AutoModesLockTheirValues) {
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    void* handle = nullptr;
    ASSERT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_OK);
    ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    struct Case {
        const char* autoName;
        const char* valueName;
        float value;
    };
    for (const Case& c : {Case{"ExposureAuto", "ExposureTime", 500.0f}, Case{"GainAuto", "Gain", 3.0f}}) {
        ASSERT_EQ(MV_CC_SetEnumValue(handle, c.autoName, 2), CAM_OK) << c.autoName;  // Continuous
        EXPECT_EQ(MV_CC_SetFloatValue(handle, c.valueName, c.value), CAM_E_NOT_WRITABLE) << c.valueName;
        EXPECT_EQ(MV_CC_SetEnumValue(handle, c.autoName, 5), CAM_E_VALUE_NOT_ALLOWED) << c.autoName;
        ASSERT_EQ(MV_CC_SetEnumValue(handle, c.autoName, 0), CAM_OK) << c.autoName;  // Off
        EXPECT_EQ(MV_CC_SetFloatValue(handle, c.valueName, c.value), CAM_OK) << c.valueName;
        floatValue read{};
        ASSERT_EQ(MV_CC_GetFloatValue(handle, c.valueName, &read), CAM_OK);
        EXPECT_FLOAT_EQ(read.current, c.value);
        EXPECT_LT(read.minimum, read.maximum);
    }
    EXPECT_EQ(MV_CC_DestroyHandle(handle), CAM_OK);
}

TEST_F(AravisGigETest, TriggerDelayIsSetInMicroseconds) {
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    openCamera();
    EXPECT_EQ(camera->setTriggerDelay(15), TevraCamera::OK);
    EXPECT_EQ(camera->setTriggerDelay(20000), kValueNotAllowed);  // 20 s, above the 16 s maximum
    EXPECT_EQ(camera->setTriggerDelay(-1), kValueNotAllowed);
}

struct FormatCase {
    const char* label;
    int format;  // setPixelFormat's selector
    std::uint32_t pixelFormat;
};

// Test names and failure messages show the case by its label.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.label; }

class AravisGigEStreamTest : public AravisGigETest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AravisGigEStreamTest, HundredFreeRunningFramesNoneLost) {
    const auto& c = GetParam();
    openCamera();
    ASSERT_EQ(camera->setTriggerMode(0), TevraCamera::OK);
    ASSERT_EQ(camera->setPixelFormat(c.format), TevraCamera::OK);
    ASSERT_EQ(simulatorRegister(ARV_FAKE_CAMERA_REGISTER_PIXEL_FORMAT), c.pixelFormat);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);

    std::uint64_t previous = 0;
    for (int i = 0; i < 100; ++i) {
        std::uint64_t number = 0;
        ASSERT_EQ(camera->getFrameNumber(number), TevraCamera::OK) << "frame " << i;
        if (i > 0) {
            EXPECT_TRUE(followsFrame(static_cast<std::uint32_t>(previous), static_cast<std::uint32_t>(number)))
                << "frame " << i << ": " << previous << " then " << number;
        }
        previous = number;
    }
    const cv::Mat expected = expectedImage(c.pixelFormat, kWidth, kHeight);
    cv::Mat image;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(camera->grabImage(image), TevraCamera::OK) << "image " << i;
        ASSERT_EQ(image.type(), expected.type());
        ASSERT_EQ(image.size(), expected.size());
        ASSERT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0) << "image " << i << " " << image(cv::Rect(0, 0, 4, 3));
    }
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(camera->close(), TevraCamera::OK);
    // Open again: streams as before.
    openCamera();
    ASSERT_EQ(camera->setTriggerMode(0), TevraCamera::OK);
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(image.type(), expected.type());
}

INSTANTIATE_TEST_SUITE_P(Formats, AravisGigEStreamTest,
                         ::testing::Values(FormatCase{"Mono8", 0, CAM_PIXEL_MONO8},
                                           FormatCase{"RGB8", 1, CAM_PIXEL_RGB8}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.label; });

}  // namespace
}  // namespace tevratest
