#pragma once

// The camera side of `tevracam view`: one thread that alone drives the camera
// (the interface wants one thread per camera object at a time), fetching
// frames and carrying out the window's requests between fetches. The window's
// thread reads the newest frame and what the camera reports through
// snapshot(), and never waits for the camera.
//
// Free-running, the thread fetches continuously. Software-triggered, it
// fetches only on a trigger request, so the window's keys are never held up
// by a fetch waiting out its time-out.
//
// The camera is driven through a ReconnectingCamera: when it is lost, the
// overlay says "camera lost, waiting" until it is back with the same settings
// (exposure and gain as last set with the keys).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <tevrahost/ReconnectingCamera.h>
#include <opencv2/core/mat.hpp>

#include "CameraSettings.h"

namespace tevracam {

enum class ViewRequest { Trigger, ExposureUp, ExposureDown, GainUp, GainDown };

// Exposure changes by a factor per key press, gain by a step in the camera's
// unit (usually dB).
constexpr float kExposureFactor = 1.25f;
constexpr float kGainStep = 1.0f;

struct ViewSnapshot {
    cv::Mat frame;                   // the newest frame; shared, do not write to it
    std::uint64_t frameCount = 0;    // frames fetched so far
    double framesPerSecond = 0;      // over the last second or so
    float exposureMicroseconds = 0;  // as the camera reports them; 0: unavailable
    float gain = 0;
    std::string message;  // the last event worth telling ("no frame: ...", "exposure refused: ...")
};

class ViewCamera {
public:
    // `camera` is open, set to `settings` and grabbing.
    ViewCamera(std::shared_ptr<TevraCamera> camera, const std::string& serial, const std::string& shownSerial,
               const tevra::KeptSettings& settings, TriggerChoice trigger);
    ViewCamera(const ViewCamera&) = delete;
    ViewCamera& operator=(const ViewCamera&) = delete;
    // stop(), if not done yet.
    ~ViewCamera();

    void request(ViewRequest what);
    ViewSnapshot snapshot() const;
    // Ends the thread; the camera is then the caller's again.
    void stop();

private:
    tevra::ReconnectOptions reconnectOptions();
    void run();
    void carryOut(ViewRequest what);
    void fetch(bool trigger);
    void readSettings();
    void tell(const std::string& message, bool onlyWhenNew = false);

    using Clock = std::chrono::steady_clock;

    tevra::ReconnectingCamera camera;
    const std::string shownSerial;
    const TriggerChoice trigger;

    mutable std::mutex mutex;
    std::condition_variable requested;
    std::deque<ViewRequest> requests;
    bool stopping = false;
    ViewSnapshot shared;
    std::deque<Clock::time_point> arrivals;  // the camera thread's alone

    std::thread worker;
};

}  // namespace tevracam
