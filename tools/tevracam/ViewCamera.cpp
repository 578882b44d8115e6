#include "ViewCamera.h"

#include <cstdio>
#include <utility>

#include <TevraCamera.h>
#include <tevrahost/StatusText.h>

namespace tevracam {
namespace {

// The frame rate shown is that of the frames of the last second.
constexpr auto kRateWindow = std::chrono::seconds(1);
// How often a software-triggered camera's thread looks for a stop request.
constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

}  // namespace

tevra::ReconnectOptions ViewCamera::reconnectOptions() {
    tevra::ReconnectOptions options;
    // The reconnecting camera's line on stdout, as the view's other events;
    // its short form on the overlay.
    options.onEvent = [this](tevra::ReconnectEvent event, const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        arrivals.clear();  // the rate starts afresh with the camera's return
        std::lock_guard<std::mutex> lock(mutex);
        shared.message = event == tevra::ReconnectEvent::Back ? "camera back" : "camera lost, waiting";
        shared.framesPerSecond = 0;
    };
    return options;
}

ViewCamera::ViewCamera(std::shared_ptr<TevraCamera> cameraObject, const std::string& serial, const std::string& shown,
                       const tevra::KeptSettings& settings, TriggerChoice triggerChoice)
    : camera(std::move(cameraObject), serial, reconnectOptions()), shownSerial(shown), trigger(triggerChoice) {
    camera.adoptCamera(settings, true);
    readSettings();
    if (trigger == TriggerChoice::Software) tell("software trigger: press t for a frame");
    worker = std::thread([this] { run(); });
}

ViewCamera::~ViewCamera() { stop(); }

void ViewCamera::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    camera.requestStop();  // a wait for a lost camera ends too
    requested.notify_all();
    if (worker.joinable()) worker.join();
}

void ViewCamera::request(ViewRequest what) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(what);
    }
    requested.notify_all();
}

ViewSnapshot ViewCamera::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex);
    return shared;
}

// On the overlay and on stdout, so a terminal (and a
// script) can follow what the keys did.
void ViewCamera::tell(const std::string& message, bool onlyWhenNew) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (onlyWhenNew && shared.message == message) return;
        shared.message = message;
    }
    std::printf("%s: %s\n", shownSerial.c_str(), message.c_str());
    std::fflush(stdout);
}

void ViewCamera::run() {
    for (;;) {
        ViewRequest next{};
        bool haveRequest = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (trigger == TriggerChoice::Software) {
                requested.wait_for(lock, kIdleWait, [this] { return stopping || !requests.empty(); });
            }
            if (stopping) return;
            if (!requests.empty()) {
                next = requests.front();
                requests.pop_front();
                haveRequest = true;
            }
        }
        if (haveRequest) {
            carryOut(next);
        } else if (trigger != TriggerChoice::Software) {
            fetch(false);
        }
    }
}

void ViewCamera::carryOut(ViewRequest what) {
    switch (what) {
        case ViewRequest::Trigger:
            if (trigger == TriggerChoice::Software) {
                fetch(true);
            } else if (const Status status = camera.camera().triggerSoftware(); status != TevraCamera::OK) {
                tell("software trigger refused: " + tevra::statusText(status));
            } else {
                tell("software trigger fired");
            }
            return;
        case ViewRequest::ExposureUp:
        case ViewRequest::ExposureDown: {
            const float current = camera.camera().getExposureTime();
            if (current == 0.0f) {
                tell("exposure time unavailable");
                return;
            }
            const float wanted =
                what == ViewRequest::ExposureUp ? current * kExposureFactor : current / kExposureFactor;
            const Status status = camera.setExposureTime(wanted);
            readSettings();
            if (status != TevraCamera::OK) {
                tell("exposure " + numberText(static_cast<double>(wanted)) +
                     " us refused: " + tevra::statusText(status));
            } else {
                tell("exposure now " + exposureText(camera.camera().getExposureTime()));
            }
            return;
        }
        case ViewRequest::GainUp:
        case ViewRequest::GainDown: {
            const float wanted = camera.camera().getGain() + (what == ViewRequest::GainUp ? kGainStep : -kGainStep);
            const Status status = camera.setGain(wanted);
            readSettings();
            if (status != TevraCamera::OK) {
                tell("gain " + numberText(static_cast<double>(wanted)) + " refused: " + tevra::statusText(status));
            } else {
                tell("gain now " + gainText(camera.camera().getGain()));
            }
            return;
        }
    }
}

void ViewCamera::fetch(bool triggerFirst) {
    cv::Mat image;
    const auto fetchStarted = Clock::now();
    const Status status = triggerFirst ? camera.triggerGrab(image) : camera.grab(image);
    const auto now = Clock::now();
    if (status != TevraCamera::OK) {
        tell("no frame: " + tevra::statusText(status), true);  // once for a run of time-outs
        // A camera that fails at once (lost, refused) is not asked again in a
        // tight loop.
        if (now - fetchStarted < kRetryPause) std::this_thread::sleep_for(kRetryPause);
        return;
    }
    arrivals.push_back(now);
    while (!arrivals.empty() && now - arrivals.front() > kRateWindow) arrivals.pop_front();
    // n arrivals span n - 1 frame periods.
    const double span = std::chrono::duration<double>(arrivals.back() - arrivals.front()).count();
    const double rate = arrivals.size() > 1 && span > 0 ? static_cast<double>(arrivals.size() - 1) / span : 0.0;

    std::lock_guard<std::mutex> lock(mutex);
    shared.frame = std::move(image);
    ++shared.frameCount;
    shared.framesPerSecond = rate;
    if (shared.message.rfind("no frame", 0) == 0 || shared.message == "camera back") shared.message.clear();
}

void ViewCamera::readSettings() {
    const float exposure = camera.camera().getExposureTime();
    const float gain = camera.camera().getGain();
    std::lock_guard<std::mutex> lock(mutex);
    shared.exposureMicroseconds = exposure;
    shared.gain = gain;
}

}  // namespace tevracam
