// Reconnecting to a GigE Vision camera that is killed and started again: once
// through the reconnecting camera, with its settings read back from the new
// process, and once through tevracam grab --reconnect, end to end: all of
// --count frames written, the fetches that fail around the restart fetched
// again.

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <tevrahost/ReconnectingCamera.h>
#include <opencv2/core.hpp>

#include "ChildProcess.h"
#include "ReconnectGigEFixture.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"

namespace tevratest {
namespace {

using tevra::ReconnectEvent;

TEST_F(ReconnectGigETest, SettingsAreBackAfterTheCameraRestarts) {
    tevra::ReconnectOptions options;
    options.listInterval = std::chrono::milliseconds(200);
    options.timeout = std::chrono::seconds(20);
    std::vector<ReconnectEvent> events;
    bool restarted = false;
    options.onEvent = [&](ReconnectEvent event, const std::string&) {
        events.push_back(event);
        if (event == ReconnectEvent::Lost) restarted = simulator.start();
    };
    tevra::ReconnectingCamera camera(TevraCamera::createInstance(HaiKang), kGigESerial, options);
    ASSERT_EQ(camera.open(), TevraCamera::OK);
    ASSERT_EQ(camera.setTriggerMode(TevraCamera::TRIGGER_MODE_OFF), TevraCamera::OK);
    ASSERT_EQ(camera.setExposureTime(4000.0f), TevraCamera::OK);
    ASSERT_EQ(camera.setGain(3.0f), TevraCamera::OK);
    ASSERT_EQ(camera.startGrabbing(), TevraCamera::OK);
    cv::Mat image;
    ASSERT_EQ(camera.grab(image), TevraCamera::OK);

    simulator.kill();
    // Frames already on their way, then time-outs, until the loss shows; the
    // grab that meets it waits, reopens and fetches.
    Status status = TevraCamera::OK;
    for (int i = 0; i < 20 && events.empty(); ++i) status = camera.grab(image);
    ASSERT_TRUE(restarted) << simulator.error();
    EXPECT_EQ(status, TevraCamera::OK);
    EXPECT_EQ(events, (std::vector<ReconnectEvent>{ReconnectEvent::Lost, ReconnectEvent::Back}));
    EXPECT_EQ(camera.reconnects(), 1u);
    EXPECT_FLOAT_EQ(camera.camera().getExposureTime(), 4000.0f);
    EXPECT_FLOAT_EQ(camera.camera().getGain(), 3.0f);
    EXPECT_EQ(camera.grab(image), TevraCamera::OK);

    // A new process starts with its own defaults: the values above were
    // applied again, not kept by the camera.
    EXPECT_EQ(camera.close(), TevraCamera::OK);
    simulator.kill();
    ASSERT_TRUE(simulator.start()) << simulator.error();
    auto other = TevraCamera::createInstance(HaiKang);
    ASSERT_EQ(other->open(kGigESerial), TevraCamera::OK);
    EXPECT_NE(other->getExposureTime(), 4000.0f);
    EXPECT_NE(other->getGain(), 3.0f);
    EXPECT_EQ(other->close(), TevraCamera::OK);
}

TEST_F(ReconnectGigETest, TevracamGrabWritesTheWholeCountAcrossARestart) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tevra-reconnect-gige-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path out = pattern;
    // Removed however the test ends.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removeOut(
        &out, [](const std::filesystem::path* directory) { std::filesystem::remove_all(*directory); });
    tevratest::ChildProcess tevracam;
    std::vector<std::string> errorLines;
    std::mutex linesMutex;
    std::condition_variable lineArrived;
    tevracam.onStderrLine([&](const tevratest::OutputLine& line) {
        std::lock_guard<std::mutex> lock(linesMutex);
        errorLines.push_back(line.text);
        lineArrived.notify_all();
    });
    ASSERT_TRUE(tevracam.start({TEVRACAM_PATH, "grab", "-s", kGigESerial, "--reconnect", "--trigger", "free", "-n",
                                "150", "-o", out.string(), "--file-format", "pgm", "-j", "1"},
                               tevratest::capturingBoth({"TEVRA_PROVIDERS=aravis"})))
        << tevracam.error();
    // Killed once frames are being written; started again once tevracam says
    // the camera is lost.
    auto framesWritten = [&] {
        std::error_code error;
        for (std::filesystem::directory_iterator it(out, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".pgm") return true;
        }
        return false;
    };
    for (int i = 0; i < 200 && !framesWritten(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(framesWritten()) << "tevracam wrote no frame";
    simulator.kill();
    {
        std::unique_lock<std::mutex> lock(linesMutex);
        ASSERT_TRUE(lineArrived.wait_for(lock, std::chrono::seconds(15), [&] {
            for (const auto& line : errorLines) {
                if (line.find("lost, waiting for it to be listed again") != std::string::npos) return true;
            }
            return false;
        })) << "tevracam did not say the camera was lost";
    }
    ASSERT_TRUE(simulator.start()) << simulator.error();
    EXPECT_EQ(tevracam.wait(), 0);

    std::string summary;
    for (const auto& line : tevracam.lines()) summary += line.text + "\n";
    EXPECT_NE(summary.find("GV-RECONNECT: 1 reconnect, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" 150 written, "), std::string::npos) << summary;
    // Numbered 1 to 150 without a gap, the frames CSV, nothing else (no partial file).
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 150; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "GV-RECONNECT-%06d.pgm", frame);
        expected.push_back(name);
    }
    expected.push_back("GV-RECONNECT-frames.csv");  // a row per file
    EXPECT_EQ(files, expected) << summary;
    bool back = false;
    for (const auto& line : errorLines) back = back || line.find("tevracam: camera GV-RECONNECT back after ") == 0;
    EXPECT_TRUE(back);
}

}  // namespace
}  // namespace tevratest
