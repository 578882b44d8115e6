// tevracam's commands over features by name (features, get, set, settings)
// and the JSON of list and info, on simulated cameras. Each run is a fresh
// simulator, so what one command sets is checked within that command (set
// then a refusal) or through a settings file.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ExitCode.h"
#include "ToolRun.h"

namespace tevratest {
namespace {

// The exit codes as the tool defines them; its --help lists them.
using namespace tevracam;

constexpr const char* kCameras = "gige:FT-G:64x48:0:Mono8+RGB8,usb3:FT-U:32x24:0:RGB8";

ToolRun tevracam(std::vector<std::string> arguments) {
    arguments.push_back("--simulate");
    arguments.push_back(kCameras);
    return runTool(arguments);
}

void writeFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TevracamFeatures, PrintsTheTreeWithValuesRangesEntriesAndAccess) {
    const ToolRun run = tevracam({"features", "--serial", "FT-G"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    for (const char* line : {"Root\n", "  ImageFormatControl\n", "    Width = 64  16..64 px  [RW]\n",
                             "    PixelFormat = Mono8  {Mono8, RGB8}  [RW]\n", "    TriggerSoftware  [WO, command]\n",
                             "    DeviceModelName = SimCam GigE  [RO]\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << describe(run);
    }
}

TEST(TevracamFeatures, JsonHoldsEveryFeatureAndAllAddsTheHiddenOnes) {
    const ToolRun shown = tevracam({"features", "--json", "--serial", "FT-U"});
    ASSERT_EQ(shown.exitCode, kExitSuccess) << describe(shown);
    const nlohmann::json features = nlohmann::json::parse(shown.out);
    ASSERT_TRUE(features.is_array());
    bool sawWidth = false;
    bool sawFormat = false;
    for (const auto& feature : features) {
        if (feature["name"] == "Width") {
            sawWidth = true;
            EXPECT_EQ(feature["value"], "32");
            EXPECT_EQ(feature["minimum"], 16);
            EXPECT_EQ(feature["maximum"], 32);
            EXPECT_EQ(feature["access"], "RW");
            EXPECT_EQ(feature["category"], "ImageFormatControl");
        }
        if (feature["name"] == "PixelFormat") {
            sawFormat = true;
            EXPECT_EQ(feature["entries"], nlohmann::json::array({"RGB8"}));
        }
    }
    EXPECT_TRUE(sawWidth && sawFormat) << shown.out;
    const ToolRun all = tevracam({"features", "--all", "--json", "--serial", "FT-U"});
    ASSERT_EQ(all.exitCode, kExitSuccess) << describe(all);
    EXPECT_GT(nlohmann::json::parse(all.out).size(), features.size()) << "--all shows the guru features too";
}

TEST(TevracamGetSet, GetPrintsEachNameWithItsValueInOrder) {
    const ToolRun run = tevracam({"get", "--serial", "FT-G", "PixelFormat", "Width", "TriggerMode"});
    EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
    EXPECT_EQ(run.out, "PixelFormat=Mono8\nWidth=64\nTriggerMode=Off\n");
}

// The camera's range or entries in each refusal; set goes on no further.
struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* printed;  // stdout, whole
    const char* named;    // part of stderr
};

// Stands for a fresh output directory in a case's arguments.
constexpr const char* kOutToken = "<out>";

class TevracamRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TevracamRefusals, NameTheValueAndWhatTheCameraAllows) {
    const RefusalCase& c = GetParam();
    TempDir directory;
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
        if (argument == kOutToken) argument = (directory.path() / "frames").string();
    }
    const ToolRun run = tevracam(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);
    EXPECT_EQ(run.out, c.printed) << describe(run);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << describe(run);
}

INSTANTIATE_TEST_SUITE_P(
    Features, TevracamRefusals,
    ::testing::Values(
        RefusalCase{"WidthOutsideItsRange",
                    {"set", "--serial", "FT-G", "Width=32", "Width=999999", "Height=16"},
                    kExitCameraFailed,
                    "",
                    "camera FT-G: Width=999999 refused: outside 16..64 px"},
        RefusalCase{"FormatTheCameraLacks",
                    {"set", "--serial", "FT-U", "PixelFormat=Mono8"},
                    kExitCameraFailed,
                    "",
                    "PixelFormat=Mono8 refused"},
        RefusalCase{
            "NotAnAssignment", {"set", "--serial", "FT-G", "Width"}, kExitUsage, "", "'Width' is not NAME=VALUE"},
        RefusalCase{"GetStopsAtAnUnknownName",
                    {"get", "--serial", "FT-G", "Width", "Nope", "Height"},
                    kExitCameraFailed,
                    "Width=64\n",
                    "Nope refused: no feature of that name"},
        RefusalCase{"NoCameraNamed", {"get", "Width"}, kExitUsage, "", "needs --serial or --address"},
        RefusalCase{"SerialAndAddressBoth",
                    {"get", "--serial", "FT-G", "--address", "127.0.0.1", "Width"},
                    kExitUsage,
                    "",
                    "excludes"},
        RefusalCase{"AnAddressNoSimulatedCameraHas",
                    {"info", "--address", "127.0.0.9"},
                    kExitNotFound,
                    "",
                    "open at 127.0.0.9 refused: no GigE Vision camera reached at that address"},
        RefusalCase{
            "UnknownSerial", {"features", "--serial", "FT-X"}, kExitNotFound, "", "no camera with serial 'FT-X'"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

TEST(TevracamSettings, SavesNameTabValueLinesThatLoadBackWithoutRefusal) {
    TempDir directory;
    const auto path = directory.path() / "camera.txt";
    const ToolRun save = tevracam({"settings", "save", "--serial", "FT-G", path.string()});
    ASSERT_EQ(save.exitCode, kExitSuccess) << describe(save);
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("# ", 0), 0u) << text;
    for (const char* line : {"\nWidth\t64\n", "\nPixelFormat\tMono8\n", "\nTriggerMode\tOff\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
    EXPECT_EQ(text.find("DeviceModelName"), std::string::npos) << "read-only features are not saved";
    EXPECT_EQ(fileNames(directory.path()), std::vector<std::string>{"camera.txt"}) << "no temporary file left";
    const ToolRun load = tevracam({"settings", "load", "--serial", "FT-G", path.string()});
    EXPECT_EQ(load.exitCode, kExitSuccess) << describe(load);
    EXPECT_EQ(load.err, "") << describe(load);
}

TEST(TevracamSettings, LoadNamesEveryRefusedValueAndLoadsTheRest) {
    TempDir directory;
    const auto path = directory.path() / "edited.txt";
    writeFile(path, "# edited by hand\nWidth\t999999\nHeight\t16\nTriggerMode\tSometimes\n");
    const ToolRun load = tevracam({"settings", "load", "--serial", "FT-G", path.string()});
    EXPECT_EQ(load.exitCode, kExitSettingsRefused) << describe(load);
    EXPECT_NE(load.err.find("refused: Width=999999 refused: outside 16..64 px\n"), std::string::npos) << describe(load);
    EXPECT_NE(load.err.find("TriggerMode=Sometimes refused"), std::string::npos) << describe(load);
    EXPECT_NE(load.err.find("refused 2 of the settings"), std::string::npos) << describe(load);
    EXPECT_EQ(load.err.find("Height"), std::string::npos) << describe(load);
}

TEST(TevracamSettings, FilesThatCannotBeReadOrWrittenAreNamed) {
    TempDir directory;
    const auto bad = directory.path() / "bad.txt";
    writeFile(bad, "Width 64\n");
    const ToolRun load = tevracam({"settings", "load", "--serial", "FT-G", bad.string()});
    EXPECT_EQ(load.exitCode, kExitOutputFailed) << describe(load);
    EXPECT_NE(load.err.find("line 1 is not Name<TAB>Value"), std::string::npos) << describe(load);
    const ToolRun save = tevracam({"settings", "save", "--serial", "FT-G", (bad / "under-a-file.txt").string()});
    EXPECT_EQ(save.exitCode, kExitOutputFailed) << describe(save);
    EXPECT_NE(save.err.find("cannot write"), std::string::npos) << describe(save);
}

TEST(TevracamSettings, UserSetsOnACameraWithoutThemAreRefused) {
    const ToolRun run = tevracam({"settings", "user-set", "--serial", "FT-G", "save", "1"});
    EXPECT_EQ(run.exitCode, kExitCameraFailed) << describe(run);
    EXPECT_NE(run.err.find("user set 1: the camera has no user sets"), std::string::npos) << describe(run);
}

// --- what grab changes ------------------------------------------------------

// The first frame file a grab wrote into `directory`, or an empty image.
cv::Mat firstFrame(const std::filesystem::path& directory) {
    const std::vector<std::string> names = fileNames(directory);
    if (names.empty()) return {};
    return cv::imread((directory / names.front()).string(), cv::IMREAD_UNCHANGED);
}

TEST(TevracamGrabSettings, WithoutFormatTheCameraKeepsItsOwn) {
    TempDir directory;
    const ToolRun run = tevracam({"grab", "--serial", "FT-U", "--count", "1", "--out", directory.path().string()});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run) << "an RGB8-only camera grabs without --format";
    const cv::Mat frame = firstFrame(directory.path());
    EXPECT_EQ(frame.channels(), 3);
    EXPECT_EQ(frame.cols, 32);
}

TEST(TevracamGrabSettings, ARegionGivesFramesOfItsSize) {
    TempDir directory;
    const ToolRun run = tevracam(
        {"grab", "--serial", "FT-G", "--count", "1", "--out", directory.path().string(), "--roi", "0,0,32,16"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const cv::Mat frame = firstFrame(directory.path());
    EXPECT_EQ(frame.cols, 32);
    EXPECT_EQ(frame.rows, 16);
}

INSTANTIATE_TEST_SUITE_P(
    GrabOptions, TevracamRefusals,
    ::testing::Values(RefusalCase{"RegionWiderThanTheSensor",
                                  {"grab", "--serial", "FT-G", "--count", "1", "--out", kOutToken, "--roi",
                                   "0,0,128,16"},
                                  kExitCameraFailed,
                                  "",
                                  "camera FT-G: --roi: Width=128 refused: outside 16..64 px"},
                      RefusalCase{"RegionNotFourNumbers",
                                  {"grab", "--serial", "FT-G", "--count", "1", "--out", kOutToken, "--roi", "0,0,32"},
                                  kExitUsage,
                                  "",
                                  "--roi 0,0,32: expected X,Y,WIDTH,HEIGHT"},
                      RefusalCase{"BinningTheCameraLacks",
                                  {"grab", "--serial", "FT-G", "--count", "1", "--out", kOutToken, "--binning", "2"},
                                  kExitCameraFailed,
                                  "",
                                  "--binning: BinningHorizontal=2 refused: no feature of that name"},
                      RefusalCase{"RateNotAboveZero",
                                  {"grab", "--serial", "FT-G", "--count", "1", "--out", kOutToken, "--rate", "0"},
                                  kExitUsage,
                                  "",
                                  "--rate 0: expected frames per second above 0"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

TEST(TevracamJson, ListDescribesEveryCamera) {
    const ToolRun run = tevracam({"list", "--json"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const nlohmann::json cameras = nlohmann::json::parse(run.out);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]["serial"], "FT-G");
    EXPECT_EQ(cameras[0]["transport"], "GigE");
    EXPECT_EQ(cameras[0]["vendor"], "Tevra");
    EXPECT_EQ(cameras[0]["model"], "SimCam GigE");
    EXPECT_TRUE(cameras[0].contains("macAddress") && cameras[0].contains("address"));
    EXPECT_EQ(cameras[1]["serial"], "FT-U");
    EXPECT_EQ(cameras[1]["transport"], "USB3");
    EXPECT_FALSE(cameras[1].contains("address")) << "USB3 cameras have no IP address";
    EXPECT_FALSE(cameras[1]["firmwareVersion"].get<std::string>().empty());
}

TEST(TevracamJson, InfoDescribesTheCameraAndItsSettings) {
    const ToolRun run = tevracam({"info", "--json", "--serial", "FT-U"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const nlohmann::json info = nlohmann::json::parse(run.out);
    EXPECT_EQ(info["serial"], "FT-U");
    EXPECT_EQ(info["transport"], "USB3");
    EXPECT_EQ(info["model"], "SimCam USB3");
    EXPECT_EQ(info["width"], 32);
    EXPECT_EQ(info["height"], 24);
    EXPECT_EQ(info["pixelFormat"], "RGB8");
    EXPECT_EQ(info["pixelFormats"], nlohmann::json::array({"RGB8"}));
    EXPECT_EQ(info["triggerMode"], "Off");
    EXPECT_TRUE(info.contains("frame") && info["frame"].is_null()) << "no frame without --frame: " << run.out;
}

TEST(TevracamJson, InfoWithFrameAddsTheFramesFormatAndNumber) {
    const ToolRun run = tevracam({"info", "--json", "--frame", "--serial", "FT-U"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const nlohmann::json info = nlohmann::json::parse(run.out);
    EXPECT_EQ(info["serial"], "FT-U");
    ASSERT_TRUE(info["frame"].is_object()) << run.out;
    EXPECT_EQ(info["frame"]["pixelFormat"], "RGB8");
    ASSERT_TRUE(info["frame"]["number"].is_number_unsigned()) << run.out;
    EXPECT_GE(info["frame"]["number"].get<std::uint64_t>(), 1u);
}

}  // namespace
}  // namespace tevratest
