// The Aravis provider on Aravis's in-process fake camera (its Fake interface
// alone; nothing goes on the network), through the MV_CC_ functions. Ordered
// from discovery to frames.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "AravisTestSupport.h"
#include "TestNetwork.h"
#include "tevracamsdk/TestControl.h"

namespace {

using namespace tevratest;

constexpr const char* kFakeSerial = "1";  // what Aravis's fake camera reports

class AravisFakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set here too, so that a run by hand never reaches GigE discovery.
        tevratest::chooseProvider(tevratest::Provider::AravisFake);
        camtest::reset();
        auto records = listed();
        ASSERT_EQ(records.size(), 1u);
        record = records[0];
    }

    void TearDown() override {
        for (void* handle : handles) MV_CC_DestroyHandle(handle);
        const auto counters = camtest::counters();
        EXPECT_EQ(counters.handlesAlive, 0u);
        EXPECT_EQ(counters.devicesOpen, 0u);
        EXPECT_EQ(counters.buffersLent, 0u);
    }

    void* newHandle() {
        void* handle = nullptr;
        EXPECT_EQ(MV_CC_CreateHandle(&handle, &record), CAM_OK);
        if (handle != nullptr) handles.push_back(handle);
        return handle;
    }

    void* openHandle() {
        void* handle = newHandle();
        EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
        return handle;
    }

    deviceRecord record{};
    std::vector<void*> handles;
};

TEST_F(AravisFakeTest, ListsTheFakeCameraAsGigE) {
    EXPECT_EQ(record.transportType, CAM_TRANSPORT_GIGE);
    EXPECT_EQ(serialOf(record), kFakeSerial);
    EXPECT_EQ(textOf(record.gige.vendorName, sizeof record.gige.vendorName), "Aravis");
    EXPECT_EQ(textOf(record.gige.modelName, sizeof record.gige.modelName), "Fake");
    EXPECT_NE(record.deviceKey, 0u);
    EXPECT_TRUE(listed(CAM_TRANSPORT_USB3).empty());
    // A second listing names the same camera by the same key.
    auto again = listed(CAM_TRANSPORT_GIGE);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].deviceKey, record.deviceKey);
}

TEST_F(AravisFakeTest, RecordOfNoKnownCameraIsRefused) {
    deviceRecord unknown = record;
    unknown.deviceKey = 0xFFFFFFu;
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(MV_CC_CreateHandle(&handle, &unknown), CAM_E_NO_DEVICE);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(AravisFakeTest, OpenIsExclusiveUntilClosed) {
    void* first = openHandle();
    void* second = newHandle();
    EXPECT_EQ(MV_CC_OpenDevice(second, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_ACCESS_DENIED);
    EXPECT_EQ(camtest::counters().devicesOpen, 1u);
    EXPECT_EQ(MV_CC_CloseDevice(first), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(second, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    EXPECT_EQ(MV_CC_CloseDevice(second), CAM_OK);
}

TEST_F(AravisFakeTest, OnlyExclusiveAccessIsOffered) {
    void* handle = newHandle();
    EXPECT_EQ(MV_CC_OpenDevice(handle, 3, 0), CAM_E_PARAMETER);
    EXPECT_EQ(camtest::counters().devicesOpen, 0u);
}

// Each operation in the states where it is out of order.
TEST_F(AravisFakeTest, CallsOutOfOrderAreRefused) {
    void* handle = newHandle();
    frameOut frame{};
    floatValue value{};
    unsigned enumValue = 0;
    // Closed.
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_StartGrabbing(handle), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 10), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_GetEnumValue(handle, "TriggerMode", &enumValue), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_GetFloatValue(handle, "AcquisitionFrameRate", &value), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_SetCommandValue(handle, "TriggerSoftware"), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_GetOptimalPacketSize(handle), CAM_E_CALL_ORDER);
    // Open.
    ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    EXPECT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &frame, 10), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_E_CALL_ORDER);
    // Grabbing.
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    EXPECT_EQ(MV_CC_StartGrabbing(handle), CAM_E_CALL_ORDER);
    EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_E_PARAMETER);  // never lent
    // Close from Grabbing stops first.
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_E_CALL_ORDER);
}

enum class Call { SetEnum, SetFloat, SetInt, Command, GetFloat, GetEnum, GetInt };

struct FeatureCase {
    const char* label;
    Call call;
    const char* name;
    double value;
    int expected;
};

// Test names and failure messages show the case by its label.
void PrintTo(const FeatureCase& c, std::ostream* out) { *out << c.label; }

