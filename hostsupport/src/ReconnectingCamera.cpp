#include "tevrahost/ReconnectingCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace tevra {
namespace {

// Waits are sliced so that requestStop, which may come from a signal handler
// and so cannot notify a condition variable, ends them soon.
constexpr auto kStopCheck = std::chrono::milliseconds(50);
// Weight of the newest frame interval in the smoothed frame period.
constexpr double kPeriodSmoothing = 0.1;

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

ReconnectingCamera::ReconnectingCamera(std::shared_ptr<TevraCamera> camera, std::string serial,
                                       ReconnectOptions reconnectOptions)
    : cameraObject(std::move(camera)), cameraSerial(std::move(serial)), options(std::move(reconnectOptions)) {}

Status ReconnectingCamera::open() {
    refusedSetting.clear();
    if (const Status status = cameraObject->open(cameraSerial.c_str()); status != TevraCamera::OK) return status;
    away = false;
    return applyKeptSettings(*cameraObject, kept, &refusedSetting);
}

Status ReconnectingCamera::close() {
    grabbing = false;
    return cameraObject->close();
}

Status ReconnectingCamera::keep(Status status, std::function<void()> record) {
    if (status == TevraCamera::OK) record();
    return status;
}

Status ReconnectingCamera::initCamera() {
    return keep(cameraObject->initCamera(), [this] {
        kept.triggerMode = TevraCamera::TRIGGER_MODE_ON;
        kept.triggerSource = TevraCamera::TRIGGER_SOURCE_LINE0;
        kept.pixelFormat = TevraCamera::PIXEL_FORMAT_RGB8;
    });
}

Status ReconnectingCamera::setPixelFormat(int format) {
    return keep(cameraObject->setPixelFormat(format), [&] { kept.pixelFormat = format; });
}

Status ReconnectingCamera::setTriggerMode(int mode) {
    return keep(cameraObject->setTriggerMode(mode), [&] { kept.triggerMode = mode; });
}

Status ReconnectingCamera::setTriggerSource(int selector) {
    return keep(cameraObject->setTriggerSource(selector), [&] { kept.triggerSource = selector; });
}

Status ReconnectingCamera::setExposureTime(float microseconds) {
    return keep(cameraObject->setExposureTime(microseconds), [&] { kept.exposureMicroseconds = microseconds; });
}

Status ReconnectingCamera::setGain(float value) {
    return keep(cameraObject->setGain(value), [&] { kept.gain = value; });
}

Status ReconnectingCamera::setTriggerDelay(int milliseconds) {
    return keep(cameraObject->setTriggerDelay(milliseconds), [&] { kept.triggerDelayMilliseconds = milliseconds; });
}

Status ReconnectingCamera::startGrabbing() {
    return keep(cameraObject->startGrabbing(), [this] { grabbing = true; });
}

Status ReconnectingCamera::stopGrabbing() {
    grabbing = false;
    return cameraObject->stopGrabbing();
}

Status ReconnectingCamera::grab(cv::Mat& image) {
    return fetch([&] { return cameraObject->grabImage(image); });
}

Status ReconnectingCamera::triggerGrab(cv::Mat& image) {
    return fetch([&] { return cameraObject->triggerGrabImage(image); });
}

Status ReconnectingCamera::grabFrame(cv::Mat& image, FrameInfo& info) {
    return fetch([&] { return tevra::grabFrame(*cameraObject, image, info); });
}

Status ReconnectingCamera::triggerGrabFrame(cv::Mat& image, FrameInfo& info) {
    return fetch([&] { return tevra::triggerGrabFrame(*cameraObject, image, info); });
}

Status ReconnectingCamera::fetch(const std::function<Status()>& once) {
    // A camera given up on earlier is waited for again by the next grab.
    Status status = away ? TevraCamera::DEVICE_LOST : once();
    // Once per loss: a camera lost again right after its return is a new loss.
    while (status == TevraCamera::DEVICE_LOST && options.reconnectOnLoss && !stopping) {
        if (reconnect() != TevraCamera::OK) return TevraCamera::DEVICE_LOST;
        status = once();
    }
    if (status == TevraCamera::OK) noteFrame();
    return status;
}

void ReconnectingCamera::noteFrame() {
    const auto now = Clock::now();
    if (countMissedAtNextFrame) {
        countMissedAtNextFrame = false;
        // Frames the camera sent between the last one before the loss and this
        // one; a triggered camera sends none unasked.
        if (!kept.triggered() && framePeriodSeconds > 0) {
            const double gap = std::chrono::duration<double>(now - lastFrameBeforeLoss).count();
            const double missed = std::floor(gap / framePeriodSeconds + 0.5) - 1;
            if (missed > 0) missedCount += static_cast<std::uint64_t>(missed);
        }
    } else if (lastFrame != Clock::time_point{}) {
        const double interval = std::chrono::duration<double>(now - lastFrame).count();
        framePeriodSeconds = framePeriodSeconds == 0
                                 ? interval
                                 : framePeriodSeconds + kPeriodSmoothing * (interval - framePeriodSeconds);
    }
    lastFrame = now;
}

Status ReconnectingCamera::reopen() {
    cameraObject->close();
    Status status = open();
    // `grabbing` is what the host asked for, so a camera given up on and
    // reopened later still resumes.
    if (status == TevraCamera::OK && grabbing) status = cameraObject->startGrabbing();
    if (status != TevraCamera::OK) cameraObject->close();
    return status;
}

void ReconnectingCamera::tell(ReconnectEvent event, const std::string& line) {
    if (options.onEvent) {
        options.onEvent(event, line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

bool ReconnectingCamera::waitEnded() {
    if (!stoppedByHost && options.stopWaiting && options.stopWaiting()) stoppedByHost = true;
    return stopping || stoppedByHost;
}

// Sleeps until `until`, in slices; false when the wait is to end.
bool ReconnectingCamera::pause(Clock::time_point until) {
    for (auto now = Clock::now(); now < until && !waitEnded(); now = Clock::now()) {
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kStopCheck));
    }
    return !waitEnded();
}

Status ReconnectingCamera::reconnect() {
    const auto lostAt = Clock::now();
    // Stopping and closing a lost camera release it at once.
    cameraObject->stopGrabbing();
    cameraObject->close();
    if (!away) {
        away = true;
        lastFrameBeforeLoss = lastFrame;
        countMissedAtNextFrame = lastFrame != Clock::time_point{};
        tell(ReconnectEvent::Lost, "camera " + cameraSerial + " lost, waiting for it to be listed again");
    }

    stoppedByHost = false;
    const bool forEver = options.timeout.count() <= 0;
    const auto deadline = lostAt + options.timeout;
    std::string lastProblem;
    Status lastRefusal = TevraCamera::OK;
    std::vector<std::string> serials;
    for (;;) {
        const auto listed = Clock::now();
        serials.clear();
        cameraObject->enumerateDevices(serials);
        if (std::find(serials.begin(), serials.end(), cameraSerial) != serials.end()) {
            const Status status = reopen();
            if (status == TevraCamera::OK) {
                away = false;
                ++reconnectCount;
                const double seconds = std::chrono::duration<double>(Clock::now() - lostAt).count();
                tell(ReconnectEvent::Back, "camera " + cameraSerial + " back after " + secondsText(seconds) +
                                               ", settings applied again (reconnect " +
                                               std::to_string(reconnectCount.load()) + ")");
                return TevraCamera::OK;
            }
            // Listed but not ready (still starting, or held): tried again at
            // the next listing.
            const std::string refusal =
                std::string(TevraCamera::statusName(status)) + " (" + std::to_string(status) + ")";
            const std::string step = refusedSetting.empty() ? "opening it" : refusedSetting + " was refused";
            lastProblem = "; listed, but " + step + ": " + refusal;
            if (status != lastRefusal) {
                lastRefusal = status;
                tell(ReconnectEvent::Refused,
                     "camera " + cameraSerial + " listed again, but " + step + ": " + refusal + "; trying again");
            }
        }
        auto next = listed + options.listInterval;
        if (!forEver) next = std::min(next, deadline);
        if (!pause(next) || (!forEver && Clock::now() >= deadline)) break;
    }
    const double waited = std::chrono::duration<double>(Clock::now() - lostAt).count();
    tell(ReconnectEvent::GaveUp, "camera " + cameraSerial +
                                     (stopping || stoppedByHost ? " still lost, stopped waiting after "
                                                                : " did not come back, gave up after ") +
                                     secondsText(waited) + lastProblem);
    return TevraCamera::DEVICE_LOST;
}

}  // namespace tevra
