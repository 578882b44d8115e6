// tevracam grab on a zoo camera (a real camera's own description and seed)
// served by tevra-camsim, through the Aravis provider: the frames CSV holds
// the camera's frame ids rising by one and its timestamps rising; with loss
// injected and resends refused, the gaps in the ids are exactly the frames
// the simulator dropped (it lists them), the lost column and the summary
// count them, and --name-by id names the files by those ids.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CamsimGrab.h"
#include "CamsimProcess.h"
#include "ExitCode.h"
#include "FramesTable.h"
#include "ToolRun.h"

namespace tevratest {

std::string& camsimProblem() {
    static std::string problem = "main did not set up the network namespace";
    return problem;
}

namespace {

// The exit codes as the tool defines them; its --help lists them.
using namespace tevracam;

constexpr const char* kCamera = "Basler-acA1300-60gm";  // 30 frames/s by its seed
constexpr const char* kSerial = "ZOOGRAB";
std::string cameraFile(const char* extension) { return std::string(TEVRA_ZOO_CAMERAS_DIR) + "/" + kCamera + extension; }

class CamsimGrab : public ::testing::Test {
protected:
    void SetUp() override {
        if (!camsimProblem().empty()) GTEST_SKIP() << camsimProblem();
    }

    // The zoo camera at 320x240 with `options` for the simulator.
    void startCamera(const std::vector<std::string>& options) {
        std::ifstream in(cameraFile(".seed"));
        std::ostringstream seed;
        seed << in.rdbuf() << "\nWidth=320\nHeight=240\n";
        ASSERT_TRUE(in) << "cannot read " << cameraFile(".seed");
        const auto seedPath = temp.path() / "camera.seed";
        std::ofstream(seedPath) << seed.str();
        std::vector<std::string> all{"--serial", kSerial, "--seed", seedPath.string()};
        all.insert(all.end(), options.begin(), options.end());
        ASSERT_TRUE(camera.start(TEVRA_CAMSIM_PROGRAM, "127.0.0.1", cameraFile(".xml"), all)) << camera.error();
    }

    ToolRun grab(const std::vector<std::string>& extra) {
        // The default trigger, software: a frame per trigger, so the
        // encoders never make the tool drop one.
        std::vector<std::string> arguments{"grab",       "--serial",      kSerial, "--count",     "40", "--out",
                                           out.string(), "--file-format", "pgm",   "--log-level", "off"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runTool(arguments, {{"TEVRA_PROVIDERS", "aravis"}, {"TEVRA_ARAVIS_FAKE", "", true}});
    }

    TempDir temp;
    std::filesystem::path out = temp.path() / "frames";
    tevratest::CamsimProcess camera;
};

TEST_F(CamsimGrab, FramesCsvHoldsIdsRisingByOneAndDeviceTimestampsRising) {
    startCamera({});
    const ToolRun run = grab({});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    EXPECT_NE(run.out.find(std::string(kSerial) + ": 0 frames lost by gaps in the camera's frame ids; 40 rows in " +
                           kSerial + "-frames.csv\n"),
              std::string::npos)
        << describe(run);
    ASSERT_EQ(framesTableProblem(out, kSerial), "");
    const FramesTable table = readFramesTable(out / (std::string(kSerial) + "-frames.csv"));
    ASSERT_EQ(table.rows.size(), 40u);
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const FrameRow& row = table.rows[i];
        char name[48];
        std::snprintf(name, sizeof name, "%s-%06zu.pgm", kSerial, i + 1);
        EXPECT_EQ(row.file, name);
        EXPECT_EQ(row.width, 320u);
        EXPECT_EQ(row.height, 240u);
        EXPECT_EQ(row.pixelFormat, "Mono8");
        EXPECT_TRUE(row.hasDeviceTimestamp) << row.file;
        EXPECT_EQ(row.lost, 0u) << row.file;
        if (i == 0) continue;
        const FrameRow& previous = table.rows[i - 1];
        EXPECT_EQ(row.frameId, previous.frameId + 1) << row.file;
        EXPECT_GT(row.deviceTimestampNs, previous.deviceTimestampNs) << row.file;
        EXPECT_GE(row.hostMonotonicNs, previous.hostMonotonicNs) << row.file;
    }
    // The camera's clock in nanoseconds runs with the host's: over the run
    // they agree within a factor of two (ticks taken for nanoseconds would not).
    const double device =
        static_cast<double>(table.rows.back().deviceTimestampNs - table.rows.front().deviceTimestampNs);
    const double host = static_cast<double>(table.rows.back().hostMonotonicNs - table.rows.front().hostMonotonicNs);
    EXPECT_GT(device, 0.5 * host);
    EXPECT_LT(device, 2.0 * host);
    // The host's wall clock is the real one: within a day of now.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    EXPECT_LT(std::llabs(table.rows.front().hostRealtimeNs - nowNs), 86400LL * 1000000000LL);
}

TEST_F(CamsimGrab, UnderLossWithoutResendTheIdGapsAreTheFramesTheSimulatorDropped) {
    const auto droppedPath = temp.path() / "dropped";
    startCamera({"--loss", "0.05", "--loss-seed", "7", "--no-resend", "--dropped-frames", droppedPath.string()});
    const ToolRun run = grab({"--name-by", "id", "--max-failures", "0"});
    ASSERT_EQ(run.exitCode, kExitSuccess) << describe(run);
    ASSERT_EQ(framesTableProblem(out, kSerial), "");
    const FramesTable table = readFramesTable(out / (std::string(kSerial) + "-frames.csv"));
    ASSERT_EQ(table.rows.size(), 40u) << "--count is the files written, whatever is lost";

    std::set<std::uint64_t> missing;
    std::uint64_t lostCounted = 0;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const FrameRow& row = table.rows[i];
        char name[48];
        std::snprintf(name, sizeof name, "%s-%06llu.pgm", kSerial, static_cast<unsigned long long>(row.frameId));
        EXPECT_EQ(row.file, name) << "named by the frame id";
        if (i == 0) continue;
        const FrameRow& previous = table.rows[i - 1];
        ASSERT_GT(row.frameId, previous.frameId);
        EXPECT_EQ(row.lost, row.frameId - previous.frameId - 1) << row.file;
        lostCounted += row.lost;
        for (std::uint64_t id = previous.frameId + 1; id < row.frameId; ++id) missing.insert(id);
    }
    // The simulator lists a frame right after sending it: every frame
    // between the first and last row is listed by now.
    std::set<std::uint64_t> dropped;
    std::ifstream list(droppedPath);
    for (std::uint64_t id = 0; list >> id;) {
        if (id > table.rows.front().frameId && id < table.rows.back().frameId) dropped.insert(id);
    }
    EXPECT_FALSE(dropped.empty()) << "the loss injection took no frame: the test proves nothing";
    EXPECT_EQ(missing, dropped);
    EXPECT_NE(run.out.find(std::string(kSerial) + ": " + std::to_string(lostCounted) + " frame"), std::string::npos)
        << describe(run);
    EXPECT_NE(run.out.find(" lost by gaps in the camera's frame ids"), std::string::npos) << describe(run);
}

}  // namespace
}  // namespace tevratest