class AravisFakeFeatureTest : public AravisFakeTest, public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(AravisFakeFeatureTest, StatusOfEachRefusal) {
    const auto& c = GetParam();
    void* handle = openHandle();
    floatValue f{};
    unsigned e = 0;
    std::int64_t i = 0;
    int status = CAM_OK;
    switch (c.call) {
        case Call::SetEnum: status = MV_CC_SetEnumValue(handle, c.name, static_cast<unsigned>(c.value)); break;
        case Call::SetFloat: status = MV_CC_SetFloatValue(handle, c.name, static_cast<float>(c.value)); break;
        case Call::SetInt: status = MV_CC_SetIntValueEx(handle, c.name, static_cast<std::int64_t>(c.value)); break;
        case Call::Command: status = MV_CC_SetCommandValue(handle, c.name); break;
        case Call::GetFloat: status = MV_CC_GetFloatValue(handle, c.name, &f); break;
        case Call::GetEnum: status = MV_CC_GetEnumValue(handle, c.name, &e); break;
        case Call::GetInt: status = MV_CC_GetIntValueEx(handle, c.name, &i); break;
    }
    EXPECT_EQ(status, c.expected) << c.label << ": " << MV_CC_StatusName(status);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Features, AravisFakeFeatureTest,
    ::testing::Values(
        FeatureCase{"unknown name", Call::SetFloat, "NoSuchFeature", 1, CAM_E_UNKNOWN_FEATURE},
        FeatureCase{"unknown name read", Call::GetInt, "NoSuchFeature", 0, CAM_E_UNKNOWN_FEATURE},
        FeatureCase{"names are case-sensitive", Call::SetEnum, "triggermode", 0, CAM_E_UNKNOWN_FEATURE},
        FeatureCase{"integer as float", Call::SetFloat, "Width", 64, CAM_E_FEATURE_TYPE},
        FeatureCase{"enumeration as integer", Call::SetInt, "PixelFormat", CAM_PIXEL_MONO8, CAM_E_FEATURE_TYPE},
        FeatureCase{"command as enumeration", Call::SetEnum, "TriggerSoftware", 0, CAM_E_FEATURE_TYPE},
        FeatureCase{"float as command", Call::Command, "AcquisitionFrameRate", 0, CAM_E_FEATURE_TYPE},
        FeatureCase{"float as enumeration read", Call::GetEnum, "AcquisitionFrameRate", 0, CAM_E_FEATURE_TYPE},
        FeatureCase{"not an entry", Call::SetEnum, "PixelFormat", 12345, CAM_E_VALUE_NOT_ALLOWED},
        FeatureCase{"integer above maximum", Call::SetInt, "Width", 100000, CAM_E_VALUE_NOT_ALLOWED},
        FeatureCase{"float above maximum", Call::SetFloat, "AcquisitionFrameRate", 1e9, CAM_E_VALUE_NOT_ALLOWED},
        FeatureCase{"float NaN", Call::SetFloat, "AcquisitionFrameRate", kNaN, CAM_E_VALUE_NOT_ALLOWED},
        FeatureCase{"read-only integer", Call::SetInt, "PayloadSize", 1000, CAM_E_NOT_WRITABLE},
        FeatureCase{"entry accepted", Call::SetEnum, "PixelFormat", CAM_PIXEL_RGB8, CAM_OK},
        FeatureCase{"integer accepted", Call::SetInt, "Width", 320, CAM_OK},
        FeatureCase{"float accepted", Call::SetFloat, "AcquisitionFrameRate", 50, CAM_OK},
        FeatureCase{"command accepted", Call::Command, "TriggerSoftware", 0, CAM_OK}),
    [](const ::testing::TestParamInfo<FeatureCase>& param) {
        std::string name;
        for (const char* p = param.param.label; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(AravisFakeTest, ValuesReadBackAsWritten) {
    void* handle = openHandle();
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", CAM_PIXEL_RGB8), CAM_OK);
    unsigned pixelFormat = 0;
    ASSERT_EQ(MV_CC_GetEnumValue(handle, "PixelFormat", &pixelFormat), CAM_OK);
    EXPECT_EQ(pixelFormat, CAM_PIXEL_RGB8);

    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "Height", 200), CAM_OK);
    std::int64_t height = 0;
    ASSERT_EQ(MV_CC_GetIntValueEx(handle, "Height", &height), CAM_OK);
    EXPECT_EQ(height, 200);

    ASSERT_EQ(MV_CC_SetFloatValue(handle, "AcquisitionFrameRate", 40.0f), CAM_OK);
    floatValue rate{};
    ASSERT_EQ(MV_CC_GetFloatValue(handle, "AcquisitionFrameRate", &rate), CAM_OK);
    EXPECT_FLOAT_EQ(rate.current, 40.0f);
    EXPECT_LT(rate.minimum, rate.current);
    EXPECT_GT(rate.maximum, rate.current);
}

TEST_F(AravisFakeTest, OptimalPacketSizeIsTheCurrentOne) {
    void* handle = openHandle();
    std::int64_t current = 0;
    ASSERT_EQ(MV_CC_GetIntValueEx(handle, "GevSCPSPacketSize", &current), CAM_OK);
    EXPECT_GT(current, 0);
    EXPECT_EQ(MV_CC_GetOptimalPacketSize(handle), current);
}

struct StreamCase {
    const char* label;
    std::uint32_t pixelType;
    unsigned width;
    unsigned height;
    unsigned bytesPerPixel;
};

// Test names and failure messages show the case by its label.
void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.label; }

