#pragma once

// The two paths the frame-rate benchmarks set side by side, on a camera that
// the benchmark has set up: Aravis alone (pop and push on an ArvStream, as the
// provider's own stream does) and the library (TevraCamera::grabImage). Each
// drops some frames first, then counts one frame per benchmark iteration.

#include <benchmark/benchmark.h>

#include <arv.h>

#include <cstdint>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "TevraCamera.h"

namespace tevratest {

struct ArvCameraRef {
    ArvCamera* camera = nullptr;
    ArvStream* stream = nullptr;
    ArvCameraRef() = default;
    ArvCameraRef(const ArvCameraRef&) = delete;
    ArvCameraRef& operator=(const ArvCameraRef&) = delete;
    ~ArvCameraRef() {
        if (stream != nullptr) g_object_unref(stream);
        if (camera != nullptr) g_object_unref(camera);
    }
};

struct FrameCount {
    std::int64_t frames = 0;
    std::int64_t failed = 0;
};

// The "fps" and "failed" counters, and the label the summary goes by.
inline void record(benchmark::State& state, const std::string& label, const FrameCount& count) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(count.frames), benchmark::Counter::kIsRate);
    state.counters["failed"] = static_cast<double>(count.failed);
    state.SetLabel(label);
}

// Opens the camera `name` (the first one when null) into `ref`; false (the
// benchmark skipped) when it cannot.
inline bool openAravisCamera(benchmark::State& state, ArvCameraRef& ref, const char* name) {
    GError* error = nullptr;
    ref.camera = arv_camera_new(name, &error);
    if (ref.camera != nullptr) return true;
    state.SkipWithError(error != nullptr ? error->message : "arv_camera_new failed");
    g_clear_error(&error);
    return false;
}

// Opens a stream on `ref.camera`, lets `configure` set it up, gives it
// `poolSize` buffers and counts the frames; false (the benchmark skipped)
// when no stream opens.
inline bool countAravisFrames(benchmark::State& state, ArvCameraRef& ref, int poolSize, int warmUpFrames,
                              FrameCount& count, const std::function<void(ArvStream*)>& configure = {}) {
    GError* error = nullptr;
    const gint payload = arv_camera_get_payload(ref.camera, &error);
    g_clear_error(&error);
    ref.stream = arv_camera_create_stream(ref.camera, nullptr, nullptr, &error);
    if (ref.stream == nullptr || payload <= 0) {
        state.SkipWithError("no stream");
        g_clear_error(&error);
        return false;
    }
    if (configure) configure(ref.stream);
    for (int i = 0; i < poolSize; ++i)
        arv_stream_push_buffer(ref.stream, arv_buffer_new_allocate(static_cast<std::size_t>(payload)));
    arv_camera_start_acquisition(ref.camera, &error);
    g_clear_error(&error);
    for (int i = 0; i < warmUpFrames; ++i) {
        if (ArvBuffer* buffer = arv_stream_timeout_pop_buffer(ref.stream, 1000000))
            arv_stream_push_buffer(ref.stream, buffer);
    }
    for (auto _ : state) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(ref.stream, 1000000);
        if (buffer == nullptr) {
            ++count.failed;
            continue;
        }
        if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) {
            benchmark::DoNotOptimize(arv_buffer_get_image_data(buffer, nullptr));
            ++count.frames;
        } else {
            ++count.failed;
        }
        arv_stream_push_buffer(ref.stream, buffer);
    }
    arv_camera_stop_acquisition(ref.camera, &error);
    g_clear_error(&error);
    return true;
}

// Starts grabbing on the open `camera` and counts the images that `whole`
// accepts; stops and closes the camera. False (the benchmark skipped) when
// grabbing does not start.
inline bool countLibraryFrames(benchmark::State& state, TevraCamera& camera, int warmUpFrames, FrameCount& count,
                               const std::function<bool(const cv::Mat&)>& whole) {
    if (camera.startGrabbing() != TevraCamera::OK) {
        state.SkipWithError("startGrabbing failed");
        return false;
    }
    cv::Mat image;
    for (int i = 0; i < warmUpFrames; ++i) camera.grabImage(image);
    for (auto _ : state) {
        if (camera.grabImage(image) == TevraCamera::OK && whole(image)) {
            ++count.frames;
        } else {
            ++count.failed;
        }
    }
    benchmark::DoNotOptimize(image.data);
    camera.stopGrabbing();
    camera.close();
    return true;
}

}  // namespace tevratest
