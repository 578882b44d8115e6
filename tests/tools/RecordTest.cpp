// tevracam grab as a recorder: frames written by a pool of encoder threads
// behind a bounded queue, at the camera's rate or with the dropped frames
// counted; a frame count beyond 32 bits; Ctrl-C twice; deep frames as 16-bit
// files.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "Pattern.h"
#include "ToolRun.h"

namespace tevracamtest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kExitSuccess = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

// The recording test's camera: full size in the plain build; in sanitized
// builds the simulator's own pattern writing is instrumented and cannot keep
// 30 frames/s at this size, so a smaller camera at the same rate.
#if defined(TEVRACAM_TEST_SANITIZED)
constexpr int kRecordWidth = 640;
constexpr int kRecordHeight = 512;
#else
constexpr int kRecordWidth = 2448;
constexpr int kRecordHeight = 2048;
#endif

std::string describe(const ToolRun& run) { return "stdout:\n" + run.out + "\nstderr:\n" + run.err; }

std::vector<std::string> filesEndingIn(const std::filesystem::path& directory, const std::string& ending) {
    std::vector<std::string> found;
    for (const auto& name : fileNames(directory)) {
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// The four counts of the summary line "S: G frames grabbed, W written, D
// dropped, F failed, in DIR".
struct Summary {
    long long grabbed = -1;
    long long written = -1;
    long long dropped = -1;
    long long failed = -1;
};

Summary summaryOf(const std::string& out, const std::string& serial) {
    Summary summary;
    const auto start = out.find(serial + ": ");
    if (start == std::string::npos) return summary;
    std::sscanf(out.c_str() + start + serial.size() + 2, "%lld frames grabbed, %lld written, %lld dropped, %lld failed",
                &summary.grabbed, &summary.written, &summary.dropped, &summary.failed);
    return summary;
}

// 60 frames of a 30 frames/s camera: every one written, none dropped, each
// file the camera's pattern. PGM/PPM, the quickest format, so that a 2-core
// machine keeps up as well as this one.
TEST(TevracamRecord, SixtyFramesAtTheCamerasRateAllWrittenNoneDropped) {
    TempDir temp;
    const std::string camera =
        "gige:REC1:" + std::to_string(kRecordWidth) + "x" + std::to_string(kRecordHeight) + ":30";
    const ToolRun run =
        runTool({"--simulate", camera, "grab", "--serial", "REC1", "--count", "60", "--out", temp.path().string(),
                 "--format", "rgb8", "--trigger", "free", "--file-format", "pgm"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const Summary summary = summaryOf(run.out, "REC1");
    EXPECT_EQ(summary.grabbed, 60) << run.out;
    EXPECT_EQ(summary.written, 60) << run.out;
    EXPECT_EQ(summary.dropped, 0) << run.out;
    EXPECT_EQ(summary.failed, 0) << run.out;
    EXPECT_NE(run.out.find("REC1: frames/s: "), std::string::npos) << run.out;

    const auto files = filesEndingIn(temp.path(), ".ppm");
    ASSERT_EQ(files.size(), 60u);
    EXPECT_EQ(files.front(), "REC1-000001.ppm");
    EXPECT_EQ(files.back(), "REC1-000060.ppm");
    EXPECT_EQ(fileNames(temp.path()).size(), 60u) << "no temporary file left";
    const cv::Mat expected = expectedPattern(kRecordWidth, kRecordHeight, CV_8UC3);
    for (const auto& name : files) {
        const cv::Mat image = cv::imread((temp.path() / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(image.empty()) << name;
        EXPECT_EQ(mismatchAgainst(image, expected), "") << name;
    }
}

// One encoder thread writing the slowest PNG cannot keep up with a
// free-running camera: the frames it cannot keep are dropped, said and
// counted, while the camera is fetched at its own pace.
TEST(TevracamRecord, ASlowEncoderDropsFramesOfAFreeRunningCameraAndSaysSo) {
    TempDir temp;
    const ToolRun run =
        runTool({"--simulate", "gige:FAST:1280x1024:60", "grab", "--serial", "FAST", "--count", "40", "--out",
                 temp.path().string(), "--format", "rgb8", "--trigger", "free", "--jobs", "1", "--png-level", "9"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const Summary summary = summaryOf(run.out, "FAST");
    EXPECT_EQ(summary.grabbed, 40) << run.out;
    EXPECT_GT(summary.dropped, 0) << run.out;
    EXPECT_GE(summary.written, 1) << run.out;
    EXPECT_EQ(summary.written + summary.dropped, 40) << run.out;
    EXPECT_EQ(summary.failed, 0) << run.out;
    EXPECT_EQ(filesEndingIn(temp.path(), ".png").size(), static_cast<std::size_t>(summary.written));
    EXPECT_NE(run.err.find("dropped: all 2 places in the queue are taken"), std::string::npos) << run.err;
}

// Software-triggered, the tool sets the pace: it waits for room before the
// next trigger and loses nothing.
TEST(TevracamRecord, ASlowEncoderHoldsBackTheSoftwareTriggerInsteadOfDropping) {
    TempDir temp;
    const ToolRun run =
        runTool({"--simulate", "gige:TRIG:640x480:0", "grab", "--serial", "TRIG", "--count", "8", "--out",
                 temp.path().string(), "--format", "rgb8", "--trigger", "software", "--jobs", "1", "--png-level", "9"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const Summary summary = summaryOf(run.out, "TRIG");
    EXPECT_EQ(summary.written, 8) << run.out;
    EXPECT_EQ(summary.dropped, 0) << run.out;
    EXPECT_EQ(filesEndingIn(temp.path(), ".png").size(), 8u);
    EXPECT_NE(run.err.find("each software trigger now waits for the encoders"), std::string::npos) << run.err;
}

// A count above 2^32 - 1 is taken whole: cut to 32 bits, 4294967297 would
// be 1 and the run would end at once. The largest count is 2^64 - 1.
TEST(TevracamRecord, CountsBeyondThirtyTwoBitsRunUntilInterrupted) {
    for (const char* count : {"4294967297", "18446744073709551615"}) {
        TempDir temp;
        ToolProcess grab({"--simulate", "usb3:TINY:16x8:0", "grab", "--serial", "TINY", "--count", count, "--out",
                          temp.path().string(), "--file-format", "pgm"});
        // Files on disk: grabbing has begun, and Ctrl-C is the tool's to handle.
        const auto deadline = std::chrono::steady_clock::now() + seconds(20);
        while (filesEndingIn(temp.path(), ".pgm").size() < 10 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(20));
        }
        std::this_thread::sleep_for(milliseconds(200));
        ASSERT_EQ(grab.waitFor(milliseconds(0)), ToolProcess::kStillRunning) << count << "\n" << grab.out();
        grab.sendSignal(SIGINT);
        EXPECT_EQ(grab.waitFor(seconds(10)), kExitInterrupted) << count;
        const Summary summary = summaryOf(grab.out(), "TINY");
        EXPECT_GT(summary.written, 1) << grab.out();
        EXPECT_EQ(summary.written, summary.grabbed) << grab.out();
        EXPECT_NE(grab.out().find("(interrupted)"), std::string::npos) << grab.out();
    }
    TempDir temp;
    const ToolRun tooMany = runTool({"--simulate", "usb3:TINY:16x8:0", "grab", "--serial", "TINY", "--count",
                                     "18446744073709551616", "--out", temp.path().string()});
    EXPECT_EQ(tooMany.exitCode, kExitUsage) << describe(tooMany);
    EXPECT_NE(tooMany.err.find("--count 18446744073709551616: expected a whole number"), std::string::npos)
        << tooMany.err;
}

// The first Ctrl-C lets the queued frames be written; the second ends the
// process at once, in the middle of writes. What is left under a final name
// is a whole image, and no temporary file is left at all.
TEST(TevracamRecord, SecondCtrlCLeavesOnlyWholeFiles) {
    TempDir temp;
    ToolProcess grab({"--simulate", "gige:BIG:2448x2048:0", "grab", "--serial", "BIG", "--count", "1000", "--out",
                      temp.path().string(), "--format", "rgb8", "--trigger", "free", "--jobs", "4", "--png-level",
                      "9"});
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (filesEndingIn(temp.path(), ".png").size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GE(filesEndingIn(temp.path(), ".png").size(), 2u) << grab.err();
    grab.sendSignal(SIGINT);
    std::this_thread::sleep_for(milliseconds(100));
    grab.sendSignal(SIGINT);
    EXPECT_EQ(grab.waitFor(seconds(10)), -1) << "ended by the second SIGINT\n" << grab.out();

    const cv::Mat expected = expectedPattern(2448, 2048, CV_8UC3);
    for (const auto& name : fileNames(temp.path())) {
        ASSERT_NE(name.front(), '.') << "temporary file left: " << name;
        const cv::Mat image = cv::imread((temp.path() / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(image.empty()) << name << " is not a whole image";
        EXPECT_EQ(mismatchAgainst(image, expected), "") << name;
    }
}

// --- deep frames ------------------------------------------------------------

struct DeepCase {
    const char* name;
    const char* pixelFormat;  // the simulated camera's only format
    int bits;
    const char* fileFormat;
    const char* extension;
};

void PrintTo(const DeepCase& deepCase, std::ostream* os) { *os << deepCase.name; }

class TevracamRecordDeep : public ::testing::TestWithParam<DeepCase> {};

// A camera that offers only a deep format keeps it when mono8 is asked for
// (the library logs the refusal); its frames arrive as 16-bit images and are
// written as 16-bit files, values as sent.
TEST_P(TevracamRecordDeep, WritesSixteenBitFilesWithTheValuesAsSent) {
    const DeepCase& deepCase = GetParam();
    TempDir temp;
    const std::string camera = std::string("usb3:DEEP:64x48:0:") + deepCase.pixelFormat;
    const ToolRun run = runTool({"--simulate", camera, "grab", "--serial", "DEEP", "--count", "2", "--out",
                                 temp.path().string(), "--file-format", deepCase.fileFormat, "--log-level", "off"});
    if (run.exitCode == kExitNotFound) {
        GTEST_SKIP() << "this build's simulator has no " << deepCase.pixelFormat << " cameras:\n" << run.err;
    }
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const auto files = filesEndingIn(temp.path(), deepCase.extension);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& name : files) {
        const cv::Mat image = cv::imread((temp.path() / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_EQ(image.type(), CV_16UC1) << name;
        EXPECT_EQ(patternMismatch(image, deepCase.bits), "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(MonoFormats, TevracamRecordDeep,
                         ::testing::Values(DeepCase{"Mono16Png", "Mono16", 16, "png", ".png"},
                                           DeepCase{"Mono16Tiff", "Mono16", 16, "tiff", ".tiff"},
                                           DeepCase{"Mono16Pgm", "Mono16", 16, "pgm", ".pgm"},
                                           DeepCase{"Mono12Png", "Mono12", 12, "png", ".png"},
                                           DeepCase{"Mono10pTiff", "Mono10p", 10, "tiff", ".tiff"}),
                         [](const ::testing::TestParamInfo<DeepCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tevracamtest
