// Features by name through the extensions, on the simulated cameras: the
// tree, typed and text reads and writes, every writable integer and float
// at its ends, the refusal sentences, the region of interest's frames, and
// what discovery tells of each camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/core.hpp>

#include "CameraFixture.h"
#include "ForeignCamera.h"
#include "TevraCameraExtensions.h"

namespace {

using tevratest::ForeignCamera;

using tevra::FeatureAccess;
using tevra::FeatureType;

class FeatureExtensionTest : public CameraTest {};

const tevra::FeatureInfo* findFeature(const std::vector<tevra::FeatureInfo>& features, const std::string& name) {
    auto it = std::find_if(features.begin(), features.end(), [&](const auto& f) { return f.name == name; });
    return it != features.end() ? &*it : nullptr;
}

TEST_F(FeatureExtensionTest, TreeListsCategoriesBeforeTheirFeatures) {
    openGige();
    std::vector<tevra::FeatureInfo> features;
    ASSERT_EQ(tevra::listFeatures(*camera, features), TevraCamera::OK);
    ASSERT_FALSE(features.empty());
    EXPECT_EQ(features.front().name, "Root");
    EXPECT_EQ(features.front().type, FeatureType::Category);
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (features[i].category.empty()) continue;
        auto parent = std::find_if(features.begin(), features.begin() + static_cast<long>(i),
                                   [&](const auto& f) { return f.name == features[i].category; });
        EXPECT_NE(parent, features.begin() + static_cast<long>(i)) << features[i].name << " before its category";
    }
    struct Expected {
        const char* name;
        FeatureType type;
        FeatureAccess access;
        const char* category;
    };
    for (const Expected& e :
         {Expected{"Width", FeatureType::Integer, FeatureAccess::ReadWrite, "ImageFormatControl"},
          Expected{"WidthMax", FeatureType::Integer, FeatureAccess::ReadOnly, "ImageFormatControl"},
          Expected{"ExposureTime", FeatureType::Float, FeatureAccess::ReadWrite, "AcquisitionControl"},
          Expected{"PixelFormat", FeatureType::Enumeration, FeatureAccess::ReadWrite, "ImageFormatControl"},
          Expected{"ReverseX", FeatureType::Boolean, FeatureAccess::ReadWrite, "ImageFormatControl"},
          Expected{"DeviceUserID", FeatureType::String, FeatureAccess::ReadWrite, "DeviceControl"},
          Expected{"DeviceSerialNumber", FeatureType::String, FeatureAccess::ReadOnly, "DeviceControl"},
          Expected{"TriggerSoftware", FeatureType::Command, FeatureAccess::WriteOnly, "AcquisitionControl"}}) {
        const auto* found = findFeature(features, e.name);
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->type, e.type) << e.name;
        EXPECT_EQ(found->access, e.access) << e.name;
        EXPECT_EQ(found->category, e.category) << e.name;
        EXPECT_FALSE(found->tooltip.empty()) << e.name;
        tevra::FeatureInfo single;
        ASSERT_EQ(tevra::getFeatureInfo(*camera, e.name, single), TevraCamera::OK) << e.name;
        EXPECT_EQ(single.category, e.category) << e.name;
    }
}

TEST_F(FeatureExtensionTest, AccessFollowsTheCamerasLocks) {
    openGige();
    ASSERT_EQ(tevra::setEnumFeature(*camera, "ExposureAuto", "Continuous"), TevraCamera::OK);
    tevra::FeatureInfo info;
    ASSERT_EQ(tevra::getFeatureInfo(*camera, "ExposureTime", info), TevraCamera::OK);
    EXPECT_EQ(info.access, FeatureAccess::ReadOnly);
    EXPECT_EQ(tevra::setFloatFeature(*camera, "ExposureTime", 5000), asStatus(CAM_E_NOT_WRITABLE));
    EXPECT_EQ(tevra::lastRefusal(*camera),
              "ExposureTime=5000 refused: not writable now (read-only, locked or in an auto mode)");
    ASSERT_EQ(tevra::setEnumFeature(*camera, "ExposureAuto", "Off"), TevraCamera::OK);
    EXPECT_EQ(tevra::setFloatFeature(*camera, "ExposureTime", 5000), TevraCamera::OK);

    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    EXPECT_EQ(tevra::setEnumFeature(*camera, "PixelFormat", "RGB8"), asStatus(CAM_E_NOT_WRITABLE));
    EXPECT_EQ(tevra::setIntFeature(*camera, "Width", 320), asStatus(CAM_E_NOT_WRITABLE));
    EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(tevra::setEnumFeature(*camera, "PixelFormat", "RGB8"), TevraCamera::OK);
}

