#pragma once

// The in-process part of the soak: simulated cameras, each free-running on a
// thread of its own with its own camera object, grabbing continuously. Every
// frame is compared with the camera's documented pattern.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace tevratest {

struct SimCameraSetup {
    std::string serial;
    int width = 0;
    int height = 0;
    bool colour = false;  // RGB8 (delivered blue-green-red), else Mono8
};

// The TEVRA_SIM_CAMERAS list for `cameras` at `framesPerSecond`.
std::string simCameraList(const std::vector<SimCameraSetup>& cameras, int framesPerSecond);

struct SimCameraCounts {
    std::uint64_t frames = 0;    // delivered and matching the pattern
    std::uint64_t wrong = 0;     // delivered, of the wrong size, type or content
    std::uint64_t failed = 0;    // fetches that returned no frame
    double grabbingSeconds = 0;  // from the start of grabbing to the last fetch
    std::string firstProblem;    // what went wrong first, if anything
};

class SimCameraLoad {
public:
    explicit SimCameraLoad(std::vector<SimCameraSetup> cameras);
    ~SimCameraLoad();  // stop()
    SimCameraLoad(const SimCameraLoad&) = delete;
    SimCameraLoad& operator=(const SimCameraLoad&) = delete;

    // Opens every camera and starts its thread; false (with the reason in
    // problem()) when a camera cannot be opened or started.
    bool start();
    void stop();
    std::vector<SimCameraCounts> counts() const;
    const std::string& problem() const { return why; }

private:
    struct Worker;
    std::vector<SimCameraSetup> setups;
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<bool> stopping{false};
    std::string why;
};

// The image a simulated camera's pattern gives through the interface.
cv::Mat expectedSimImage(const SimCameraSetup& camera);

}  // namespace tevratest
