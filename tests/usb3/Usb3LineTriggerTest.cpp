// Hardware triggers end to end: four zoo cameras of four models, two GigE
// Vision and two USB3 Vision (through the test libusb), each served by its own
// tevra-camsim on one I/O channel and fired by the same pulses on Line2. Each must deliver exactly one frame per
// pulse, none before the first, and the frames of one pulse must carry the
// same device time on every camera, as cameras on one trigger cable do.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

#include "ChildProcess.h"
#include "IoChannelClient.h"
#include "TevraCameraExtensions.h"
#include "Usb3Fixture.h"
#include "ZooCamsim.h"

namespace tevratest {
namespace {

constexpr int kPulses = 100;
constexpr int kPulsesPerSecond = 20;
constexpr unsigned kFrameTimeoutMs = 10000;  // generous: a loaded 2-core machine
constexpr unsigned kQuietMs = 500;
constexpr std::int64_t kStampToleranceNs = 100000;  // the coarsest tick of these cameras' clocks

struct LineCamera {
    const char* name;
    const char* serial;
    const char* gigeAddress;  // null: USB3 Vision
};

const LineCamera kCameras[] = {
    {"FLIR-BFS-PGE-23S6C", "LINEBFS", "127.0.0.2"},
    {"PGR_GS3_PGE_23S6C", "LINEGS3", "127.0.0.3"},
    {"PGR_GS3_U3_51S5C", "LINEU3GS3", nullptr},
    {"FLIR-BFS-U3-161S7M", "LINEU3BFS", nullptr},
};

struct Received {
    std::vector<std::uint64_t> ids;
    std::vector<std::uint64_t> stamps;
    Status failure = TevraCamera::OK;
};

class Usb3LineTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        requireTestUsbStack();
        if (IsSkipped() || HasFatalFailure()) return;
        char directory[] = "/tmp/tevra-io-XXXXXX";
        ASSERT_NE(::mkdtemp(directory), nullptr);
        channelDirectory = directory;
        channel = channelDirectory + "/io.sock";
        const std::vector<std::string> size = {"Width=64", "Height=48"};
        std::vector<const Usb3Simulator*> usb;
        for (const LineCamera& camera : kCameras) {
            if (camera.gigeAddress != nullptr) {
                gige.push_back(std::make_unique<tevratest::ZooCamsim>());
                ASSERT_TRUE(gige.back()->start(camera.name, camera.serial, size, camera.gigeAddress, {"--io", channel}))
                    << gige.back()->error();
            } else {
                usb3.push_back(std::make_unique<Usb3Simulator>());
                ASSERT_TRUE(usb3.back()->startZoo(camera.name, camera.serial, size, {"--io", channel}))
                    << usb3.back()->error();
                usb.push_back(usb3.back().get());
            }
        }
        exposeSimulators(usb);
    }

    void TearDown() override {
        gige.clear();
        usb3.clear();
        if (!channel.empty()) ::unlink(channel.c_str());
        if (!channelDirectory.empty()) ::rmdir(channelDirectory.c_str());
    }

    std::string channelDirectory;
    std::string channel;
    std::vector<std::unique_ptr<tevratest::ZooCamsim>> gige;
    std::vector<std::unique_ptr<Usb3Simulator>> usb3;
};