// Every writable integer and float set to its minimum, then its maximum,
// reads back as set.
TEST_F(FeatureExtensionTest, EveryWritableNumberTakesItsEnds) {
    for (const char* serial : {GIGE_SERIAL, USB3_SERIAL}) {
        SCOPED_TRACE(serial);
        ASSERT_EQ(camera->open(serial), TevraCamera::OK);
        std::vector<tevra::FeatureInfo> features;
        ASSERT_EQ(tevra::listFeatures(*camera, features), TevraCamera::OK);
        int checked = 0;
        for (const auto& f : features) {
            if (f.access != FeatureAccess::ReadWrite) continue;
            tevra::FeatureRange range;
            if (f.type == FeatureType::Integer) {
                ASSERT_EQ(tevra::getFeatureRange(*camera, f.name.c_str(), range), TevraCamera::OK) << f.name;
                for (std::int64_t end : {range.intMinimum, range.intMaximum}) {
                    ASSERT_EQ(tevra::setIntFeature(*camera, f.name.c_str(), end), TevraCamera::OK)
                        << f.name << "=" << end << ": " << tevra::lastRefusal(*camera);
                    std::int64_t held = -1;
                    ASSERT_EQ(tevra::getIntFeature(*camera, f.name.c_str(), held), TevraCamera::OK);
                    EXPECT_EQ(held, end) << f.name;
                }
                ++checked;
            } else if (f.type == FeatureType::Float) {
                ASSERT_EQ(tevra::getFeatureRange(*camera, f.name.c_str(), range), TevraCamera::OK) << f.name;
                for (double end : {range.floatMinimum, range.floatMaximum}) {
                    ASSERT_EQ(tevra::setFloatFeature(*camera, f.name.c_str(), end), TevraCamera::OK) << f.name;
                    double held = -1;
                    ASSERT_EQ(tevra::getFloatFeature(*camera, f.name.c_str(), held), TevraCamera::OK);
                    EXPECT_FLOAT_EQ(held, end) << f.name;
                }
                ++checked;
            }
        }
        // Width, Height, OffsetX, OffsetY, ExposureTime, Gain, TriggerDelay
        // (and GevSCPSPacketSize on the GigE camera).
        EXPECT_GE(checked, 7);
        ASSERT_EQ(camera->close(), TevraCamera::OK);
    }
}

struct RefusalCase {
    const char* name;
    const char* feature;
    const char* value;
    Status status;
    const char* sentence;
};

class RefusalTest : public FeatureExtensionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, SentenceNamesValueAndWhatIsTaken) {
    const auto& c = GetParam();
    openGige();
    std::string before;
    const bool readable = tevra::getFeature(*camera, c.feature, before) == TevraCamera::OK;
    EXPECT_EQ(tevra::setFeature(*camera, c.feature, c.value), c.status);
    EXPECT_EQ(tevra::lastRefusal(*camera), c.sentence);
    if (readable) {
        std::string after;
        ASSERT_EQ(tevra::getFeature(*camera, c.feature, after), TevraCamera::OK);
        EXPECT_EQ(after, before) << "a refused value changed the camera";
    }
}

