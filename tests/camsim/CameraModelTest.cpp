// The camera model against real descriptions: what it learns from the file,
// how it answers a host's writes made through that same file, and the frames
// it makes. The "host" here is a second GenICam parser over the model's
// read and write, as a transport front end would carry them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Description.h"
#include "ModelPort.h"
#include "SimPattern.h"
#include "SimulatedCamera.h"
#include "tevracamsdk/PixelFormats.h"

namespace {

using camsim::CameraOptions;
using camsim::Description;
using camsim::SimulatedCamera;
using namespace std::chrono_literals;

const std::string kSimFile = TEVRA_CAMSIM_SIM_XML;
const std::string kFlea3File = std::string(TEVRA_CAMSIM_CAMERAS_DIR) + "/PGR_Flea3_GE_28S4C.xml";

std::string writeTempFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name + std::to_string(::getpid());
    std::ofstream(path) << text;
    return path;
}

class CameraModelTest : public ::testing::Test {
protected:
    void load(const std::string& file, const std::string& seed = "") {
        CameraOptions options;
        options.descriptionPath = file;
        if (!seed.empty()) options.seedPath = writeTempFile("camsim-seed-", seed);
        std::string error;
        ASSERT_TRUE(camera.load(options, error)) << error;
        camsim::DescriptionFile parsed;
        ASSERT_TRUE(camsim::readDescriptionFile(file, parsed, error)) << error;
        host = Description::parse(parsed.xml, &port, error);
        ASSERT_TRUE(host) << error;
    }

    void execute(const char* command) {
        std::string error;
        ASSERT_TRUE(host->execute(command, error)) << command << ": " << error;
    }

    void set(const char* feature, const std::string& value) {
        std::string error;
        ASSERT_TRUE(host->setFromString(feature, value, error)) << error;
    }

    std::int64_t integer(const char* feature) {
        std::int64_t value = -1;
        EXPECT_TRUE(host->integer(feature, value)) << feature;
        return value;
    }

    SimulatedCamera camera;
    tevratest::ModelPort port{camera};
    std::unique_ptr<Description> host;
};

