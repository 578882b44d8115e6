// The camera list: TEVRA_SIM_CAMERAS grammar, good and malformed entries.

#include "SimFixture.h"
#include "tevralog/TevraLog.h"

namespace tevratest {
namespace {

using SimCameraList = SimTest;

const std::string kSerial16(16, 'S');
const std::string kSerial64(64, 'U');

TEST_F(SimCameraList, WellFormedEntriesAreListedInOrder) {
    struct Case {
        std::string cameraList;
        std::vector<std::string> serials;
    };
    const Case cases[] = {
        {"", {}},
        {"gige:A", {"A"}},
        {"usb3:B:640x480", {"B"}},
        {"gige:C:1x1:0", {"C"}},
        {"usb3:D:65535x1:7.5", {"D"}},
        {"gige:E:8192x8192:10000", {"E"}},
        {"gige:A,usb3:B,gige:C", {"A", "B", "C"}},
        {"usb3:B,gige:A", {"B", "A"}},
        {" gige:A , usb3:B ", {"A", "B"}},   // blanks around entries
        {"gige:A,,usb3:B,", {"A", "B"}},     // empty entries skipped
        {"gige:" + kSerial16, {kSerial16}},  // fills the 16-byte array, no NUL
        {"usb3:" + kSerial64, {kSerial64}},
        {"gige:Serial-01_x.y", {"Serial-01_x.y"}},
        {"gige:F:64x48:0.001", {"F"}},  // the slowest rate
        {"gige:F:64x48:30:RGB8", {"F"}},
        {"usb3:G:64x48:0:Mono8+RGB8", {"G"}},
        {"gige:S1:640x480:30:Mono8:stamp", {"S1"}},
        {"gige:S2:4x2:0:Mono8+RGB8:stamp", {"S2"}},  // 8 bytes: room for the stamp
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cameraList);
        EXPECT_EQ(camtest::setSimCameras(c.cameraList), static_cast<int>(c.serials.size()));
        EXPECT_EQ(listedSerials(), c.serials);
    }
}

TEST_F(SimCameraList, MalformedEntriesAreReportedOnceAndSkipped) {
    const std::string malformed[] = {
        "GIGE:A",                         // type is lower case
        "camera:A",                       // unknown type
        "gige",                           // no serial
        "gige:",                          // empty serial
        "gige:" + kSerial16 + "X",        // longer than the GigE array
        "usb3:" + kSerial64 + "X",        // longer than the USB3 array
        "gige:A B",                       // blank in the serial
        "gige:A:",                        // empty size
        "gige:A:640",                     // no height
        "gige:A:640x",                    // empty height
        "gige:A:x480",                    // empty width
        "gige:A:0x480",                   // zero width
        "gige:A:640x0",                   // zero height
        "gige:A:+640x480",                // sign
        "gige:A:640X480",                 // capital X
        "gige:A:65536x1",                 // width above 65535
        "gige:A:1x99999999999999999999",  // overflow
        "gige:A:65535x65535",             // absurd area
        "gige:A:640x480:",                // empty fps
        "gige:A:640x480:-1",              // negative fps
        "gige:A:640x480:fast",            // non-numeric fps
        "gige:A:640x480:1e3",             // exponent
        "gige:A:640x480:7.",              // empty fraction
        "gige:A:640x480:10001",           // absurd fps
        "gige:A:640x480:30:extra",        // unknown pixel format
        "gige:A:640x480:30:mono8",        // pixel formats are case-sensitive
        "gige:A:640x480:30:",             // empty formats
        "gige:A:640x480:30:Mono8+",       // empty format
        "gige:A:640x480:30:Mono8+Mono8",  // twice
        "gige:A:640x480:30:Mono8:x",      // unknown flag
        "gige:A:640x480:30:Mono8:Stamp",  // flags are case-sensitive
        "gige:A:64x48:0:Mono8:stamp:x",   // too many fields
        "gige:A:7x1:30:Mono8:stamp",      // 7 bytes: no room for the stamp
        "gige:A:640x480:0.0009",          // below the slowest rate
        "gige:Z:64x48:0.0000000001",      // a period no clock can count
    };
    for (const auto& entry : malformed) {
        SCOPED_TRACE(entry);
        testing::internal::CaptureStderr();
        EXPECT_EQ(camtest::setSimCameras("gige:GOOD," + entry + ",usb3:ALSO"), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("ignored"), std::string::npos) << err;
        EXPECT_EQ(listedSerials(), (std::vector<std::string>{"GOOD", "ALSO"}));
    }
}

TEST_F(SimCameraList, FormatsAreTheCamerasPixelFormatEntriesFirstOneInitial) {
    camtest::setSimCameras("gige:F:64x48:0:RGB8,usb3:D:64x48:0");
    double held = 0;
    ASSERT_TRUE(camtest::simFeatureValue("F", "PixelFormat", held));
    EXPECT_EQ(held, CAM_PIXEL_RGB8);
    ASSERT_TRUE(camtest::simFeatureValue("D", "PixelFormat", held));
    EXPECT_EQ(held, CAM_PIXEL_MONO8);  // the default Mono8+RGB8
    void* rgbOnly = open("F");
    EXPECT_EQ(MV_CC_SetEnumValue(rgbOnly, "PixelFormat", CAM_PIXEL_MONO8), CAM_E_VALUE_NOT_ALLOWED);
    unsigned value = 0;
    EXPECT_EQ(MV_CC_GetEnumValue(rgbOnly, "PixelFormat", &value), CAM_OK);
    EXPECT_EQ(value, CAM_PIXEL_RGB8);
}

TEST_F(SimCameraList, ProblemsReachTheLogModulesCallback) {
    std::vector<std::string> lines;
    tevralog::setCallback([&](tevralog::Level, const char* line) { lines.emplace_back(line); });
    camtest::setSimCameras("gige:A:64x48:0:Mono9");
    setenv("TEVRA_PROVIDERS", std::string("sim,\x1b[31mred" + std::string(200, 'x')).c_str(), 1);
    camtest::reset();
    listed();  // the providers are read on first use
    tevralog::setCallback(nullptr);
    setenv("TEVRA_PROVIDERS", "sim", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("tevracamsdk: setSimCameras entry 'gige:A:64x48:0:Mono9': unknown pixel format", 0), 0u)
        << lines[0];
    // An unknown provider name is quoted, escaped and cut to a readable length.
    EXPECT_NE(lines[1].find("unknown provider '\\x1B[31mred"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("...; ignored"), std::string::npos) << lines[1];
    EXPECT_LT(lines[1].size(), 160u);
}

TEST_F(SimCameraList, DuplicateSerialKeepsTheFirst) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(camtest::setSimCameras("gige:A,usb3:A,usb3:a"), 2);  // case-sensitive
    EXPECT_NE(testing::internal::GetCapturedStderr().find("duplicate"), std::string::npos);
    const auto records = listed();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].transportType, CAM_TRANSPORT_GIGE);
    EXPECT_EQ(serialOf(records[1]), "a");
}

TEST_F(SimCameraList, ResetReadsTheEnvironment) {
    setenv("TEVRA_SIM_CAMERAS", "usb3:ENV1,bogus,gige:ENV2", 1);
    testing::internal::CaptureStderr();
    camtest::reset();
    camtest::reset();  // the same value is not reported again
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(listedSerials(), (std::vector<std::string>{"ENV1", "ENV2"}));

    unsetenv("TEVRA_SIM_CAMERAS");
    camtest::reset();
    EXPECT_TRUE(listedSerials().empty());
}

}  // namespace
}  // namespace tevratest