TEST_F(Usb3LineTriggerTest, FourCamerasOnOneChannelTakeOneFramePerPulseInStep) {
    std::vector<std::shared_ptr<TevraCamera>> cameras;
    for (const LineCamera& described : kCameras) {
        auto camera = TevraCamera::createInstance(HaiKang);
        ASSERT_EQ(camera->open(described.serial), TevraCamera::OK) << described.name;
        ASSERT_EQ(camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8), TevraCamera::OK);
        ASSERT_EQ(camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON), TevraCamera::OK) << described.name;
        ASSERT_EQ(camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE2), TevraCamera::OK) << described.name;
        ASSERT_EQ(camera->setExposureTime(2000.0f), TevraCamera::OK) << described.name;
        ASSERT_EQ(camera->startGrabbing(), TevraCamera::OK) << described.name;
        cameras.push_back(camera);
    }
    // Nothing before the first pulse.
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        cv::Mat image;
        tevra::FrameInfo info;
        EXPECT_EQ(tevra::grabFrame(*cameras[i], image, info, kQuietMs), TevraCamera::TIMEOUT) << kCameras[i].name;
    }

    std::vector<Received> received(cameras.size());
    std::vector<std::thread> grabbers;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        grabbers.emplace_back([&, i] {
            cv::Mat image;
            for (int frame = 0; frame < kPulses; ++frame) {
                tevra::FrameInfo info;
                const Status status = tevra::grabFrame(*cameras[i], image, info, kFrameTimeoutMs);
                if (status != TevraCamera::OK) {
                    received[i].failure = status;
                    return;
                }
                received[i].ids.push_back(info.frameId);
                received[i].stamps.push_back(info.deviceTimestampNs);
            }
        });
    }
    ASSERT_EQ(tevratest::ioCommand(channel,
                                   "train line2 " + std::to_string(kPulsesPerSecond) + " " + std::to_string(kPulses)),
              "ok");
    for (auto& grabber : grabbers) grabber.join();

    for (std::size_t i = 0; i < cameras.size(); ++i) {
        SCOPED_TRACE(kCameras[i].name);
        ASSERT_EQ(received[i].failure, TevraCamera::OK) << "after " << received[i].ids.size() << " frames";
        ASSERT_EQ(received[i].ids.size(), static_cast<std::size_t>(kPulses));
        for (int frame = 0; frame < kPulses; ++frame) EXPECT_EQ(received[i].ids[frame], received[0].ids[frame]);
        // One pulse, one instant: the time since the first pulse's frame agrees.
        for (int frame = 1; frame < kPulses; ++frame) {
            const auto elapsed = static_cast<std::int64_t>(received[i].stamps[frame] - received[i].stamps[0]);
            const auto reference = static_cast<std::int64_t>(received[0].stamps[frame] - received[0].stamps[0]);
            EXPECT_NEAR(elapsed, reference, kStampToleranceNs) << "frame " << frame;
            EXPECT_NEAR(elapsed, frame * 1000000000LL / kPulsesPerSecond, kStampToleranceNs) << "frame " << frame;
        }
        // And no frame beyond the pulses.
        cv::Mat image;
        tevra::FrameInfo info;
        EXPECT_EQ(tevra::grabFrame(*cameras[i], image, info, kQuietMs), TevraCamera::TIMEOUT);
    }
    const std::string stats = tevratest::ioCommand(channel, "stats");
    for (const LineCamera& camera : kCameras)
        EXPECT_NE(stats.find(std::string(camera.serial) + " triggers=" + std::to_string(kPulses) + " missed=0"),
                  std::string::npos)
            << stats;
    for (auto& camera : cameras) {
        EXPECT_EQ(camera->stopGrabbing(), TevraCamera::OK);
        EXPECT_EQ(camera->close(), TevraCamera::OK);
    }
}

// The tool's line trigger: tevracam grab --trigger line0 --count 5 waits for
// pulses, writes nothing before the first and exactly one frame per pulse.
TEST_F(Usb3LineTriggerTest, TevracamGrabWritesOneFramePerPulseAndNoneBefore) {
    const std::string frames = channelDirectory + "/frames";
    ChildProcess tool;
    ASSERT_TRUE(tool.start({TEVRA_TEVRACAM_PROGRAM, "grab", "--serial", kCameras[0].serial, "--trigger", "line0",
                            "--count", "5", "--out", frames},
                           withEnvironment({}, Input::Pipe)))
        << tool.error();
    // The camera acquires once tevracam has set it up and started grabbing.
    const std::string acquiring = std::string(kCameras[0].serial) + " triggers=0 missed=0 acquiring=1";
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (tevratest::ioCommand(channel, "stats").find(acquiring) == std::string::npos && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(tevratest::ioCommand(channel, "stats").find(acquiring), std::string::npos) << "tevracam never grabbed";
    std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
    auto written = [&] {
        int count = 0;
        if (DIR* directory = ::opendir(frames.c_str())) {
            while (const dirent* entry = ::readdir(directory))
                if (std::string(entry->d_name).find(".png") != std::string::npos) ++count;
            ::closedir(directory);
        }
        return count;
    };
    EXPECT_EQ(written(), 0) << "a frame before the first pulse";
    ASSERT_EQ(tevratest::ioCommand(channel, "train line0 10 5"), "ok");
    EXPECT_EQ(tool.finish(), 0) << tool.output();
    EXPECT_EQ(written(), 5);
    if (DIR* directory = ::opendir(frames.c_str())) {
        while (const dirent* entry = ::readdir(directory))
            if (entry->d_name[0] != '.') std::remove((frames + "/" + entry->d_name).c_str());
        ::closedir(directory);
    }
    ::rmdir(frames.c_str());
}

}  // namespace
}  // namespace tevratest
