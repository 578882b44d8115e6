// tevracam grab as a recorder: frames written by a pool of encoder threads
// behind a bounded queue, at the camera's rate or with the dropped frames
// counted and fetched again; failed fetches fetched again; a frame count
// beyond 32 bits; Ctrl-C twice; deep frames as 16-bit files; write errors
// that stop the run; a second run into the same directory.

#include <signal.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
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

using std::chrono::milliseconds;
using std::chrono::seconds;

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

// 60 frames of a 30 frames/s camera: 60 written, each file the camera's
// pattern, every frame grabbed either written or counted as dropped. Whether
// the encoders keep up with the camera is a matter of spare CPU, so it is
// measured by make bench-tevracam, not asserted here (beside a CPU hog under
// AddressSanitizer they did not).
TEST(TevracamRecord, SixtyFramesAtTheCamerasRateAllWrittenAndEveryOtherCounted) {
    TempDir temp;
    const std::string camera =
        "gige:REC1:" + std::to_string(kRecordWidth) + "x" + std::to_string(kRecordHeight) + ":30";
    const ToolRun run =
        runTool({"--simulate", camera, "grab", "--serial", "REC1", "--count", "60", "--out", temp.path().string(),
                 "--format", "rgb8", "--trigger", "free", "--file-format", "pgm"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const Summary summary = summaryOf(run.out, "REC1");
    EXPECT_EQ(summary.written, 60) << run.out;
    EXPECT_GE(summary.dropped, 0) << run.out;
    EXPECT_EQ(summary.grabbed, summary.written + summary.dropped) << run.out;
    EXPECT_EQ(summary.failed, 0) << run.out;
    EXPECT_NE(run.out.find("REC1: frames/s: "), std::string::npos) << run.out;

    const auto files = filesEndingIn(temp.path(), ".ppm");
    ASSERT_EQ(files.size(), 60u);
    EXPECT_EQ(files.front(), "REC1-000001.ppm");
    EXPECT_EQ(files.back(), "REC1-000060.ppm");
    EXPECT_EQ(fileNames(temp.path()).size(), 61u) << "60 frames and the frames CSV, no temporary file left";
    EXPECT_EQ(framesTableProblem(temp.path(), "REC1"), "");
    EXPECT_EQ(readFramesTable(temp.path() / "REC1-frames.csv").rows.size(), 60u);
    const cv::Mat expected = expectedPattern(kRecordWidth, kRecordHeight, CV_8UC3);
    for (const auto& name : files) {
        const cv::Mat image = cv::imread((temp.path() / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(image.empty()) << name;
        EXPECT_EQ(mismatchAgainst(image, expected), "") << name;
    }
}

// One encoder thread writing the slowest PNG cannot keep up with a
// free-running camera: the frames it cannot keep are dropped, said and
// counted, while the camera is fetched at its own pace, until --count frames
// are written, numbered without gaps.
TEST(TevracamRecord, ASlowEncoderDropsFramesOfAFreeRunningCameraAndSaysSo) {
    TempDir temp;
    const ToolRun run =
        runTool({"--simulate", "gige:FAST:1280x1024:60", "grab", "--serial", "FAST", "--count", "40", "--out",
                 temp.path().string(), "--format", "rgb8", "--trigger", "free", "--jobs", "1", "--png-level", "9"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const Summary summary = summaryOf(run.out, "FAST");
    EXPECT_EQ(summary.written, 40) << run.out;
    EXPECT_GT(summary.dropped, 0) << run.out;
    EXPECT_EQ(summary.grabbed, summary.written + summary.dropped) << run.out;
    EXPECT_EQ(summary.failed, 0) << run.out;
    const auto files = filesEndingIn(temp.path(), ".png");
    ASSERT_EQ(files.size(), 40u);
    EXPECT_EQ(files.front(), "FAST-000001.png");
    EXPECT_EQ(files.back(), "FAST-000040.png");
    EXPECT_NE(run.err.find("dropped: all 2 places in the queue are taken"), std::string::npos) << run.err;
}

// A camera at 0.6 frames/s is slower than the 1 s fetch time-out: every frame
// is preceded by a failed fetch, which is said with its cause and fetched
// again, so --count frames are still written and the run ends well.
TEST(TevracamRecord, FailedFetchesAreFetchedAgainUntilTheCountIsWritten) {
    TempDir temp;
    const ToolRun run = runTool({"--simulate", "gige:SLOW:16x8:0.6", "grab", "--serial", "SLOW", "--count", "3",
                                 "--out", temp.path().string(), "--trigger", "free"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    const Summary summary = summaryOf(run.out, "SLOW");
    EXPECT_EQ(summary.written, 3) << run.out;
    EXPECT_GE(summary.failed, 1) << run.out;
    EXPECT_EQ(filesEndingIn(temp.path(), ".png"),
              (std::vector<std::string>{"SLOW-000001.png", "SLOW-000002.png", "SLOW-000003.png"}));
    EXPECT_NE(run.err.find("no image: 0x80000012 (TIMEOUT, -2147483630); fetching it again"), std::string::npos)
        << run.err;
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

    // Ended at once, the frames CSV names only files that are there, in whole rows.
    EXPECT_EQ(framesTableProblem(temp.path(), "BIG"), "");
    const cv::Mat expected = expectedPattern(2448, 2048, CV_8UC3);
    for (const auto& name : filesEndingIn(temp.path(), ".png")) {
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

// --- write errors -----------------------------------------------------------

// A write error is made real on a small tmpfs mounted in a private mount
// namespace (unshare -m, root), so nothing outside the test sees it. The
// script runs with $1 the mount point, $2 tevracam and $3 a directory of the
// test's, into which everything on the tmpfs, hidden files included, is
// copied before the namespace ends; it exits with tevracam's exit code.
struct WriteErrorCase {
    const char* name;
    const char* serial;
    const char* script;
    const char* cause;  // strerror text of the error
    int jobs;
};

void PrintTo(const WriteErrorCase& writeCase, std::ostream* os) { *os << writeCase.name; }

// "" when a private mount namespace with a tmpfs can be made here, else why not.
std::string mountNamespaceProblem(const std::filesystem::path& mountPoint) {
    const ToolRun probe =
        runProgram("unshare", {"-m", "--propagation", "private", "sh", "-c",
                               "mount -t tmpfs -o size=1m tevracam-test \"$1\"", "sh", mountPoint.string()});
    return probe.exitCode == 0 ? ""
                               : "no private mount namespace with a tmpfs here (exit " +
                                     std::to_string(probe.exitCode) + "): " + probe.err;
}

std::size_t linesContaining(const std::string& text, const std::string& needle) {
    std::istringstream lines(text);
    std::size_t found = 0;
    for (std::string line; std::getline(lines, line);) found += line.find(needle) != std::string::npos;
    return found;
}

class TevracamRecordWriteError : public ::testing::TestWithParam<WriteErrorCase> {};

// The run stops at the first frame that cannot be written, with one error
// line naming the file and the cause, and exit 6. Each encoder thread fails
// at most the frame it was writing; the frames still queued are not tried.
// Every file left is a whole image of the camera, none is hidden (a partial
// file), and they are as many as the summary says were written.
TEST_P(TevracamRecordWriteError, StopsAtOnceNamingThePathAndKeepsTheFramesBefore) {
    const WriteErrorCase& writeCase = GetParam();
    TempDir temp;
    const auto mountPoint = temp.path() / "mnt";
    const auto copy = temp.path() / "copy";
    std::filesystem::create_directories(mountPoint);
    std::filesystem::create_directories(copy);
    if (const std::string problem = mountNamespaceProblem(mountPoint); !problem.empty()) GTEST_SKIP() << problem;

    const ToolRun run = runProgram("unshare", {"-m", "--propagation", "private", "sh", "-c", writeCase.script, "sh",
                                               mountPoint.string(), toolPath(), copy.string()});
    ASSERT_EQ(run.exitCode, kExitWriteFailed) << describe(run);
    EXPECT_EQ(linesContaining(run.err, "error"), 1u) << run.err;
    EXPECT_NE(run.err.find("error: cannot write '" + (mountPoint / writeCase.serial).string() + "-"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(writeCase.cause), std::string::npos) << run.err;

    const Summary summary = summaryOf(run.out, writeCase.serial);
    EXPECT_GE(summary.written, 1) << run.out;
    EXPECT_GE(summary.failed, 1) << run.out;
    EXPECT_LE(summary.failed, writeCase.jobs) << "frames tried after the error\n" << run.out;
    // Every row of the frames CSV names a whole file that is there; the CSV
    // itself may have met the error first, so it may name fewer.
    EXPECT_EQ(framesTableProblem(copy, writeCase.serial), "");
    EXPECT_LE(readFramesTable(copy / (std::string(writeCase.serial) + "-frames.csv")).rows.size(),
              static_cast<std::size_t>(summary.written));
    std::vector<std::string> files;
    for (const auto& name : fileNames(copy)) {
        if (name != std::string(writeCase.serial) + "-frames.csv") files.push_back(name);
    }
    EXPECT_EQ(files.size(), static_cast<std::size_t>(summary.written)) << run.out;
    const cv::Mat expected = expectedPattern(640, 480, CV_8UC1);
    for (const auto& name : files) {
        ASSERT_NE(name.front(), '.') << "partial file left: " << name;
        const cv::Mat image = cv::imread((copy / name).string(), cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(image.empty()) << name << " is not a whole image";
        EXPECT_EQ(mismatchAgainst(image, expected), "") << name;
    }
}

// Mono8 640x480 as PGM is 300 KiB a frame: three fit on 1 MiB. For the
// read-only case, the file system is made read-only once two frames are
// there (remounting waits while a file is open for writing).
INSTANTIATE_TEST_SUITE_P(
    Causes, TevracamRecordWriteError,
    ::testing::Values(
        WriteErrorCase{"NoSpace", "FULL",
                       "mount -t tmpfs -o size=1m tevracam-test \"$1\" || exit 97\n"
                       "\"$2\" --simulate gige:FULL:640x480:0 grab --serial FULL --count 200 --out \"$1\" "
                       "--file-format pgm --jobs 2\n"
                       "code=$?\n"
                       "cp -a \"$1/.\" \"$3/\" || exit 98\n"
                       "exit $code\n",
                       "No space left on device", 2},
        WriteErrorCase{"ReadOnly", "RO",
                       "mount -t tmpfs -o size=16m tevracam-test \"$1\" || exit 97\n"
                       "\"$2\" --simulate gige:RO:640x480:5 grab --serial RO --count 100 --out \"$1\" "
                       "--file-format pgm --trigger free --jobs 1 &\n"
                       "pid=$!\n"
                       "until [ -e \"$1/RO-000002.pgm\" ] || ! kill -0 $pid 2>/dev/null; do sleep 0.05; done\n"
                       "tries=0\n"
                       "until mount -o remount,ro \"$1\" 2>/dev/null; do\n"
                       "  tries=$((tries + 1)); [ $tries -lt 1000 ] || exit 99; sleep 0.01\n"
                       "done\n"
                       "wait $pid\n"
                       "code=$?\n"
                       "cp -a \"$1/.\" \"$3/\" || exit 98\n"
                       "exit $code\n",
                       "Read-only file system", 1}),
    [](const ::testing::TestParamInfo<WriteErrorCase>& param) { return std::string(param.param.name); });

// --- a second run into the same directory -----------------------------------

constexpr const char* kTwoCameras = "gige:A:32x16:0,usb3:B:16x8:0";

// Name, bytes and modification time of every file in `directory`.
struct FileState {
    std::string bytes;
    long long modifiedNanoseconds = 0;
    bool operator==(const FileState& other) const {
        return bytes == other.bytes && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

std::map<std::string, FileState> filesIn(const std::filesystem::path& directory) {
    std::map<std::string, FileState> files;
    for (const auto& name : fileNames(directory)) {
        const auto path = directory / name;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        struct stat status {};
        ::stat(path.c_str(), &status);
        files[name] = {bytes.str(),
                       static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
    }
    return files;
}

struct SecondRunCase {
    const char* name;
    std::vector<std::string> second;  // the second grab's arguments but --simulate and --out
    int exitCode;
    const char* stderrNeedle;             // "" for none
    bool firstRunKept;                    // the first run's files exactly as they were
    std::vector<std::string> filesAfter;  // the directory's files after the second run
};

void PrintTo(const SecondRunCase& secondCase, std::ostream* os) { *os << secondCase.name; }

class TevracamRecordSecondRun : public ::testing::TestWithParam<SecondRunCase> {};

// A first run writes A-000001.png to A-000003.png; the second run may only
// change them with --overwrite, which leaves exactly the second run's frames.
TEST_P(TevracamRecordSecondRun, NeverChangesTheFirstRunsFilesWithoutOverwrite) {
    const SecondRunCase& secondCase = GetParam();
    TempDir temp;
    const ToolRun first =
        runTool({"--simulate", kTwoCameras, "grab", "--serial", "A", "--count", "3", "--out", temp.path().string()});
    ASSERT_EQ(first.exitCode, kExitSuccess) << describe(first);
    const auto before = filesIn(temp.path());
    ASSERT_EQ(before.size(), 4u);

    std::vector<std::string> arguments{"--simulate", kTwoCameras};
    arguments.insert(arguments.end(), secondCase.second.begin(), secondCase.second.end());
    arguments.insert(arguments.end(), {"--out", temp.path().string()});
    const ToolRun second = runTool(arguments);
    EXPECT_EQ(second.exitCode, secondCase.exitCode) << describe(second);
    if (*secondCase.stderrNeedle != '\0') {
        EXPECT_NE(second.err.find(secondCase.stderrNeedle), std::string::npos) << second.err;
    }
    EXPECT_EQ(fileNames(temp.path()), secondCase.filesAfter);
    const auto after = filesIn(temp.path());
    if (secondCase.firstRunKept) {
        for (const auto& [name, state] : before) {
            ASSERT_EQ(after.count(name), 1u) << name;
            EXPECT_TRUE(after.at(name) == state) << name << " was changed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TevracamRecordSecondRun,
    ::testing::Values(
        SecondRunCase{"SameCameraIsRefused",
                      {"grab", "--serial", "A", "--count", "2"},
                      kExitEarlierFrames,
                      "already holds 3 frame files of camera A from an earlier run (A-000001.png, ...); give "
                      "--overwrite",
                      true,
                      {"A-000001.png", "A-000002.png", "A-000003.png", "A-frames.csv"}},
        // Other files of the same camera would not be replaced, but would mix
        // two runs: refused as well.
        SecondRunCase{"SameCameraInAnotherFileFormatIsRefused",
                      {"grab", "--serial", "A", "--count", "2", "--file-format", "pgm"},
                      kExitEarlierFrames,
                      "already holds 3 frame files of camera A",
                      true,
                      {"A-000001.png", "A-000002.png", "A-000003.png", "A-frames.csv"}},
        // Refused before the camera is touched: the exposure it would refuse
        // is never set.
        SecondRunCase{"RefusedBeforeTheCameraIsOpened",
                      {"grab", "--serial", "A", "--count", "2", "--exposure", "5"},
                      kExitEarlierFrames,
                      "already holds 3 frame files of camera A",
                      true,
                      {"A-000001.png", "A-000002.png", "A-000003.png", "A-frames.csv"}},
        // A camera the first run did not record writes beside its files.
        SecondRunCase{"AnotherCameraWritesBeside",
                      {"grab", "--serial", "B", "--count", "2"},
                      kExitSuccess,
                      "",
                      true,
                      {"A-000001.png", "A-000002.png", "A-000003.png", "A-frames.csv", "B-000001.png", "B-000002.png",
                       "B-frames.csv"}},
        // The earlier frames go, including A-000003.png, which the two new
        // ones would not have replaced.
        SecondRunCase{"OverwriteLeavesTheSecondRunsFramesAlone",
                      {"grab", "--serial", "A", "--count", "2", "--file-format", "pgm", "--overwrite"},
                      kExitSuccess,
                      "",
                      false,
                      {"A-000001.pgm", "A-000002.pgm", "A-frames.csv"}},
        // --overwrite takes effect only once the camera grabs: a refused
        // setting leaves the earlier frames.
        SecondRunCase{"OverwriteWithARefusedSettingKeepsTheFirstRun",
                      {"grab", "--serial", "A", "--count", "2", "--overwrite", "--exposure", "5"},
                      kExitCameraFailed,
                      "refused exposure time 5 us",
                      true,
                      {"A-000001.png", "A-000002.png", "A-000003.png", "A-frames.csv"}}),
    [](const ::testing::TestParamInfo<SecondRunCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tevratest
