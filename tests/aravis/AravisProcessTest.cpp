// The Aravis provider against Aravis's GigE Vision simulator run as a process
// of its own: a second host refused while the first grabs on, the camera
// killed mid-grab, and stream packets dropped on the way. Each test prints its
// figures on a "[figures]" line.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "AravisProcessFixture.h"
#include "AravisTestSupport.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"

namespace tevratest {
namespace {

struct SecondOpen {
    Status status = 0;         // TevraCamera::open
    double milliseconds = -1;  // of TevraCamera::open, discovery included
    int deviceStatus = 0;      // MV_CC_OpenDevice
    double deviceMilliseconds = -1;
    std::string reason;
};

// Runs this binary as a second host process that opens the camera once.
SecondOpen openFromSecondProcess() {
    tevratest::ChildProcess second;
    SecondOpen result;
    if (!second.start({ownExecutable()}, tevratest::withEnvironment({std::string(kRoleVariable) + "=open"}))) {
        ADD_FAILURE() << second.error();
        return result;
    }
    EXPECT_EQ(second.wait(), 0) << second.output();
    std::istringstream line(second.output());
    std::string word;
    long long status = 0;
    line >> word >> status >> word >> result.milliseconds >> word >> result.deviceStatus >> word >>
        result.deviceMilliseconds >> word;
    std::getline(line, result.reason);
    result.status = status;
    return result;
}

TEST_F(AravisProcessTest, SecondProcessIsRefusedFastWhileTheFirstGrabsOn) {
    auto host = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(host->open(kProcessSerial), TevraCamera::OK);
    ASSERT_EQ(host->setTriggerMode(0), TevraCamera::OK);
    ASSERT_EQ(host->startGrabbing(), TevraCamera::OK);

    // The first host grabs while the second tries to open.
    std::atomic<bool> secondDone{false};
    SecondOpen refused;
    std::thread racer([&] {
        refused = openFromSecondProcess();
        secondDone = true;
    });
    std::uint64_t previous = 0;
    int frames = 0;
    int failures = 0;
    while (!secondDone || frames < 10) {
        std::uint64_t number = 0;
        const Status status = host->getFrameNumber(number);
        if (status != TevraCamera::OK) {
            ++failures;
            if (failures > 3) break;
            continue;
        }
        if (frames > 0) {
            EXPECT_TRUE(followsFrame(static_cast<std::uint32_t>(previous), static_cast<std::uint32_t>(number)))
                << previous << " then " << number;
        }
        previous = number;
        ++frames;
    }
    racer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(refused.status, TevraCamera::OPEN_FAILED);
    EXPECT_EQ(refused.deviceStatus, CAM_E_ACCESS_DENIED) << MV_CC_StatusName(refused.deviceStatus);
    EXPECT_LT(refused.milliseconds, 2000) << "the refusal took too long";
    EXPECT_NE(refused.reason.find("privilege control"), std::string::npos) << refused.reason;
    EXPECT_EQ(host->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(host->close(), TevraCamera::OK);

    // Released, the camera opens from the other process.
    const SecondOpen accepted = openFromSecondProcess();
    EXPECT_EQ(accepted.status, TevraCamera::OK);
    EXPECT_EQ(accepted.deviceStatus, CAM_OK) << MV_CC_StatusName(accepted.deviceStatus);
    std::printf(
        "[figures] held camera refused: TevraCamera::open %.0f ms (discovery included), MV_CC_OpenDevice "
        "%.1f ms; the first host grabbed %d frames meanwhile, none missed; released, opened in %.0f ms "
        "(MV_CC_OpenDevice %.1f ms)\n[figures] logged: %s\n",
        refused.milliseconds, refused.deviceMilliseconds, frames, accepted.milliseconds, accepted.deviceMilliseconds,
        refused.reason.c_str());
}

enum class Grab { FreeRunning, SoftwareTrigger };

// What a grab may return between the camera's death and the loss showing:
// frames already received, the time-out, and the frame cut short by the death.
bool beforeTheLossShows(Status status) {
    return status == TevraCamera::OK || status == TevraCamera::TIMEOUT ||
           status == static_cast<Status>(CAM_E_FRAME_INCOMPLETE) ||
           status == static_cast<Status>(CAM_E_FRAME_MISSING_PACKETS);
}

struct KillCase {
    const char* label;
    Grab grab;
    double callBoundMs;  // the longest a grab may take: its own time-outs, and a margin
    bool restartAtOnce;  // the camera is back before the loss shows: it no longer knows us
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.label; }

class AravisProcessKillTest : public AravisProcessTest, public ::testing::WithParamInterface<KillCase> {
protected:
    Status grab(TevraCamera& host) {
        cv::Mat image;
        return GetParam().grab == Grab::SoftwareTrigger ? host.triggerGrabImage(image) : host.grabImage(image);
    }

    void startGrabbing(TevraCamera& host) {
        ASSERT_EQ(host.open(kProcessSerial), TevraCamera::OK);
        if (GetParam().grab == Grab::SoftwareTrigger) {
            ASSERT_EQ(host.setTriggerMode(1), TevraCamera::OK);
            ASSERT_EQ(host.setTriggerSource(0), TevraCamera::OK);  // Software
        } else {
            ASSERT_EQ(host.setTriggerMode(0), TevraCamera::OK);
        }
        ASSERT_EQ(host.startGrabbing(), TevraCamera::OK);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(grab(host), TevraCamera::OK) << "frame " << i;
    }
};

TEST_P(AravisProcessKillTest, KilledCameraIsReportedLostClosesAndReopensAfterRestart) {
    const auto& c = GetParam();
    auto host = TevraCamera::createInstance(HaiKang);
    ASSERT_NO_FATAL_FAILURE(startGrabbing(*host));

    // Killed while the host grabs, so that the death comes during a call.
    std::atomic<bool> killed{false};
    Clock::time_point death;
    bool restarted = true;
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        camera.kill();
        death = Clock::now();
        killed = true;
        if (c.restartAtOnce) restarted = camera.start();
    });
    Status status = TevraCamera::OK;
    double longestCall = 0;
    std::map<Status, int> seen;
    const auto begin = Clock::now();
    while (millisecondsSince(begin) < 10000) {
        const auto start = Clock::now();
        status = grab(*host);
        const double took = millisecondsSince(start);
        longestCall = std::max(longestCall, took);
        EXPECT_LE(took, c.callBoundMs) << "a grab blocked past its time-out (" << status << ")";
        if (killed) ++seen[status];
        if (!beforeTheLossShows(status)) break;
    }
    const auto lost = Clock::now();
    killer.join();
    ASSERT_TRUE(restarted) << camera.error();
    const double lostAfter = std::chrono::duration<double, std::milli>(lost - death).count();
    EXPECT_EQ(status, TevraCamera::DEVICE_LOST);
    EXPECT_LE(lostAfter, 4000) << "the loss took too long to show";
    // From then on at once.
    auto start = Clock::now();
    EXPECT_EQ(grab(*host), TevraCamera::DEVICE_LOST);
    EXPECT_LT(millisecondsSince(start), 100);

