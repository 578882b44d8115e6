#pragma once

// tevracamera.Camera: one opened camera. Every call into the library runs with
// the GIL released and under the camera's own lock, so other Python threads
// run while a grab waits, and two threads using one Camera take turns (the
// library drives a camera object from one thread at a time).
//
// Settings, start and stop go through a ReconnectingCamera, which keeps what
// this object set: reopen() applies it again, and with reconnect=True a grab
// that meets a lost camera waits for it and goes on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <opencv2/core/mat.hpp>

#include <tevrahost/ReconnectingCamera.h>

#include "GrabbedFrame.h"
#include "TevraCamera.h"

namespace tevrapy {

class PyCamera {
public:
    // reconnectTimeout and reconnectInterval in seconds.
    PyCamera(const std::string& serial, bool reconnect, double reconnectTimeout, double reconnectInterval);
    ~PyCamera();
    PyCamera(const PyCamera&) = delete;
    PyCamera& operator=(const PyCamera&) = delete;

    void close();
    void reopen();
    void init();
    void start();
    void stop();
    void trigger();

    // A new array per frame, or the frame written into `out` (None for a new one).
    pybind11::array grab(const pybind11::object& out);
    pybind11::array triggerGrab(const pybind11::object& out);
    // A new array per frame, with the frame's information.
    GrabbedFrame grabFrame(bool fireTrigger);

    std::string serial();
    float exposureTime();
    void setExposureTime(float microseconds);
    float gain();
    void setGain(float value);
    std::optional<std::string> pixelFormat() const { return lastPixelFormat; }
    void setPixelFormat(const std::string& name);
    std::optional<bool> triggerMode() const { return lastTriggerMode; }
    void setTriggerMode(bool on);
    std::optional<std::string> triggerSource() const { return lastTriggerSource; }
    void setTriggerSource(const std::string& name);
    void setTriggerDelay(int milliseconds);
    std::uint64_t frameNumber();
    std::uint64_t width();
    std::uint64_t height();
    std::uint64_t reconnects() const { return reconnecting->reconnects(); }
    std::uint64_t framesMissed() const { return reconnecting->framesMissed(); }

private:
    // Runs call(camera) without the GIL, holding the camera's lock. The GIL is
    // released before the lock is taken: a thread holding the lock never waits
    // for the GIL while another waits for the lock with it.
    template <typename Call>
    auto withCamera(Call call) {
        pybind11::gil_scoped_release released;
        std::lock_guard<std::mutex> hold(lock);
        return call(*camera);
    }

    Status fetch(cv::Mat& image, bool fireTrigger);
    pybind11::array fetchNew(bool fireTrigger, const char* operation);
    pybind11::array fetchInto(const pybind11::object& out, bool fireTrigger, const char* operation);

    std::shared_ptr<TevraCamera> camera;
    std::unique_ptr<tevra::ReconnectingCamera> reconnecting;  // over `camera`
    std::mutex lock;
    // Filled by the library for a grab into an array it cannot fill in place,
    // then copied; reused from frame to frame.
    cv::Mat scratch;
    // Set once the library gave a buffer handed to it for in-place filling a
    // new one instead; from then on this camera copies through `scratch`.
    std::atomic<bool> inPlaceRefused{false};
    // The interface has no queries for these: what this object last set.
    std::optional<std::string> lastPixelFormat;
    std::optional<bool> lastTriggerMode;
    std::optional<std::string> lastTriggerSource;
};

// Serials of every attached camera; empty when there is none.
std::vector<std::string> listCameras();

}  // namespace tevrapy
