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
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <opencv2/core/mat.hpp>

#include <tevrahost/ReconnectingCamera.h>

#include "CameraError.h"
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

    // The properties read what the camera holds; a setter the camera refuses
    // raises CameraError with the camera's sentence (CameraSettings.h).
    std::string serial();
    float exposureTime();
    void setExposureTime(float microseconds);
    float gain();
    void setGain(float value);
    std::string pixelFormat();
    void setPixelFormat(const std::string& name);
    bool triggerMode();
    void setTriggerMode(bool on);
    std::string triggerSource();
    void setTriggerSource(const std::string& name);
    double triggerDelay();
    void setTriggerDelay(int milliseconds);
    // The camera's settings to a file and back (tevrahost/SettingsFile.h);
    // loadSettings returns what the camera refused, as RefusedSetting records.
    void saveSettings(const std::string& path);
    pybind11::list loadSettings(const std::string& path);
    std::uint64_t frameNumber();
    std::int64_t width();
    std::int64_t height();
    std::uint64_t reconnects() const { return reconnecting->reconnects(); }
    std::uint64_t framesMissed() const { return reconnecting->framesMissed(); }

    // Runs call(camera) without the GIL, holding the camera's lock. The GIL is
    // released before the lock is taken: a thread holding the lock never waits
    // for the GIL while another waits for the lock with it.
    template <typename Call>
    auto withCamera(Call call) {
        pybind11::gil_scoped_release released;
        std::lock_guard<std::mutex> hold(lock);
        return call(*camera);
    }

    // Runs `call` (a library call that may leave a sentence in lastRefusal)
    // on the camera; raises CameraError naming `operation` and the sentence
    // unless it returns OK.
    template <typename Call>
    void run(const std::string& operation, Call call) {
        std::string sentence;
        const Status status = withCamera([&](TevraCamera& c) {
            const Status done = call(c);
            if (done != TevraCamera::OK) sentence = refusalOf(c);
            return done;
        });
        if (status != TevraCamera::OK) throw CameraFailure(status, operation, sentence);
    }

private:
    static std::string refusalOf(TevraCamera& camera);
    // One of the interface's setters (`set`); on its refusal, the camera's
    // sentence from `sentenceOf` goes into the CameraError.
    void applySetting(const std::string& operation, const std::function<Status()>& set,
                      const std::function<std::string(TevraCamera&)>& sentenceOf);
    std::string readEntry(const char* feature, const char* operation);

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
};

// Serials of every attached camera; empty when there is none.
std::vector<std::string> listCameras();

}  // namespace tevrapy