const Status kNotAllowed = static_cast<Status>(CAM_E_VALUE_NOT_ALLOWED);

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"WidthBeyond16Bits", "Width", "999999", kNotAllowed, "Width=999999 refused: outside 16..640 px"},
        RefusalCase{"HeightBelowMinimum", "Height", "8", kNotAllowed, "Height=8 refused: outside 16..480 px"},
        RefusalCase{"WidthNotANumber", "Width", "wide", kNotAllowed, "Width=wide refused: not an integer (16..640 px)"},
        RefusalCase{"ExposureAboveRange", "ExposureTime", "2e7", kNotAllowed,
                    "ExposureTime=20000000 refused: outside 15..10000000 us"},
        RefusalCase{"GainNegative", "Gain", "-1.5", kNotAllowed, "Gain=-1.5 refused: outside 0..24 dB"},
        RefusalCase{"FormatNotOffered", "PixelFormat", "BayerRG8", kNotAllowed,
                    "PixelFormat=BayerRG8 refused: not one of Mono8, RGB8"},
        RefusalCase{"BooleanWord", "ReverseX", "maybe", kNotAllowed, "ReverseX=maybe refused: not true or false"},
        RefusalCase{"ReadOnly", "WidthMax", "100", static_cast<Status>(CAM_E_NOT_WRITABLE),
                    "WidthMax=100 refused: not writable now (read-only, locked or in an auto mode)"},
        RefusalCase{"Unknown", "NoSuchFeature", "1", static_cast<Status>(CAM_E_UNKNOWN_FEATURE),
                    "NoSuchFeature refused: no feature of that name"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The region of interest bounds itself: the width's maximum shrinks by the
// offset, and the offset's by the width.
TEST_F(FeatureExtensionTest, RangesMoveWithTheRegion) {
    openGige();
    ASSERT_EQ(tevra::setIntFeature(*camera, "Width", 600), TevraCamera::OK);
    tevra::FeatureRange range;
    ASSERT_EQ(tevra::getFeatureRange(*camera, "OffsetX", range), TevraCamera::OK);
    EXPECT_EQ(range.intMaximum, 40);
    EXPECT_EQ(tevra::setIntFeature(*camera, "OffsetX", 41), kNotAllowed);
    EXPECT_EQ(tevra::lastRefusal(*camera), "OffsetX=41 refused: outside 0..40 px");
    ASSERT_EQ(tevra::setIntFeature(*camera, "OffsetX", 40), TevraCamera::OK);
    EXPECT_EQ(tevra::setIntFeature(*camera, "Width", 640), kNotAllowed);
    EXPECT_EQ(tevra::lastRefusal(*camera), "Width=640 refused: outside 16..600 px");
}

TEST_F(FeatureExtensionTest, RegionGivesFramesOfItsSize) {
    openGige();
    for (const char* setting : {"Width=200", "Height=120", "OffsetX=100", "OffsetY=60"}) {
        const std::string text(setting);
        const auto eq = text.find('=');
        ASSERT_EQ(tevra::setFeature(*camera, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str()), TevraCamera::OK)
            << tevra::lastRefusal(*camera);
    }
    ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    ASSERT_EQ(camera->grabImage(image), TevraCamera::OK);
    EXPECT_EQ(image.cols, 200);
    EXPECT_EQ(image.rows, 120);
}

TEST_F(FeatureExtensionTest, TextReadsAndWritesEveryType) {
    openGige();
    struct Case {
        const char* feature;
        const char* written;
        const char* readBack;
    };
    for (const Case& c :
         {Case{"Width", "320", "320"}, Case{"ExposureTime", "1234.5", "1234.5"}, Case{"Gain", "0.1", "0.1"},
          Case{"PixelFormat", "RGB8", "RGB8"}, Case{"ReverseX", "on", "true"}, Case{"ReverseX", "0", "false"},
          Case{"DeviceUserID", "line 3 left", "line 3 left"}}) {
        ASSERT_EQ(tevra::setFeature(*camera, c.feature, c.written), TevraCamera::OK)
            << c.feature << ": " << tevra::lastRefusal(*camera);
        std::string held;
        ASSERT_EQ(tevra::getFeature(*camera, c.feature, held), TevraCamera::OK);
        EXPECT_EQ(held, c.readBack) << c.feature;
    }
    std::string serial;
    ASSERT_EQ(tevra::getStringFeature(*camera, "DeviceSerialNumber", serial), TevraCamera::OK);
    EXPECT_EQ(serial, GIGE_SERIAL);
    tevra::FeatureRange range;
    ASSERT_EQ(tevra::getFeatureRange(*camera, "TriggerMode", range), TevraCamera::OK);
    EXPECT_EQ(range.entries, (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(tevra::executeCommand(*camera, "TriggerSoftware"), TevraCamera::OK);
    EXPECT_EQ(tevra::executeCommand(*camera, "Width"), static_cast<Status>(CAM_E_FEATURE_TYPE));
    EXPECT_EQ(tevra::lastRefusal(*camera), "Width refused: the feature is of another type");
}

TEST_F(FeatureExtensionTest, ClosedCameraRefusesWithASentence) {
    std::int64_t width = 0;
    EXPECT_EQ(tevra::getIntFeature(*camera, "Width", width), static_cast<Status>(CAM_E_NO_HANDLE));
    EXPECT_EQ(tevra::lastRefusal(*camera), "Width refused: the camera is not open");
}

TEST_F(FeatureExtensionTest, DescribesEveryCameraInListOrder) {
    std::vector<std::string> serials;
    ASSERT_EQ(camera->enumerateDevices(serials), TevraCamera::OK);
    std::vector<tevra::CameraDescription> cameras;
    ASSERT_EQ(tevra::describeCameras(*camera, cameras), TevraCamera::OK);
    ASSERT_EQ(cameras.size(), serials.size());
    for (std::size_t i = 0; i < cameras.size(); ++i) EXPECT_EQ(cameras[i].serial, serials[i]);
    EXPECT_EQ(cameras[0].transport, "GigE");
    EXPECT_EQ(cameras[0].model, "SimCam GigE");
    EXPECT_EQ(cameras[1].transport, "USB3");
    EXPECT_EQ(cameras[1].vendor, "Tevra");
    EXPECT_FALSE(cameras[1].firmwareVersion.empty());

    // The user's name for a camera, as the next discovery reads it.
    openGige();
    ASSERT_EQ(tevra::setStringFeature(*camera, "DeviceUserID", "left"), TevraCamera::OK);
    ASSERT_EQ(tevra::describeCameras(*camera, cameras), TevraCamera::OK);
    EXPECT_EQ(cameras[0].userName, "left");
}

TEST_F(FeatureExtensionTest, TheOpenCameraDescribesItselfAsDiscoveryDoes) {
    tevra::CameraDescription described;
    EXPECT_NE(tevra::describeCamera(*camera, described), TevraCamera::OK) << "not open yet";
    std::vector<tevra::CameraDescription> cameras;
    ASSERT_EQ(tevra::describeCameras(*camera, cameras), TevraCamera::OK);
    openGige();
    ASSERT_EQ(tevra::describeCamera(*camera, described), TevraCamera::OK) << tevra::lastRefusal(*camera);
    EXPECT_EQ(described.serial, cameras[0].serial);
    EXPECT_EQ(described.transport, "GigE");
    EXPECT_EQ(described.model, cameras[0].model);
    EXPECT_EQ(described.vendor, cameras[0].vendor);
    EXPECT_EQ(described.firmwareVersion, cameras[0].firmwareVersion);
}

TEST_F(FeatureExtensionTest, NoCamerasIsNoDevice) {
    camtest::setSimCameras("");
    std::vector<tevra::CameraDescription> cameras;
    EXPECT_EQ(tevra::describeCameras(*camera, cameras), TevraCamera::NO_DEVICE);
}

TEST_F(FeatureExtensionTest, AddressReachesNoSimulatedCamera) {
    EXPECT_EQ(tevra::openAddress(*camera, "not an address"), TevraCamera::NOT_FOUND);
    EXPECT_EQ(tevra::openAddress(*camera, "127.0.0.9"), TevraCamera::NOT_FOUND);
    EXPECT_EQ(tevra::lastRefusal(*camera), "open at 127.0.0.9 refused: no GigE Vision camera reached at that address");
}

// A camera object of another library: every function says so.

TEST(ForeignCameraTest, EveryFunctionIsUnsupported) {
    ForeignCamera foreign;
    std::vector<tevra::FeatureInfo> features;
    std::vector<tevra::CameraDescription> cameras;
    tevra::FeatureInfo info;
    tevra::FeatureRange range;
    std::string text;
    std::int64_t integer = 0;
    EXPECT_EQ(tevra::listFeatures(foreign, features), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::getFeatureInfo(foreign, "Width", info), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::getFeatureRange(foreign, "Width", range), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::getFeature(foreign, "Width", text), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::setFeature(foreign, "Width", "64"), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::getIntFeature(foreign, "Width", integer), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::setIntFeature(foreign, "Width", 64), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::executeCommand(foreign, "TriggerSoftware"), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::describeCameras(foreign, cameras), tevra::UNSUPPORTED);
    tevra::CameraDescription described;
    EXPECT_EQ(tevra::describeCamera(foreign, described), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::openAddress(foreign, "127.0.0.1"), tevra::UNSUPPORTED);
    EXPECT_EQ(tevra::lastRefusal(foreign), "");
}

}  // namespace
