// tevracam as a user runs it: the installed binary on simulated cameras.
// Grouped from the simplest command to the error paths.

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ExitCode.h"
#include "FramesTable.h"
#include "Pattern.h"
#include "ToolRun.h"

namespace tevratest {
namespace {

// The exit codes as the tool defines them; its --help lists them.
using namespace tevracam;

constexpr const char* kTwoCameras = "gige:SIM-G1:640x480:0,usb3:SIM-U1:320x240:0";

std::vector<std::string> pngFiles(const std::filesystem::path& directory) {
    std::vector<std::string> pngs;
    for (const auto& name : fileNames(directory)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) pngs.push_back(name);
    }
    return pngs;
}

// "key: value" lines of tevracam info.
std::map<std::string, std::string> infoFields(const std::string& out) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto valueStart = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = valueStart == std::string::npos ? "" : line.substr(valueStart);
    }
    return fields;
}

// Test names of a table come from each case's `name`.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// --- list -------------------------------------------------------------------

TEST(TevracamList, PrintsSerialThenTransportPerCameraInListingOrder) {
    // The global option is accepted before and after the command.
    for (const auto& arguments : {std::vector<std::string>{"list", "--simulate", kTwoCameras},
                                  std::vector<std::string>{"--simulate", kTwoCameras, "list"}}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
        EXPECT_EQ(run.out, "SIM-G1\tGigE\nSIM-U1\tUSB3\n") << describe(run);
    }
}

TEST(TevracamList, UsesTheCamerasOfTheEnvironmentWithoutSimulate) {
    const ToolRun run = runTool({"list"}, {{"TEVRA_SIM_CAMERAS", "usb3:ENV-U1:64x48:0"}});
    EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
    EXPECT_EQ(run.out, "ENV-U1\tUSB3\n") << describe(run);
}

// The camera library's records hold serials in fixed arrays, NUL-terminated
// only when shorter: serials that fill them (16 characters for GigE, 64 for
// USB3) are read whole and nothing past them.
TEST(TevracamList, SerialsThatFillTheirRecordsGetTheirTransport) {
    const std::string gige(16, 'G');
    const std::string usb3(64, 'U');
    const ToolRun run = runTool({"list", "--simulate", "gige:" + gige + ":16x8:0,usb3:" + usb3 + ":16x8:0"});
    EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
    EXPECT_EQ(run.out, gige + "\tGigE\n" + usb3 + "\tUSB3\n") << describe(run);
}

TEST(TevracamList, NoCameraExitsOneWithALineOnStderr) {
    const ToolRun run = runTool({"list", "--simulate", ""});
    EXPECT_EQ(run.exitCode, kExitNotFound) << describe(run);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no camera found"), std::string::npos) << describe(run);
}

// --- info -------------------------------------------------------------------

constexpr const char* kFrameNotAsked = "not read (--frame starts the camera for one)";

TEST(TevracamInfo, ReportsSizeFormatAndSettingsWithoutAFrame) {
    const ToolRun run = runTool({"info", "--serial", "SIM-U1", "--simulate", kTwoCameras});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    auto fields = infoFields(run.out);
    EXPECT_EQ(fields["serial"], "SIM-U1");
    EXPECT_EQ(fields["transport"], "USB3");
    EXPECT_EQ(fields["width"], "320");
    EXPECT_EQ(fields["height"], "240");
    // The simulator's defaults: Mono8, 10000 us, gain 0. The interface reads
    // 0 also for a camera without gain, so 0 is not shown as a plain value.
    EXPECT_EQ(fields["camera format"], "Mono8");
    EXPECT_EQ(fields["exposure time"], "10000 us");
    EXPECT_EQ(fields["gain"], "0 (or unavailable)");
    // The frame's lines stay, saying how to get them.
    EXPECT_EQ(fields["pixel format"], kFrameNotAsked);
    EXPECT_EQ(fields["frame number"], kFrameNotAsked);
}