    start = Clock::now();
    EXPECT_EQ(host->stopGrabbing(), TevraCamera::OK);
    EXPECT_EQ(host->close(), TevraCamera::OK);
    const double closeTook = millisecondsSince(start);
    EXPECT_LT(closeTook, 1000) << "stop and close waited on the dead camera";
    EXPECT_EQ(camtest::counters().buffersLent, 0u);

    // The camera comes back: the same object opens it again and grabs.
    if (!c.restartAtOnce) {
        ASSERT_TRUE(camera.start()) << camera.error();
    }
    ASSERT_NO_FATAL_FAILURE(startGrabbing(*host));
    EXPECT_EQ(host->close(), TevraCamera::OK);

    std::ostringstream statuses;
    for (const auto& [code, count] : seen) {
        statuses << " " << (code == 0 ? "OK" : MV_CC_StatusName(static_cast<int>(code))) << " x" << count;
    }
    std::printf(
        "[figures] %s: lost reported %.0f ms after the kill; longest grab %.0f ms; stop and close %.0f ms; "
        "statuses seen after the kill:%s\n",
        c.label, lostAfter, longestCall, closeTook, statuses.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Grabs, AravisProcessKillTest,
                         // A free-running grab waits 1 s for a frame. A trigger grab first sends
                         // the trigger, which Aravis may retry for 2.5 s on a dead camera, then
                         // waits up to three times 1 s.
                         ::testing::Values(KillCase{"FreeRunning", Grab::FreeRunning, 1500, false},
                                           KillCase{"SoftwareTrigger", Grab::SoftwareTrigger, 3500, false},
                                           KillCase{"RestartedAtOnce", Grab::FreeRunning, 1500, true}),
                         [](const ::testing::TestParamInfo<KillCase>& param) { return param.param.label; });

// --- Packet loss -------------------------------------------------------------

constexpr unsigned kLossWidth = 160;
constexpr unsigned kLossHeight = 120;
constexpr int kLossFetches = 200;
constexpr unsigned kLossFetchTimeoutMs = 500;

// The iptables rule that drops `probability` of the large UDP packets (the
// stream's data packets; control packets and the stream's leaders and
// trailers are smaller) leaving through lo.
std::vector<std::string> dropRule(const char* action, const std::string& probability) {
    return {"iptables",  "-w",     "5",      action,          "OUTPUT",    "-o",         "lo",
            "-p",        "udp",    "-m",     "length",        "--length",  "1000:65535", "-m",
            "statistic", "--mode", "random", "--probability", probability, "-j",         "DROP"};
}

class PacketDrop {
public:
    explicit PacketDrop(std::string p) : probability(std::move(p)) {
        active = tevratest::runCommand(dropRule("-A", probability)) == 0;
    }
    ~PacketDrop() {
        if (active) tevratest::runCommand(dropRule("-D", probability));
    }
    PacketDrop(const PacketDrop&) = delete;
    PacketDrop& operator=(const PacketDrop&) = delete;
    bool active = false;

private:
    std::string probability;
};

// Aravis's simulator fills Mono8 frames with a diagonal ramp that moves with
// the frame id: (x + y + id) mod 255, at its default exposure (10 ms) and
// gain (0). True when every byte of the frame is that.
bool isRampFrame(const frameOut& frame) {
    if (frame.buffer == nullptr || frame.pixelType != CAM_PIXEL_MONO8) return false;
    if (frame.frameLength != std::uint64_t{frame.width} * frame.height) return false;
    for (unsigned y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.buffer + std::size_t{y} * frame.width;
        for (unsigned x = 0; x < frame.width; ++x) {
            if (row[x] != (x + y + frame.frameNumber) % 255) return false;
        }
    }
    return true;
}

struct LossCase {
    const char* label;
    const char* probability;
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.label; }

class AravisProcessLossTest : public AravisProcessTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(AravisProcessLossTest, NoIncompleteFrameIsDelivered) {
    const auto& c = GetParam();
    const auto records = listed();
    ASSERT_EQ(records.size(), 1u);
    void* handle = nullptr;
    ASSERT_EQ(MV_CC_CreateHandle(&handle, &records[0]), CAM_OK);
    std::unique_ptr<void, int (*)(void*)> destroy(handle, MV_CC_DestroyHandle);
    ASSERT_EQ(MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "TriggerMode", 0), CAM_OK);
    ASSERT_EQ(MV_CC_SetEnumValue(handle, "PixelFormat", CAM_PIXEL_MONO8), CAM_OK);
    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "Width", kLossWidth), CAM_OK);
    ASSERT_EQ(MV_CC_SetIntValueEx(handle, "Height", kLossHeight), CAM_OK);
    ASSERT_EQ(MV_CC_SetFloatValue(handle, "AcquisitionFrameRate", 100.0f), CAM_OK);

    PacketDrop drop(c.probability);
    if (!drop.active) GTEST_SKIP() << "iptables cannot add the drop rule here";
    ASSERT_EQ(MV_CC_StartGrabbing(handle), CAM_OK);
    int delivered = 0;
    int corrupt = 0;
    double longestCall = 0;
    std::map<int, int> refused;
    for (int i = 0; i < kLossFetches; ++i) {
        frameOut frame{};
        const auto start = Clock::now();
        const int status = MV_CC_GetImageBuffer(handle, &frame, kLossFetchTimeoutMs);
        const double took = millisecondsSince(start);
        longestCall = std::max(longestCall, took);
        ASSERT_LE(took, kLossFetchTimeoutMs + 500.0) << "fetch " << i << " hung";
        if (status == CAM_OK) {
            ++delivered;
            if (frame.width != kLossWidth || frame.height != kLossHeight || !isRampFrame(frame)) ++corrupt;
            ASSERT_EQ(MV_CC_FreeImageBuffer(handle, &frame), CAM_OK);
        } else {
            ++refused[status];
        }
    }
    EXPECT_EQ(MV_CC_StopGrabbing(handle), CAM_OK);
    EXPECT_EQ(MV_CC_CloseDevice(handle), CAM_OK);

    EXPECT_EQ(corrupt, 0) << "frames delivered as complete with wrong content";
    EXPECT_GT(delivered, 0);
    int refusedTotal = 0;
    std::ostringstream statuses;
    for (const auto& [status, count] : refused) {
        refusedTotal += count;
        statuses << " " << MV_CC_StatusName(status) << " x" << count;
        EXPECT_TRUE(status == CAM_E_FRAME_MISSING_PACKETS || status == CAM_E_FRAME_INCOMPLETE ||
                    status == CAM_E_TIMEOUT)
            << MV_CC_StatusName(status);
    }
    EXPECT_GT(refusedTotal, 0) << "the drop rule lost nothing";
    std::printf(
        "[figures] %s packet loss, %ux%u Mono8 at 100 frames/s: %d of %d fetches delivered a frame, all "
        "checked pixel by pixel, %d corrupt; refused:%s; longest fetch %.0f ms\n",
        c.label, kLossWidth, kLossHeight, delivered, kLossFetches, corrupt, statuses.str().c_str(), longestCall);
}

INSTANTIATE_TEST_SUITE_P(Loss, AravisProcessLossTest,
                         ::testing::Values(LossCase{"1pc", "0.01"}, LossCase{"5pc", "0.05"}),
                         [](const ::testing::TestParamInfo<LossCase>& param) { return param.param.label; });

}  // namespace
}  // namespace tevratest
