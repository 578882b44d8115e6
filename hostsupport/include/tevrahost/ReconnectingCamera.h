#pragma once

// ReconnectingCamera: a camera that a production line can leave running for
// weeks. It keeps the settings the host makes through it and, when the camera
// is lost (unplugged, powered off, its network gone), closes it, waits until
// the camera is listed again, opens it by serial, applies the settings again
// and resumes grabbing, all inside the grab call that met the loss.
//
//   tevra::ReconnectingCamera camera(TevraCamera::createInstance(HaiKang), "CAM-7");
//   camera.open();
//   camera.setTriggerMode(0);
//   camera.startGrabbing();
//   for (;;) camera.grab(image);   // DEVICE_LOST only once the time-out is over
//
// Built over the public TevraCamera interface alone, in libtevrahostsupport.so
// (libTevraCamera.so does not change). Like the camera
// object, it is driven by one thread at a time; requestStop and the counters
// may be used from any thread, requestStop from a signal handler too.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <TevraCamera.h>
#include <TevraCameraExtensions.h>
#include <opencv2/core/mat.hpp>

#include "Export.h"
#include "KeptSettings.h"

namespace tevra {

// What ReconnectOptions::onEvent is told.
enum class ReconnectEvent {
    Lost,     // the camera was lost; waiting for it to be listed again
    Refused,  // listed again, but opening it, a setting or grabbing failed (held by another
              // program, still starting); tried again at the next listing. Told once per status
    Back,     // opened again, settings applied, grabbing resumed
    GaveUp,   // not back within the time-out, or the wait was stopped
};

// How a ReconnectingCamera waits for a lost camera.
struct ReconnectOptions {
    // Whether grab and triggerGrab reconnect by themselves on DEVICE_LOST.
    bool reconnectOnLoss = true;
    // Discovery runs at most once per interval while waiting.
    std::chrono::milliseconds listInterval{1000};
    // How long to wait for the camera to return; zero waits for ever.
    std::chrono::milliseconds timeout{0};
    // Told of each event with a line that says it ("camera CAM-7 lost, waiting
    // for it to be listed again"), on the thread that grabs. Without one the
    // line goes to stderr.
    std::function<void(ReconnectEvent, const std::string&)> onEvent;
    // Asked during a wait, at least every 50 ms; true ends that wait as
    // requestStop does (a host's own interruption: Python's Ctrl-C).
    std::function<bool()> stopWaiting;
};

// A camera object that keeps the settings a host gave and, when the camera is
// lost, waits for it, opens it again, applies them and grabs again.
class TEVRA_HOST_EXPORT ReconnectingCamera {
public:
    // Over `camera` (from TevraCamera::createInstance), for the camera `serial`.
    ReconnectingCamera(std::shared_ptr<TevraCamera> camera, std::string serial, ReconnectOptions options = {});
    ReconnectingCamera(const ReconnectingCamera&) = delete;
    ReconnectingCamera& operator=(const ReconnectingCamera&) = delete;

    // Opens the camera by serial and applies the kept settings; the status of
    // the open or of the first refused setting (named in the Refused line).
    Status open();
    // Stops grabbing and closes; the settings are kept.
    Status close();

    // The interface's setters; each kept once the camera accepts it.
    Status initCamera();  // keeps trigger on, Line0, RGB8, as initCamera sets them
    Status setPixelFormat(int format);
    Status setTriggerMode(int mode);
    Status setTriggerSource(int selector);
    Status setExposureTime(float microseconds);
    Status setGain(float value);
    Status setTriggerDelay(int milliseconds);
    // The settings kept so far.
    const KeptSettings& settings() const { return kept; }
    // Takes on a camera the host opened, set and perhaps started on camera()
    // directly: `settings` are kept as given, and a camera that is `grabbing`
    // grabs again after a reconnect.
    void adoptCamera(const KeptSettings& settings, bool grabbingNow) {
        kept = settings;
        grabbing = grabbingNow;
    }

    // Start or stop grabbing; kept, so that a reconnect grabs again.
    Status startGrabbing();
    Status stopGrabbing();

    // grabImage and triggerGrabImage; on DEVICE_LOST (when reconnectOnLoss)
    // they reconnect and fetch again. DEVICE_LOST only when the camera did not
    // return within the time-out or requestStop was called.
    Status grab(cv::Mat& image);
    Status triggerGrab(cv::Mat& image);
    // The same with the frame's information (TevraCameraExtensions.h). After
    // a reconnect the camera counts its frame ids afresh, and the first frame
    // reports nothing lost: the frames missed while it was away are
    // framesMissed().
    Status grabFrame(cv::Mat& image, FrameInfo& info);
    Status triggerGrabFrame(cv::Mat& image, FrameInfo& info);

    // One attempt, no waiting: close, open, apply the kept settings, grab
    // again if it was grabbing. The first failing step's status.
    Status reopen();
    // Close, then wait for the camera and reopen it (see ReconnectOptions).
    // 0, or DEVICE_LOST when it did not return.
    Status reconnect();

    // Ends a wait for the camera (at once, or within 50 ms); later waits give
    // up at once too. Async-signal-safe.
    void requestStop() { stopping = true; }

    // Times the camera came back, and the frames a free-running camera sent
    // while it was away (estimated from its rate before the loss).
    std::uint64_t reconnects() const { return reconnectCount.load(); }
    std::uint64_t framesMissed() const { return missedCount.load(); }
    // True from a loss until the camera is back.
    bool lost() const { return away.load(); }

    // The camera object underneath, and the serial it opens.
    TevraCamera& camera() { return *cameraObject; }
    const std::string& serial() const { return cameraSerial; }

private:
    using Clock = std::chrono::steady_clock;

    Status fetch(const std::function<Status()>& once);
    Status keep(Status status, std::function<void()> record);
    void noteFrame();
    void tell(ReconnectEvent event, const std::string& line);
    bool pause(Clock::time_point until);
    bool waitEnded();

    std::shared_ptr<TevraCamera> cameraObject;
    const std::string cameraSerial;
    ReconnectOptions options;
    KeptSettings kept;
    bool grabbing = false;
    std::atomic<bool> stopping{false};
    bool stoppedByHost = false;  // the current wait, by stopWaiting
    std::string refusedSetting;  // of the last open, when a setting was refused
    std::atomic<bool> away{false};
    std::atomic<std::uint64_t> reconnectCount{0};
    std::atomic<std::uint64_t> missedCount{0};
    // The camera's frame period, smoothed over the frames it delivers, and
    // when the last one came: a free-running camera's missed frames follow.
    Clock::time_point lastFrame{};
    double framePeriodSeconds = 0;
    bool countMissedAtNextFrame = false;
    Clock::time_point lastFrameBeforeLoss{};
};

}  // namespace tevra