class AravisFakeStreamTest : public AravisFakeTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(AravisFakeStreamTest, FreeRunningFramesOfTheSetGeometry) {
    const auto& c = GetParam();
    void* handle = openHandle();
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", c.pixelType), CAM_OK);
    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "Width", c.width), CAM_OK);
    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "Height", c.height), CAM_OK);
    ASSERT_EQ(MV_CC_SetFloatValue(handle, "AcquisitionFrameRate", 500.0f), CAM_OK);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    // The geometry is fixed while grabbing: the buffers are sized by it.
    EXPECT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", CAM_PIXEL_MONO8), CAM_E_NOT_WRITABLE);
    EXPECT_EQ(MV_CC_SetIntValueEx(handle, "Width", 64), CAM_E_NOT_WRITABLE);

    std::uint32_t previous = 0;
    for (int i = 0; i < 30; ++i) {
        frameOut frame{};
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK) << "frame " << i;
        EXPECT_NE(frame.buffer, nullptr);
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.pixelType, c.pixelType);
        EXPECT_EQ(frame.frameLength, std::uint64_t{c.width} * c.height * c.bytesPerPixel);
        if (i > 0) {
            EXPECT_TRUE(followsFrame(previous, frame.frameNumber)) << previous << " then " << frame.frameNumber;
        }
        previous = frame.frameNumber;
        EXPECT_EQ(camtest::counters().buffersLent, 1u);
        ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
        EXPECT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_E_PARAMETER);  // handed back twice
    }
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
}

INSTANTIATE_TEST_SUITE_P(Formats, AravisFakeStreamTest,
                         ::testing::Values(StreamCase{"Mono8_640x480", CAM_PIXEL_MONO8, 640, 480, 1},
                                           StreamCase{"RGB8_640x480", CAM_PIXEL_RGB8, 640, 480, 3},
                                           StreamCase{"Mono8_100x30", CAM_PIXEL_MONO8, 100, 30, 1},
                                           StreamCase{"RGB8_33x17", CAM_PIXEL_RGB8, 33, 17, 3}),
                         [](const ::testing::TestParamInfo<StreamCase>& param) { return param.param.label; });

TEST_F(AravisFakeTest, PoolRunsDryWhenBuffersAreKept) {
    void* handle = openHandle();
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_OK);
    ASSERT_EQ(MV_CC_SetFloatValue(handle, "AcquisitionFrameRate", 1000.0f), CAM_OK);
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    std::vector<frameOut> kept;
    int status = CAM_OK;
    // The pool follows the frame rate (a second of frames, at most 1024).
    while (kept.size() < 2048) {
        frameOut frame{};
        status = MV_CC_GetImageBuffer(handle, &frame, 1000);
        if (status != CAM_OK) break;
        kept.push_back(frame);
    }
    EXPECT_EQ(status, CAM_E_NO_BUFFER);
    EXPECT_GE(kept.size(), 2u);
    EXPECT_EQ(camtest::counters().buffersLent, kept.size());
    ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &kept.back()), CAM_OK);
    kept.pop_back();
    frameOut again{};
    EXPECT_EQ(MV_CC_GetImageBuffer(handle, &again, 1000), CAM_OK);  // one back, one more to lend
    // Stopping takes back the buffers still lent.
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    EXPECT_EQ(camtest::counters().buffersLent, 0u);
}

TEST_F(AravisFakeTest, CloseAndReopenStreamsAgain) {
    for (int round = 0; round < 3; ++round) {
        void* handle = openHandle();
        ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_OK);
        ASSERT_EQ(MV_CC_SetFloatValue(handle, "AcquisitionFrameRate", 500.0f), CAM_OK);
        ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
        frameOut frame{};
        ASSERT_EQ(MV_CC_GetImageBuffer(handle, &frame, 1000), CAM_OK) << "round " << round;
        if (round == 2) {
            // Destroyed while grabbing with a buffer lent: everything goes.
            EXPECT_EQ(MV_CC_DestroyHandle(handle), CAM_OK);
            handles.pop_back();
        } else {
            ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
            EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);
        }
        EXPECT_EQ(camtest::counters().devicesOpen, 0u);
        EXPECT_EQ(camtest::counters().buffersLent, 0u);
    }
}

}  // namespace