TEST_F(CameraModelTest, LearnsTheRegistersTheSimulatorsOwnFileNames) {
    load(kSimFile);
    // tevra-gige-sim.xml: AcquisitionRegister at 0x124 (1 start, 0 stop),
    // TriggerSoftwareRegister at 0x30c, all big-endian.
    const auto& start = camera.acquisitionStartWrite();
    ASSERT_TRUE(start.known);
    EXPECT_EQ(start.address, 0x124u);
    EXPECT_EQ(start.bytes, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    const auto& stop = camera.acquisitionStopWrite();
    ASSERT_TRUE(stop.known);
    EXPECT_EQ(stop.address, 0x124u);
    EXPECT_EQ(stop.bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    ASSERT_TRUE(camera.softwareTriggerWrite().known);
    EXPECT_EQ(camera.softwareTriggerWrite().address, 0x30cu);
}

TEST_F(CameraModelTest, LearnsTheRegistersOfARealCamerasFile) {
    load(kFlea3File);
    // The Flea3's registers sit at CamRegBaseAddress 0xF0F00000 plus the
    // offset, behind masked registers: start at 0x4030, stop at 0x614,
    // software trigger at 0x62C.
    EXPECT_EQ(camera.acquisitionStartWrite().address, 0xF0F04030u);
    EXPECT_EQ(camera.acquisitionStopWrite().address, 0xF0F00614u);
    EXPECT_EQ(camera.softwareTriggerWrite().address, 0xF0F0062Cu);
    EXPECT_NE(camera.acquisitionStartWrite().bytes, camera.acquisitionStopWrite().bytes);
    EXPECT_EQ(camera.identity().vendor, "PointGreyResearch");
}

TEST_F(CameraModelTest, PayloadSizeFollowsTheHostsGeometryAndFormat) {
    load(kSimFile);
    struct Setting {
        int width;
        int height;
        const char* format;
    };
    for (const Setting& s : {Setting{1280, 1024, "Mono8"}, Setting{320, 240, "RGB8"}, Setting{64, 8, "Mono8"}}) {
        set("Width", std::to_string(s.width));
        set("Height", std::to_string(s.height));
        set("PixelFormat", s.format);
        const auto settings = camera.currentSettings();
        EXPECT_EQ(settings.width, static_cast<std::uint32_t>(s.width));
        EXPECT_EQ(settings.height, static_cast<std::uint32_t>(s.height));
        EXPECT_EQ(integer("PayloadSize"), static_cast<std::int64_t>(settings.bytes)) << s.format;
        EXPECT_EQ(settings.bytes, camsdk::sim::patternBytes(settings.pixelFormat, static_cast<std::uint16_t>(s.width),
                                                            static_cast<std::uint16_t>(s.height)))
            << s.format;
    }
}

TEST_F(CameraModelTest, FreeRunningFramesCarryThePatternAndRisingNumbers) {
    load(kSimFile, "Width=64\nHeight=8\nPixelFormat=Mono8\nAcquisitionFrameRate=200\n");
    camsim::Frame frame;
    EXPECT_FALSE(camera.nextFrame(frame, 10ms)) << "a frame before acquisition started";
    execute("AcquisitionStart");
    ASSERT_TRUE(camera.acquiring());
    for (std::uint64_t expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(camera.nextFrame(frame, 2000ms)) << "frame " << expected;
        EXPECT_EQ(frame.frameId, expected);
        EXPECT_EQ(frame.width, 64u);
        EXPECT_EQ(frame.height, 8u);
        EXPECT_EQ(frame.pixelFormat, CAM_PIXEL_MONO8);
        ASSERT_EQ(frame.data.size(), 64u * 8u);
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 64; ++x)
                ASSERT_EQ(frame.data[y * 64 + x], static_cast<std::uint8_t>(x + 2 * y)) << x << "," << y;
    }
    execute("AcquisitionStop");
    EXPECT_FALSE(camera.acquiring());
    EXPECT_FALSE(camera.nextFrame(frame, 10ms));
    // Numbers start again at 1 after the next start.
    execute("AcquisitionStart");
    ASSERT_TRUE(camera.nextFrame(frame, 2000ms));
    EXPECT_EQ(frame.frameId, 1u);
}

TEST_F(CameraModelTest, TriggeredFramesComeOnlyPerSoftwareTrigger) {
    load(kSimFile,
         "Width=16\nHeight=4\nTriggerSelector=FrameStart\nTriggerMode=On\nTriggerSource=Software\n"
         "AcquisitionFrameRate=200\n");
    execute("AcquisitionStart");
    camsim::Frame frame;
    EXPECT_FALSE(camera.nextFrame(frame, 50ms)) << "a frame without a trigger";
    execute("TriggerSoftware");
    execute("TriggerSoftware");
    ASSERT_TRUE(camera.nextFrame(frame, 2000ms));
    EXPECT_EQ(frame.frameId, 1u);
    ASSERT_TRUE(camera.nextFrame(frame, 2000ms));
    EXPECT_EQ(frame.frameId, 2u);
    EXPECT_FALSE(camera.nextFrame(frame, 50ms)) << "a third frame from two triggers";
}

TEST_F(CameraModelTest, ExposureLongerThanTheFramePeriodBoundsTheRate) {
    load(kSimFile, "AcquisitionFrameRate=100\nExposureAuto=Off\nExposureTime=50000\n");
    EXPECT_DOUBLE_EQ(camera.currentSettings().periodSeconds, 0.05);
    set("ExposureTime", "1000");
    EXPECT_DOUBLE_EQ(camera.currentSettings().periodSeconds, 0.01);
}

TEST_F(CameraModelTest, StopAcquisitionEndsFramesAsTheStopCommandWould) {
    load(kSimFile);
    execute("AcquisitionStart");
    camera.stopAcquisition();
    EXPECT_FALSE(camera.acquiring());
    camsim::Frame frame;
    EXPECT_FALSE(camera.nextFrame(frame, 10ms));
    std::uint8_t word[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    camera.read(0x124, word, sizeof word);
    EXPECT_EQ(word[3], 0) << "the acquisition register still says started";
}

TEST_F(CameraModelTest, FreeAddressAvoidsTheDescriptionsRegisters) {
    load(kSimFile);
    // 0x100 to 0x400 holds the file's registers (0x124, 0x30c among them).
    const std::uint64_t at = camera.freeAddress(0x100, 0x20, 4);
    EXPECT_GE(at, 0x100u);
    EXPECT_NE(at, 0x100u);
    const std::uint64_t registers[] = {0x124, 0x30c};
    for (const std::uint64_t address : registers) EXPECT_FALSE(address >= at && address < at + 0x20) << address;
    EXPECT_EQ(camera.freeAddress(0x7000000, 16, 0x1000), 0x7000000u);
}

TEST_F(CameraModelTest, SeedFeaturesLandInTheFilesRegisters) {
    load(kSimFile, "Width=320\nHeight=200\n0x30000=\"seeded\"\n");
    EXPECT_EQ(integer("Width"), 320);
    EXPECT_EQ(integer("Height"), 200);
    char text[8] = {};
    camera.read(0x30000, text, sizeof text - 1);
    EXPECT_STREQ(text, "seeded");
}

struct RefusedSeed {
    const char* label;
    const char* seed;
    const char* expected;  // in the error
};

void PrintTo(const RefusedSeed& c, std::ostream* out) { *out << c.label; }

class CameraModelRefusedSeed : public ::testing::TestWithParam<RefusedSeed> {};

TEST_P(CameraModelRefusedSeed, LoadFailsNamingTheLine) {
    SimulatedCamera camera;
    CameraOptions options;
    options.descriptionPath = kSimFile;
    options.seedPath = writeTempFile("camsim-bad-seed-", GetParam().seed);
    std::string error;
    EXPECT_FALSE(camera.load(options, error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CameraModelRefusedSeed,
                         ::testing::Values(RefusedSeed{"unknownFeature", "Width=64\nShutterSpeed=3\n",
                                                       "line 2: the description has no feature ShutterSpeed"},
                                           RefusedSeed{"unknownEntry", "PixelFormat=Mono9\n",
                                                       "line 1: PixelFormat has no entry Mono9"},
                                           RefusedSeed{"badSyntax", "Width\n", "line 1: expected NAME=VALUE"}),
                         [](const auto& suite) { return std::string(suite.param.label); });

TEST(CameraModelLoad, RefusesWhatIsNotADescription) {
    std::string error;
    CameraOptions options;
    options.descriptionPath = writeTempFile("camsim-not-xml-", "<html>nothing</html>");
    EXPECT_EQ(camsim::CameraModel::load(options, error), nullptr);
    EXPECT_NE(error.find("not a GenICam description"), std::string::npos) << error;
    options.descriptionPath = "/nonexistent.xml";
    EXPECT_EQ(camsim::CameraModel::load(options, error), nullptr);
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST(CameraModelLoad, IdentityIsTheFilesOwnUnlessTheSerialIsGiven) {
    std::string error;
    CameraOptions options;
    options.descriptionPath = kSimFile;
    auto model = camsim::CameraModel::load(options, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->identity().vendor, "Tevra");
    EXPECT_EQ(model->identity().model, "TevraGigESim");
    EXPECT_FALSE(model->identity().serial.empty());
    options.serial = "S-42";
    model = camsim::CameraModel::load(options, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->identity().serial, "S-42");
}

}  // namespace

namespace {

class CameraFromTheZoo : public ::testing::TestWithParam<const char*> {};

TEST_P(CameraFromTheZoo, StartsWithAUsableImageAndStreamsTheHostsFrames) {
    SimulatedCamera camera;
    CameraOptions options;
    options.descriptionPath = std::string(TEVRA_CAMSIM_CAMERAS_DIR) + "/" + GetParam();
    std::string error;
    ASSERT_TRUE(camera.load(options, error)) << error;
    camsim::DescriptionFile parsed;
    ASSERT_TRUE(camsim::readDescriptionFile(options.descriptionPath, parsed, error)) << error;
    tevratest::ModelPort port(camera);
    auto host = Description::parse(parsed.xml, &port, error);
    ASSERT_TRUE(host) << error;

    std::string format;
    EXPECT_TRUE(host->entry("PixelFormat", format));
    EXPECT_EQ(format, "Mono8");
    std::int64_t width = 0;
    std::int64_t height = 0;
    ASSERT_TRUE(host->integer("Width", width));
    ASSERT_TRUE(host->integer("Height", height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    ASSERT_TRUE(camera.acquisitionStartWrite().known);
    ASSERT_TRUE(host->execute("AcquisitionStart", error)) << error;
    camsim::Frame frame;
    ASSERT_TRUE(camera.nextFrame(frame, 2000ms));
    EXPECT_EQ(frame.width, static_cast<std::uint32_t>(width));
    EXPECT_EQ(frame.height, static_cast<std::uint32_t>(height));
    ASSERT_EQ(frame.data.size(), static_cast<std::size_t>(width * height));
    std::int64_t payload = 0;
    if (host->integer("PayloadSize", payload)) {
        EXPECT_GE(payload, static_cast<std::int64_t>(frame.data.size())) << "the host's buffers would be too small";
    }
    EXPECT_EQ(frame.data[static_cast<std::size_t>(width) + 3], static_cast<std::uint8_t>(3 + 2));
    ASSERT_TRUE(host->execute("AcquisitionStop", error)) << error;
    EXPECT_FALSE(camera.acquiring());
}

INSTANTIATE_TEST_SUITE_P(Files, CameraFromTheZoo,
                         ::testing::Values("Basler-a2A2600-20gmBAS.xml", "Basler-acA1300-60gm.xml",
                                           "FLIR-BFS-PGE-23S6C.xml", "PGR_Flea3_GE_28S4C.xml", "PGR_GS3_PGE_23S6C.xml",
                                           "FLIR-BFS-U3-161S7M.xml", "PGR_GS3_U3_51S5C.xml", "FLIR_FL3_U3_13S2C.xml"));

}  // namespace
