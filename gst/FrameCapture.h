#pragma once

// The camera side of tevracamsrc: one camera object driven by one capture
// thread of its own, and the images it fills.
//
// - The thread is the only one that calls the camera (the interface wants one
//   thread at a time). It grabs into an image from the pool with the frame's
//   information (frame id, device timestamp), notes when the frame arrived,
//   and queues it for the element's streaming thread; a queue
//   that is full loses its oldest frame (counted as dropped).
// - The pool's images are plain cv::Mat allocations that the pool alone owns,
//   so grabImage fills them in place once they have the frame's size and type.
//   An image handed out comes back through recycle() only when the last
//   GstBuffer wrapping it is gone, and is not written before that.
// - stop() only asks: the thread ends after the call it is in (the library's
//   fetch waits up to 1 s), then stops grabbing and closes the camera. The
//   element never waits for that, so a pipeline stops at once whatever the
//   camera does; the capture object lives on with the thread and with any
//   buffer still downstream.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <TevraCameraExtensions.h>
#include <tevrahost/ReconnectingCamera.h>
#include <opencv2/core/mat.hpp>

#include "FeatureList.h"
#include "TevraCamera.h"

namespace tevragst {

enum class Trigger : int { Off = 0, Software, Line0, Line2, Line3, Source13 };

struct CaptureSettings {
    std::string serial;              // empty: the first camera listed
    std::optional<int> pixelFormat;  // setPixelFormat's value; none: as the camera is
    std::optional<float> exposureUs;
    std::optional<float> gain;
    Trigger trigger = Trigger::Off;
    // Written by name after the settings above, in order (the reconnecting
    // camera does not keep them: a camera opened again after a loss has its
    // own values of these).
    std::vector<FeatureSetting> features;
    // A lost camera is waited for, opened again with these settings, and
    // grabbed on (ReconnectingCamera); otherwise the loss ends the capture.
    bool reconnect = false;
};

// Why a start failed: `refusedSetting` when the camera refused one of the
// settings asked for (the text then holds the camera's sentence), otherwise
// it could not be found, opened or started.
struct StartFailure {
    std::string text;
    bool refusedSetting = false;
};

// The frames the camera will send, as its features said once the settings
// were made: Width, Height and the PixelFormat entry (empty when the camera
// did not answer), and the PixelFormat entries it offers.
struct CameraFormat {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string pixelFormat;
    std::vector<std::string> pixelFormats;
};

struct CaptureCounters {
    std::uint64_t frames = 0;      // queued for the element
    std::uint64_t dropped = 0;     // lost from a full queue while the element pulls
    std::uint64_t incomplete = 0;  // grabs that failed other than by a time-out
    std::uint64_t timeouts = 0;    // grabs that ended with TIMEOUT
    std::uint64_t reconnects = 0;  // times the lost camera came back
};

struct CapturedFrame {
    cv::Mat image;
    tevra::FrameInfo info;       // the camera's frame id and timestamps
    std::uint64_t arrival = 0;   // the clock's time when the grab returned
    std::uint64_t sequence = 0;  // 1, 2, ... over every frame and failed grab since the start
    bool afterGap = false;       // a frame or grab before this one was lost
};

class FrameCapture : public std::enable_shared_from_this<FrameCapture> {
public:
    using Clock = std::function<std::uint64_t()>;

    // Opens the camera (the first listed when no serial), applies `settings`,
    // reads its format and starts grabbing on a thread of its own. Null, with
    // the reason in `failure`, when the camera cannot be opened or started or
    // refuses a setting.
    static std::shared_ptr<FrameCapture> start(const CaptureSettings& settings, Clock clock, StartFailure& failure);

    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    enum class Next { Frame, Nothing, Lost };
    // Waits at most `slice` for a frame. Lost once the camera is gone (the
    // status that said so in lostStatus()).
    Next next(CapturedFrame& out, std::chrono::milliseconds slice);

    // What the reconnecting camera said since the last call (lost, back,
    // refused), oldest first.
    struct Event {
        tevra::ReconnectEvent event;
        std::string line;
    };
    std::vector<Event> takeEvents();

    // One software trigger, fired by the capture thread before its next grab.
    void requestTrigger();
    // Asks the thread to end; returns at once. Until the thread has closed
    // the camera, a start() for the same camera (or the first one) waits.
    void stop();
    // True when the thread has ended within `wait`.
    bool waitFinished(std::chrono::milliseconds wait);
    // Takes back an image that the element handed out.
    void recycle(cv::Mat&& image);

    CaptureCounters counters() const;
    Status lostStatus() const { return lost.load(); }
    const std::string& serial() const { return cameraSerial; }
    bool triggered() const { return trigger != Trigger::Off; }
    const CameraFormat& format() const { return startFormat; }
    // The median interval between the last frames, 0 until two have arrived
    // or when triggered.
    std::uint64_t framePeriod() const;

private:
    FrameCapture(std::shared_ptr<TevraCamera> camera, std::string serial, Trigger trigger, bool reconnect, Clock clock);
    static void run(std::shared_ptr<FrameCapture> self);
    // Waits for stopped captures that may hold the camera `serial` ("" : any).
    static void awaitRetiring(const std::string& serial);
    void captureLoop();
    bool awaitTrigger();
    bool takeFreeImage(cv::Mat& image);
    void onFrame(cv::Mat&& image, tevra::FrameInfo&& info, std::uint64_t arrival);
    void notePeriod(std::uint64_t arrival);

    const std::string cameraSerial;
    const Trigger trigger;
    const bool reconnecting;
    const Clock clock;
    CameraFormat startFormat;  // read by start() before the thread runs
    // The camera, driven by the capture thread alone (requestStop and the
    // counters excepted).
    std::unique_ptr<tevra::ReconnectingCamera> device;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<CapturedFrame> ready;
    std::vector<cv::Mat> freeImages;
    std::size_t imagesOut = 0;  // in the grab, queued or held downstream
    CaptureCounters counted;
    std::uint64_t sequence = 0;
    bool gap = false;
    bool consuming = false;  // the element has asked for a frame
    unsigned pendingTriggers = 0;
    bool finished = false;
    std::uint64_t lastArrival = 0;
    std::deque<std::uint64_t> intervals;
    std::deque<Event> events;
    std::atomic<bool> stopping{false};
    std::atomic<Status> lost{TevraCamera::OK};
};

}  // namespace tevragst