// A free-running camera whose first frame would come after 1000 s: info
// does not start it, so it has nothing to wait for. Started, the fetch would
// time out and info would fail.
TEST(TevracamInfo, StartsNoAcquisition) {
    const ToolRun run = runTool({"info", "--serial", "SLOW", "--simulate", "gige:SLOW:64x64:0.001"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    auto fields = infoFields(run.out);
    EXPECT_EQ(fields["trigger mode"], "Off");
    EXPECT_EQ(fields["frame number"], kFrameNotAsked);
    EXPECT_EQ(run.err, "") << describe(run);

    const ToolRun framed = runTool({"info", "--frame", "--serial", "SLOW", "--simulate", "gige:SLOW:64x64:0.001"});
    EXPECT_EQ(framed.exitCode, kExitCameraFailed) << describe(framed);
    EXPECT_NE(framed.err.find("fetching a frame for its pixel format failed"), std::string::npos) << describe(framed);
}

struct FrameCase {
    const char* name;
    const char* cameras;  // --simulate
    const char* serial;
    const char* framePixelFormat;
    const char* cameraFormat;
    const char* formats;
};

class TevracamInfoFrame : public ::testing::TestWithParam<FrameCase> {};

// --frame starts a free-running camera for one frame: its format as the
// interface delivers it, and that frame's number: the first after a start
// is frame 1.
TEST_P(TevracamInfoFrame, ReportsAFramesFormatAndNumber) {
    const FrameCase& c = GetParam();
    const ToolRun run = runTool({"info", "--frame", "--serial", c.serial, "--simulate", c.cameras});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    auto fields = infoFields(run.out);
    EXPECT_EQ(fields["pixel format"], c.framePixelFormat);
    EXPECT_EQ(fields["camera format"], c.cameraFormat);
    EXPECT_EQ(fields["formats"], c.formats);
    EXPECT_EQ(fields["frame number"], "1") << describe(run);
}

INSTANTIATE_TEST_SUITE_P(Cameras, TevracamInfoFrame,
                         ::testing::Values(FrameCase{"Mono8", kTwoCameras, "SIM-U1", "Mono8", "Mono8", "Mono8, RGB8"},
                                           FrameCase{"DeepBayerFirst", "gige:DEEP:32x16:0:BayerRG12+Mono8+Mono12",
                                                     "DEEP", "colour, 16-bit container", "BayerRG12",
                                                     "BayerRG12, Mono8, Mono12"}),
                         caseName<FrameCase>);

#if defined(TEVRACAM_TEST_ARAVIS)
// Aravis's in-process fake camera (no network) names its features in the
// older style; what the interface cannot read is said to be unavailable,
// never shown as 0.
TEST(TevracamInfo, AFeatureTheCameraLacksReadsUnavailable) {
    const std::vector<EnvSetting> fake{{"TEVRA_PROVIDERS", "aravis"}, {"TEVRA_ARAVIS_FAKE", "1"}};
    const ToolRun list = runTool({"list"}, fake);
    ASSERT_EQ(list.exitCode, kExitSuccess) << describe(list);
    const std::string serial = list.out.substr(0, list.out.find('\t'));
    EXPECT_NE(list.out.find(serial + "\tGigE\n"), std::string::npos) << list.out;
    const ToolRun run = runTool({"info", "--serial", serial, "--log-level", "off"}, fake);
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    auto fields = infoFields(run.out);
    const std::string exposure = fields["exposure time"];
    const bool aValue = std::atof(exposure.c_str()) > 0 && exposure.find(" us") != std::string::npos;
    EXPECT_TRUE(exposure == "unavailable" || aValue) << exposure;
    EXPECT_NE(fields["gain"], "0") << run.out;
    EXPECT_EQ(fields["transport"], "GigE");
}
#endif

// --- grab -------------------------------------------------------------------

struct GrabCase {
    const char* name;
    const char* serial;
    std::vector<std::string> settings;
    int width;
    int height;
    int type;
};

// Test logs name a case, not its bytes.
void PrintTo(const GrabCase& grabCase, std::ostream* os) { *os << grabCase.name; }

class TevracamGrab : public ::testing::TestWithParam<GrabCase> {};

TEST_P(TevracamGrab, WritesCountPngFilesOfTheCameraSizeFormatAndPattern) {
    const GrabCase& grabCase = GetParam();
    TempDir temp;
    const auto out = temp.path() / "new" / "frames";  // created by the tool, parents too
    std::vector<std::string> arguments{"grab",    "--simulate", kTwoCameras, "--serial",  grabCase.serial,
                                       "--count", "3",          "--out",     out.string()};
    arguments.insert(arguments.end(), grabCase.settings.begin(), grabCase.settings.end());

    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const std::string serial = grabCase.serial;
    EXPECT_EQ(fileNames(out), (std::vector<std::string>{serial + "-000001.png", serial + "-000002.png",
                                                        serial + "-000003.png", serial + "-frames.csv"}));
    EXPECT_EQ(framesTableProblem(out, serial), "");
    for (const auto& name : pngFiles(out)) {
        const cv::Mat image = cv::imread((out / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(image.empty()) << name;
        EXPECT_EQ(image.cols, grabCase.width) << name;
        EXPECT_EQ(image.rows, grabCase.height) << name;
        ASSERT_EQ(image.type(), grabCase.type) << name;
        EXPECT_EQ(patternMismatch(image), "") << name;
    }
    EXPECT_NE(run.out.find(serial + ": 3 frames grabbed, 3 written, 0 dropped, 0 failed, in " + out.string() + "\n"),
              std::string::npos)
        << describe(run);
    EXPECT_NE(run.out.find(serial + ": frames/s: "), std::string::npos) << describe(run);
    // stderr is a file here: no progress bar.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << describe(run);
}

INSTANTIATE_TEST_SUITE_P(
    FormatsTriggersAndSettings, TevracamGrab,
    ::testing::Values(
        GrabCase{"GigeMono8Software", "SIM-G1", {"--format", "mono8", "--trigger", "software"}, 640, 480, CV_8UC1},
        GrabCase{"Usb3Rgb8Software", "SIM-U1", {"--format", "rgb8", "--trigger", "software"}, 320, 240, CV_8UC3},
        GrabCase{"GigeRgb8FreeRunning", "SIM-G1", {"--format", "rgb8", "--trigger", "free"}, 640, 480, CV_8UC3},
        GrabCase{"DefaultsAreMono8Software", "SIM-U1", {}, 320, 240, CV_8UC1},
        GrabCase{"AcceptedExposureGainDelay",
                 "SIM-U1",
                 {"--format", "rgb8", "--exposure", "500", "--gain", "6.5", "--delay", "10"},
                 320,
                 240,
                 CV_8UC3}),
    caseName<GrabCase>);

// Any format the interface converts, by its PFNC name in any case.
TEST(TevracamGrabFormats, EveryConvertedFormatIsAcceptedByName) {
    struct Case {
        const char* typed;
        int type;
    };
    for (const auto& c : {Case{"Mono12", CV_16UC1}, Case{"BAYERRG12", CV_16UC3}, Case{"mono8", CV_8UC1}}) {
        SCOPED_TRACE(c.typed);
        TempDir temp;
        const ToolRun run = runTool({"grab", "--simulate", "usb3:DEEP:32x16:0:Mono8+RGB8+Mono12+BayerRG12", "--serial",
                                     "DEEP", "--count", "1", "--out", temp.path().string(), "--format", c.typed});
        ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
        const auto pngs = pngFiles(temp.path());
        ASSERT_EQ(pngs.size(), 1u) << describe(run);
        const cv::Mat image = cv::imread((temp.path() / pngs[0]).string(), cv::IMREAD_UNCHANGED);
        EXPECT_EQ(image.type(), c.type);
        if (c.type == CV_16UC1) {
            EXPECT_EQ(patternMismatch(image, 12), "");
        }
    }
    const ToolRun help = runTool({"grab", "--help"});
    for (const char* name : {"mono12p", "bayergb16", "yuv422_8_uyvy", "bgr8"}) {
        EXPECT_NE(help.out.find(name), std::string::npos) << name << "\n" << help.out;
    }
}

TEST(TevracamGrabNames, SerialCannotPointTheFilesOutsideTheDirectory) {
    TempDir temp;
    const auto out = temp.path() / "frames";
    const ToolRun run = runTool(
        {"grab", "--simulate", "usb3:../up/x:16x8:0", "--serial", "../up/x", "--count", "1", "--out", out.string()});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    EXPECT_EQ(fileNames(out), (std::vector<std::string>{".._up_x-000001.png", ".._up_x-frames.csv"}));
    EXPECT_EQ(fileNames(temp.path()), std::vector<std::string>{"frames"});
}

// Each frame file has its row, in frame order, with the camera's frame id;
// --name-by id names the files by it; the summary counts the frames lost.
TEST(TevracamGrabNames, ByIdTheFilesCarryTheIdsOfTheirRows) {
    for (const char* nameBy : {"index", "id"}) {
        SCOPED_TRACE(nameBy);
        TempDir temp;
        const ToolRun run = runTool({"grab", "--simulate", "gige:ID1:32x16:200", "--serial", "ID1", "--count", "4",
                                     "--trigger", "free", "--name-by", nameBy, "--out", temp.path().string()});
        ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
        EXPECT_NE(run.out.find("ID1: 0 frames lost by gaps in the camera's frame ids; 4 rows in ID1-frames.csv\n"),
                  std::string::npos)
            << describe(run);
        ASSERT_EQ(framesTableProblem(temp.path(), "ID1"), "");
        const FramesTable table = readFramesTable(temp.path() / "ID1-frames.csv");
        ASSERT_EQ(table.rows.size(), 4u);
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const FrameRow& row = table.rows[i];
            const std::uint64_t number = std::string(nameBy) == "id" ? row.frameId : i + 1;
            char name[32];
            std::snprintf(name, sizeof name, "ID1-%06llu.png", static_cast<unsigned long long>(number));
            EXPECT_EQ(row.file, name);
            EXPECT_EQ(row.width, 32u);
            EXPECT_EQ(row.height, 16u);
            EXPECT_EQ(row.pixelFormat, "Mono8");
            EXPECT_TRUE(row.hasDeviceTimestamp);
            if (i > 0) {
                EXPECT_GT(row.frameId, table.rows[i - 1].frameId);
                EXPECT_GT(row.deviceTimestampNs, table.rows[i - 1].deviceTimestampNs);
            }
        }
    }
}

TEST(TevracamGrabProgress, DrawsABarOnATerminal) {
    TempDir temp;
    const ToolRun run = runToolOnTerminal(
        {"grab", "--simulate", kTwoCameras, "--serial", "SIM-G1", "--count", "4", "--out", temp.path().string()});
    ASSERT_EQ(run.exitCode, kExitSuccess) << run.out;
    EXPECT_NE(run.out.find("\r[##############################] 4/4"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SIM-G1: 4 frames grabbed, 4 written, 0 dropped, 0 failed"), std::string::npos) << run.out;
    EXPECT_EQ(pngFiles(temp.path()).size(), 4u);
}

// --verbose reads the settings back from the camera, so a setter that silently
// did nothing would show here as the simulator's default (10000 us, gain 0).
TEST(TevracamGrabVerbose, ShowsTheSettingsTheCameraTookAndOneLinePerFrame) {
    TempDir temp;
    const ToolRun run =
        runTool({"grab", "--simulate", kTwoCameras, "--serial", "SIM-U1", "--count", "3", "--out", temp.path().string(),
                 "--format", "rgb8", "--exposure", "2500", "--gain", "3.5", "--verbose"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    EXPECT_NE(run.out.find("SIM-U1: rgb8, trigger software, exposure 2500 us, gain 3.5\n"), std::string::npos)
        << run.out;
    for (const char* frame : {"1", "2", "3"}) {
        const std::string line = std::string("  frame ") + frame + ": 320x240 rgb8, ";
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
        // Software-triggered from the start: the camera's ids are 1, 2, 3 too.
        EXPECT_NE(run.out.find(std::string(" ms, id ") + frame + ", SIM-U1-00000" + frame + ".png\n"),
                  std::string::npos)
            << run.out;
    }
    EXPECT_EQ(run.out.find("  frame 4:"), std::string::npos) << run.out;
}

// --- errors -----------------------------------------------------------------

// Where a case's --out points.
enum class OutDir { Fresh, UnderARegularFile, Unwritable };

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;  // "--out DIR" is appended for OutDir cases of grab
    int exitCode;
    const char* stderrNeedle;
    OutDir out = OutDir::Fresh;
};

void PrintTo(const ErrorCase& errorCase, std::ostream* os) { *os << errorCase.name; }

class TevracamErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each failure has its exit code and a message that names what failed, and
// leaves no PNG behind.
TEST_P(TevracamErrors, ExitCodeAndMessageNameTheFailure) {
    const ErrorCase& errorCase = GetParam();
    TempDir temp;
    std::vector<std::string> arguments = errorCase.arguments;
    std::filesystem::path out = temp.path() / "frames";
    if (errorCase.out == OutDir::UnderARegularFile) {
        std::ofstream(temp.path() / "plain-file") << "not a directory";
        out = temp.path() / "plain-file" / "frames";
    } else if (errorCase.out == OutDir::Unwritable) {
        out = "/proc/self";  // a directory no one, root included, can create files in
    }
    if (!arguments.empty() && arguments.front() == "grab") {
        arguments.push_back("--out");
        arguments.push_back(out.string());
    }

    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, errorCase.exitCode) << describe(run);
    EXPECT_NE(run.err.find(errorCase.stderrNeedle), std::string::npos) << describe(run);
    if (errorCase.out == OutDir::Fresh) {
        EXPECT_EQ(pngFiles(out), std::vector<std::string>{});
    }
}

std::vector<std::string> grabOf(const char* serial, std::vector<std::string> extra) {
    std::vector<std::string> arguments{"grab", "--simulate", kTwoCameras, "--serial", serial, "--count", "2"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    CamerasAndSettings, TevracamErrors,
    ::testing::Values(
        ErrorCase{"GrabUnknownSerial", grabOf("SIM-X9", {}), kExitNotFound, "no camera with serial 'SIM-X9'"},
        ErrorCase{"GrabSerialIsCaseSensitive", grabOf("sim-g1", {}), kExitNotFound, "no camera with serial 'sim-g1'"},
        ErrorCase{"InfoUnknownSerial",
                  {"info", "--simulate", kTwoCameras, "--serial", "SIM-X9"},
                  kExitNotFound,
                  "no camera with serial 'SIM-X9'"},
        ErrorCase{"GrabWithoutAnyCamera",
                  {"grab", "--simulate", "", "--serial", "SIM-G1", "--count", "1"},
                  kExitNotFound,
                  "no camera with serial 'SIM-G1'"},
        // The simulator's ranges: exposure 15 to 10,000,000 us, gain 0 to 24,
        // trigger delay up to 16,000 ms.
        ErrorCase{"ExposureBelowRange", grabOf("SIM-G1", {"--exposure", "5"}), kExitCameraFailed,
                  "camera SIM-G1 refused exposure time 5 us: 0x80000021 (-2147483615)"},
        ErrorCase{"GainAboveRange", grabOf("SIM-U1", {"--gain", "30"}), kExitCameraFailed,
                  "camera SIM-U1 refused gain 30: 0x80000021 (-2147483615)"},
        ErrorCase{"DelayAboveRange", grabOf("SIM-G1", {"--delay", "20000"}), kExitCameraFailed,
                  "camera SIM-G1 refused trigger delay 20000 ms: 0x80000021 (-2147483615)"},
        // Free-running at one frame per 10 s: every 1 s fetch times out, and
        // the third in a row gives up.
        ErrorCase{"EveryFrameTimesOut",
                  {"grab", "--simulate", "gige:SLOW:16x8:0.1", "--serial", "SLOW", "--count", "2", "--trigger", "free",
                   "--max-failures", "3"},
                  kExitGaveUp,
                  "camera SLOW: gave up: 3 fetches in a row failed (--max-failures 3); 0 of 2 frames written"}),
    caseName<ErrorCase>);

INSTANTIATE_TEST_SUITE_P(OutputDirectory, TevracamErrors,
                         ::testing::Values(ErrorCase{"UnderARegularFile", grabOf("SIM-G1", {}), kExitOutputFailed,
                                                     "cannot create output directory", OutDir::UnderARegularFile},
                                           ErrorCase{"NotWritable", grabOf("SIM-G1", {}), kExitOutputFailed,
                                                     "is not writable", OutDir::Unwritable}),
                         caseName<ErrorCase>);

INSTANTIATE_TEST_SUITE_P(
    Arguments, TevracamErrors,
    ::testing::Values(
        ErrorCase{"NoCommand", {}, kExitUsage, "subcommand"},
        ErrorCase{"UnknownCommand", {"snap"}, kExitUsage, "unknown command 'snap'"},
        ErrorCase{"CountZero", grabOf("SIM-G1", {"--count", "0"}), kExitUsage, "--count"},
        ErrorCase{"CountNegative", grabOf("SIM-G1", {"--count", "-3"}), kExitUsage, "--count"},
        ErrorCase{"CountMissing", {"grab", "--simulate", kTwoCameras, "--serial", "SIM-G1"}, kExitUsage, "--count"},
        ErrorCase{"SerialMissing", {"grab", "--count", "1"}, kExitUsage, "--serial"},
        ErrorCase{"UnknownFormat", grabOf("SIM-G1", {"--format", "bayer8"}), kExitUsage, "bayer8"},
        ErrorCase{"UnknownTrigger", grabOf("SIM-G1", {"--trigger", "line1"}), kExitUsage, "line1"},
        ErrorCase{"UnknownNameBy", grabOf("SIM-G1", {"--name-by", "time"}), kExitUsage, "--name-by"},
        // A reconnected camera counts its ids afresh: names by id would repeat.
        ErrorCase{"NameByIdWithReconnect", grabOf("SIM-G1", {"--name-by", "id", "--reconnect"}), kExitUsage,
                  "--reconnect excludes --name-by"},
        ErrorCase{"ExposureNotANumber", grabOf("SIM-G1", {"--exposure", "fast"}), kExitUsage, "--exposure"},
        ErrorCase{"ExposureBeyondFloat", grabOf("SIM-G1", {"--exposure", "1e39"}), kExitUsage,
                  "--exposure 1e+39 is not a usable number"},
        ErrorCase{"GainNaN", grabOf("SIM-G1", {"--gain", "nan"}), kExitUsage, "--gain"},
        ErrorCase{"NegativeDelay", grabOf("SIM-G1", {"--delay", "-1"}), kExitUsage, "--delay"},
        ErrorCase{"UnknownLogLevel", {"list", "--log-level", "loud"}, kExitUsage, "loud"},
        ErrorCase{"MaxFailuresNegative", grabOf("SIM-G1", {"--max-failures", "-1"}), kExitUsage, "--max-failures"},
        ErrorCase{"MaxFailuresNotANumber", grabOf("SIM-G1", {"--max-failures", "many"}), kExitUsage, "--max-failures"},
        ErrorCase{"JobsZero", grabOf("SIM-G1", {"--jobs", "0"}), kExitUsage, "--jobs"},
        ErrorCase{"JobsAboveSixtyFour", grabOf("SIM-G1", {"--jobs", "65"}), kExitUsage, "--jobs"},
        ErrorCase{"PngLevelTen", grabOf("SIM-G1", {"--png-level", "10"}), kExitUsage, "--png-level"},
        ErrorCase{"UnknownFileFormat", grabOf("SIM-G1", {"--file-format", "jpeg"}), kExitUsage, "jpeg"},
        ErrorCase{"ViewWindowNotASize",
                  {"view", "--simulate", kTwoCameras, "--serial", "SIM-G1", "--window", "big"},
                  kExitUsage,
                  "--window big: expected WIDTHxHEIGHT"},
        ErrorCase{"ViewWindowTooSmall",
                  {"view", "--simulate", kTwoCameras, "--serial", "SIM-G1", "--window", "10x10"},
                  kExitUsage,
                  "--window 10x10"}),
    caseName<ErrorCase>);

}  // namespace
}  // namespace tevratest
