#include "SimCameraLoad.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include <TevraCamera.h>

#include "PatternFormulas.h"

namespace tevratest {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::string simCameraList(const std::vector<SimCameraSetup>& cameras, int framesPerSecond) {
    std::string list;
    for (const auto& camera : cameras) {
        if (!list.empty()) list += ',';
        list += "gige:" + camera.serial + ":" + std::to_string(camera.width) + "x" + std::to_string(camera.height) +
                ":" + std::to_string(framesPerSecond);
    }
    return list;
}

// Mono8 (x + 2y) mod 256; RGB8 R = x, G = y, B = x + y (mod 256), in
// blue-green-red order as the interface delivers it.
cv::Mat expectedSimImage(const SimCameraSetup& camera) {
    if (!camera.colour) {
        const auto values = monoValues(camera.width, camera.height, 8);
        cv::Mat image(camera.height, camera.width, CV_8UC1);
        for (std::size_t i = 0; i < values.size(); ++i) image.data[i] = static_cast<std::uint8_t>(values[i]);
        return image;
    }
    cv::Mat image(camera.height, camera.width, CV_8UC3);
    for (int y = 0; y < camera.height; ++y) {
        for (int x = 0; x < camera.width; ++x) {
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<std::uint8_t>(rgbAt(x, y, 'B') % 256),
                                                  static_cast<std::uint8_t>(rgbAt(x, y, 'G') % 256),
                                                  static_cast<std::uint8_t>(rgbAt(x, y, 'R') % 256));
        }
    }
    return image;
}

struct SimCameraLoad::Worker {
    SimCameraSetup setup;
    std::shared_ptr<TevraCamera> camera;
    cv::Mat expected;
    mutable std::mutex mutex;
    SimCameraCounts counts;
    std::thread thread;

    void run(const std::atomic<bool>& stopping) {
        cv::Mat image;
        const auto started = Clock::now();
        while (!stopping) {
            const Status status = camera->grabImage(image);
            bool right = false;
            std::string problem;
            if (status != TevraCamera::OK) {
                problem = std::string("fetch failed: ") + TevraCamera::statusName(status) + " (" +
                          std::to_string(status) + ")";
            } else if (image.size() != expected.size() || image.type() != expected.type() || !image.isContinuous()) {
                problem = "frame of the wrong size or type";
            } else if (std::memcmp(image.data, expected.data, expected.total() * expected.elemSize()) != 0) {
                problem = "frame content differs from the pattern";
            } else {
                right = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (right) {
                ++counts.frames;
            } else if (status != TevraCamera::OK) {
                ++counts.failed;
            } else {
                ++counts.wrong;
            }
            if (!right && counts.firstProblem.empty()) counts.firstProblem = problem;
            counts.grabbingSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        }
    }
};

SimCameraLoad::SimCameraLoad(std::vector<SimCameraSetup> cameras) : setups(std::move(cameras)) {}

SimCameraLoad::~SimCameraLoad() { stop(); }

bool SimCameraLoad::start() {
    for (const auto& setup : setups) {
        auto worker = std::make_unique<Worker>();
        worker->setup = setup;
        worker->expected = expectedSimImage(setup);
        worker->camera = TevraCamera::createInstance(HaiKang);
        TevraCamera& camera = *worker->camera;
        Status status = camera.open(setup.serial.c_str());
        if (status == TevraCamera::OK) status = camera.setTriggerMode(TevraCamera::TRIGGER_MODE_OFF);
        if (status == TevraCamera::OK) {
            status =
                camera.setPixelFormat(setup.colour ? TevraCamera::PIXEL_FORMAT_RGB8 : TevraCamera::PIXEL_FORMAT_MONO8);
        }
        if (status == TevraCamera::OK) status = camera.startGrabbing();
        if (status != TevraCamera::OK) {
            why = "simulated camera " + setup.serial + " could not be started: " + TevraCamera::statusName(status);
            return false;
        }
        workers.push_back(std::move(worker));
    }
    for (auto& worker : workers) worker->thread = std::thread([this, w = worker.get()] { w->run(stopping); });
    return true;
}

void SimCameraLoad::stop() {
    stopping = true;
    for (auto& worker : workers) {
        if (worker->thread.joinable()) worker->thread.join();
        if (worker->camera) worker->camera->close();
    }
}

std::vector<SimCameraCounts> SimCameraLoad::counts() const {
    std::vector<SimCameraCounts> result;
    for (const auto& worker : workers) {
        std::lock_guard<std::mutex> lock(worker->mutex);
        result.push_back(worker->counts);
    }
    return result;
}

}  // namespace tevratest
