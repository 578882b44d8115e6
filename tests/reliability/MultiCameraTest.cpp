// Eight camera objects on eight threads, each driving its own simulated camera
// through a whole session: discovery, open, settings, free-running grabs,
// software-triggered grabs, stop and close. Separate objects share nothing in
// the library, so a ThreadSanitizer build of this test must stay silent; in the
// other builds it checks that every thread received exactly the frames it asked
// for. A second test has the eight objects race for one camera, which meets
// only in the camera library's own locking.

#include <gtest/gtest.h>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/TestControl.h"
#include "tevralog/TevraLog.h"

namespace {

constexpr int kCameras = 8;
constexpr int kFreeRunningGrabs = 300;
constexpr int kTriggeredGrabs = 200;
constexpr int kWidth = 96;
constexpr int kHeight = 64;

std::string serialOf(int index) { return "MT-CAM-" + std::to_string(index); }

// What one thread saw; checked on the main thread after every thread joined.
struct ThreadReport {
    std::vector<std::string> failures;
    int framesReceived = 0;
    std::uint64_t lastFrameNumber = 0;
    std::string serialAfterClose;
};

// Mono8 test pattern of the simulated camera: (x + 2y) mod 256.
bool isMonoPattern(const cv::Mat& image) {
    if (image.type() != CV_8UC1 || image.rows != kHeight || image.cols != kWidth) return false;
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            if (image.at<std::uint8_t>(y, x) != static_cast<std::uint8_t>(x + 2 * y)) return false;
        }
    }
    return true;
}

// RGB8 pattern delivered as blue, green, red: B = (x + y), G = y, R = x.
bool isColourPattern(const cv::Mat& image) {
    if (image.type() != CV_8UC3 || image.rows != kHeight || image.cols != kWidth) return false;
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            const auto& pixel = image.at<cv::Vec3b>(y, x);
            if (pixel[0] != static_cast<std::uint8_t>(x + y) || pixel[1] != static_cast<std::uint8_t>(y) ||
                pixel[2] != static_cast<std::uint8_t>(x)) {
                return false;
            }
        }
    }
    return true;
}

void runSession(int index, ThreadReport& report) {
    auto fail = [&](const std::string& what, Status status) {
        report.failures.push_back(serialOf(index) + ": " + what + " returned " + std::to_string(status));
    };
    auto expectOk = [&](const char* what, Status status) {
        if (status != TevraCamera::OK) fail(what, status);
        return status == TevraCamera::OK;
    };

    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera) {
        report.failures.push_back("createInstance returned null");
        return;
    }
    const std::string serial = serialOf(index);
    // Even threads take colour frames, odd ones monochrome.
    const bool colour = index % 2 == 0;

    std::vector<std::string> serials;
    if (!expectOk("enumerateDevices", camera->enumerateDevices(serials))) return;
    if (std::find(serials.begin(), serials.end(), serial) == serials.end()) {
        report.failures.push_back(serial + " not listed");
        return;
    }
    if (!expectOk("open", camera->open(serial.c_str()))) return;

    // Settings, including refused and unsupported ones that log from this thread.
    expectOk("initCamera", camera->initCamera());
    expectOk("setTriggerMode(0)", camera->setTriggerMode(0));
    expectOk("setPixelFormat", camera->setPixelFormat(colour ? 1 : 0));
    expectOk("setPixelFormat(5)", camera->setPixelFormat(5));  // logged, still 0
    expectOk("setExposureTime", camera->setExposureTime(1000.0f + static_cast<float>(index)));
    expectOk("setGain", camera->setGain(1.0f + static_cast<float>(index) / 4.0f));
    expectOk("setTriggerDelay", camera->setTriggerDelay(index));
    if (camera->getExposureTime() != 1000.0f + static_cast<float>(index)) fail("getExposureTime", 0);
    if (camera->getGain() != 1.0f + static_cast<float>(index) / 4.0f) fail("getGain", 0);

    if (!expectOk("startGrabbing", camera->startGrabbing())) return;
    cv::Mat image;
    for (int i = 0; i < kFreeRunningGrabs; ++i) {
        Status status = camera->grabImage(image);
        if (status != TevraCamera::OK) {
            fail("grabImage", status);
            break;
        }
        if (!(colour ? isColourPattern(image) : isMonoPattern(image))) {
            report.failures.push_back(serial + ": grabbed frame " + std::to_string(i) + " differs from the pattern");
            break;
        }
        ++report.framesReceived;
    }

    expectOk("setTriggerMode(1)", camera->setTriggerMode(1));
    expectOk("setTriggerSource(0)", camera->setTriggerSource(0));
    for (int i = 0; i < kTriggeredGrabs; ++i) {
        Status status = camera->triggerGrabImage(image);
        if (status != TevraCamera::OK) {
            fail("triggerGrabImage", status);
            break;
        }
        if (!(colour ? isColourPattern(image) : isMonoPattern(image))) {
            report.failures.push_back(serial + ": triggered frame " + std::to_string(i) + " differs from the pattern");
            break;
        }
        ++report.framesReceived;
    }
    // One more trigger, then its frame's number: every frame so far was counted.
    expectOk("triggerSoftware", camera->triggerSoftware());
    expectOk("getFrameNumber", camera->getFrameNumber(report.lastFrameNumber));

    expectOk("stopGrabbing", camera->stopGrabbing());
    expectOk("close", camera->close());
    report.serialAfterClose = camera->getSerialNumber();
}

class MultiCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        tevratest::chooseProvider(tevratest::Provider::Sim);  // never GigE discovery, also when run by hand
        camtest::reset();
        std::string list;
        for (int i = 0; i < kCameras; ++i) {
            if (i > 0) list += ",";
            list += (i % 3 == 2 ? "usb3:" : "gige:") + serialOf(i) + ":" + std::to_string(kWidth) + "x" +
                    std::to_string(kHeight) + ":0";
        }
        ASSERT_EQ(camtest::setSimCameras(list), kCameras);
        previousLevel = tevralog::level();
        tevralog::setLevel(tevralog::Level::Debug);
        tevralog::setCallback([this](tevralog::Level, const char* line) {
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.emplace_back(line);
        });
    }

    void TearDown() override {
        tevralog::setCallback(nullptr);
        tevralog::setLevel(previousLevel);
        camtest::reset();
    }

    std::mutex linesMutex;
    std::vector<std::string> lines;
    tevralog::Level previousLevel = tevralog::Level::Warn;
};

TEST_F(MultiCameraTest, EightThreadsEachDriveTheirOwnCamera) {
    std::vector<ThreadReport> reports(kCameras);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < kCameras; ++i) {
        threads.emplace_back([i, &reports, &ready] {
            // Start together, so that the sessions really overlap.
            ready.fetch_add(1);
            while (ready.load() < kCameras) std::this_thread::yield();
            runSession(i, reports[static_cast<std::size_t>(i)]);
        });
    }
    for (auto& thread : threads) thread.join();

    for (int i = 0; i < kCameras; ++i) {
        const auto& report = reports[static_cast<std::size_t>(i)];
        SCOPED_TRACE(serialOf(i));
        for (const auto& failure : report.failures) ADD_FAILURE() << failure;
        EXPECT_EQ(report.framesReceived, kFreeRunningGrabs + kTriggeredGrabs);
        // Frame numbers count from 1 at startGrabbing; the query took one more.
        EXPECT_EQ(report.lastFrameNumber, static_cast<std::uint64_t>(kFreeRunningGrabs + kTriggeredGrabs + 1));
        EXPECT_EQ(report.serialAfterClose, serialOf(i));
    }

    auto counters = camtest::counters();
    EXPECT_EQ(counters.buffersLent, 0u);
    EXPECT_EQ(counters.handlesAlive, 0u);
    EXPECT_EQ(counters.devicesOpen, 0u);

    // Every thread logged its own unsupported pixel format, whole and in one line.
    std::lock_guard<std::mutex> lock(linesMutex);
    const auto unsupported = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("error: Unsupport PixelFormat\n") != std::string::npos;
    });
    EXPECT_EQ(unsupported, kCameras);
}

// Eight objects on eight threads try again and again to open the same camera:
// the camera library lets exactly one have it at a time, the others get
// OPEN_FAILED, and a winner grabs a few frames and lets go again.
TEST_F(MultiCameraTest, EightThreadsRaceForOneCamera) {
    constexpr int kAttempts = 40;
    const std::string serial = serialOf(0);
    std::atomic<int> holders{0};
    std::atomic<int> wins{0};
    std::atomic<int> ready{0};
    std::vector<std::vector<std::string>> failures(kCameras);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCameras; ++i) {
        threads.emplace_back([&, i] {
            auto& mine = failures[static_cast<std::size_t>(i)];
            auto camera = TevraCamera::createInstance(HaiKang);
            ready.fetch_add(1);
            while (ready.load() < kCameras) std::this_thread::yield();
            cv::Mat image;
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                const Status opened = camera->open(serial.c_str());
                if (opened == TevraCamera::OPEN_FAILED) continue;
                if (opened != TevraCamera::OK) {
                    mine.push_back("open returned " + std::to_string(opened));
                    continue;
                }
                if (holders.fetch_add(1) != 0) mine.push_back("two objects hold the camera at once");
                wins.fetch_add(1);
                if (camera->startGrabbing() != TevraCamera::OK) mine.push_back("startGrabbing");
                for (int grab = 0; grab < 5; ++grab) {
                    if (camera->grabImage(image) != TevraCamera::OK) mine.push_back("grabImage");
                }
                holders.fetch_sub(1);
                if (camera->close() != TevraCamera::OK) mine.push_back("close");
            }
        });
    }
    for (auto& thread : threads) thread.join();

    for (int i = 0; i < kCameras; ++i) {
        for (const auto& failure : failures[static_cast<std::size_t>(i)])
            ADD_FAILURE() << "thread " << i << ": " << failure;
    }
    EXPECT_GT(wins.load(), 0);
    auto counters = camtest::counters();
    EXPECT_EQ(counters.buffersLent, 0u);
    EXPECT_EQ(counters.handlesAlive, 0u);
    EXPECT_EQ(counters.devicesOpen, 0u);
}

}  // namespace
