// Frames per second from tevra-camsim's USB3 Vision camera (the Point Grey
// Grasshopper3 GS3-U3-51S5C description, 2448x2048 Mono8, 5 MB a frame),
// through the library (TevraCamera::grabImage: the aravis provider, the device
// handle and the conversion into a cv::Mat) against Aravis alone (ArvCamera
// and ArvStream pop and push, eight buffers), in the same run on the same
// simulated camera, at two paces:
//   camera  the camera's own 75 frames per second (its description's top
//           AcquisitionFrameRate): does the library keep the camera's rate?
//   flat    the simulator asked for 1000 frames per second: the rate is then
//           whatever the simulator makes and sends over its socket, and
//           varies with the machine's load.
// The summary at the end gives the library's median rate as a share of
// Aravis's; the target is at least 0.95.

#include <benchmark/benchmark.h>

#include <arv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "RateKeeper.h"
#include "TestNetwork.h"
#include "TestUsbStack.h"
#include "TevraCamera.h"
#include "Usb3Simulator.h"

namespace {

constexpr const char* kCamera = "PGR_GS3_U3_51S5C";
constexpr const char* kSerial = "U3BENCH";
constexpr unsigned kWidth = 2448;
constexpr unsigned kHeight = 2048;
constexpr int kPoolSize = 8;
constexpr int kWarmUpFrames = 10;

enum Pace : int { CameraRate = 0, Flat = 1 };
const char* paceName(int pace) { return pace == Flat ? "flat" : "camera"; }

// One simulator per pace, started at the first use.
std::map<int, std::unique_ptr<tevratest::Usb3Simulator>> simulators;

bool useSimulator(int pace, std::string& error) {
    auto& simulator = simulators[pace];
    if (!simulator) {
        simulator = std::make_unique<tevratest::Usb3Simulator>();
        std::vector<std::string> lines = {"PixelFormat=Mono8", "Width=" + std::to_string(kWidth),
                                          "Height=" + std::to_string(kHeight)};
        if (pace == Flat) {
            lines.push_back("AcqFrameRateMaxInq_Reg=1000");
            lines.push_back("AcqFrameRateCtrlVal_Reg=1000");
        } else {
            lines.push_back("AcqFrameRateCtrlVal_Reg=75");
        }
        if (!simulator->startZoo(kCamera, kSerial, lines)) {
            error = simulator->error();
            simulator.reset();
            return false;
        }
    }
    tevratest::exposeSimulators({simulator.get()});
    return true;
}

void record(benchmark::State& state, int pace, std::int64_t frames, std::int64_t failed) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["failed"] = static_cast<double>(failed);
    state.SetLabel(std::string("Mono8 ") + paceName(pace));
}

struct ArvCameraRef {
    ArvCamera* camera = nullptr;
    ArvStream* stream = nullptr;
    ~ArvCameraRef() {
        if (stream != nullptr) g_object_unref(stream);
        if (camera != nullptr) g_object_unref(camera);
    }
};

void BM_AravisAlone(benchmark::State& state) {
    const int pace = static_cast<int>(state.range(0));
    std::string problem;
    if (!useSimulator(pace, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    arv_update_device_list();
    GError* error = nullptr;
    ArvCameraRef ref;
    ref.camera = arv_camera_new(nullptr, &error);
    if (ref.camera == nullptr) {
        state.SkipWithError(error != nullptr ? error->message : "arv_camera_new failed");
        g_clear_error(&error);
        return;
    }
    arv_camera_set_pixel_format(ref.camera, ARV_PIXEL_FORMAT_MONO_8, &error);
    g_clear_error(&error);
    arv_camera_set_string(ref.camera, "TriggerMode", "Off", &error);
    g_clear_error(&error);
    const gint payload = arv_camera_get_payload(ref.camera, &error);
    ref.stream = arv_camera_create_stream(ref.camera, nullptr, nullptr, &error);
    if (ref.stream == nullptr || payload <= 0) {
        state.SkipWithError("no stream");
        g_clear_error(&error);
        return;
    }
    for (int i = 0; i < kPoolSize; ++i)
        arv_stream_push_buffer(ref.stream, arv_buffer_new_allocate(static_cast<std::size_t>(payload)));
    arv_camera_start_acquisition(ref.camera, &error);
    g_clear_error(&error);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        if (ArvBuffer* buffer = arv_stream_timeout_pop_buffer(ref.stream, 1000000))
            arv_stream_push_buffer(ref.stream, buffer);
    }

    std::int64_t frames = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(ref.stream, 1000000);
        if (buffer == nullptr) {
            ++failed;
            continue;
        }
        if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) {
            benchmark::DoNotOptimize(arv_buffer_get_image_data(buffer, nullptr));
            ++frames;
        } else {
            ++failed;
        }
        arv_stream_push_buffer(ref.stream, buffer);
    }
    arv_camera_stop_acquisition(ref.camera, &error);
    g_clear_error(&error);
    record(state, pace, frames, failed);
}

void BM_Library(benchmark::State& state) {
    const int pace = static_cast<int>(state.range(0));
    std::string problem;
    if (!useSimulator(pace, problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera || camera->open(kSerial) != TevraCamera::OK) {
        state.SkipWithError("the library cannot open the simulated camera");
        return;
    }
    camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF);
    camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8);
    if (camera->startGrabbing() != TevraCamera::OK) {
        state.SkipWithError("startGrabbing failed");
        return;
    }
    cv::Mat image;
    for (int i = 0; i < kWarmUpFrames; ++i) camera->grabImage(image);

    std::int64_t frames = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        if (camera->grabImage(image) == TevraCamera::OK && image.cols == static_cast<int>(kWidth) &&
            image.rows == static_cast<int>(kHeight)) {
            ++frames;
        } else {
            ++failed;
        }
    }
    benchmark::DoNotOptimize(image.data);
    camera->stopGrabbing();
    camera->close();
    record(state, pace, frames, failed);
}

}  // namespace

// A fixed number of frames per run (about 2 s at the camera's rate); five
// repetitions of each.
constexpr int kRepetitions = 5;

void frameCounts(benchmark::internal::Benchmark* bench) {
    bench->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_AravisAlone)->Arg(CameraRate)->Iterations(150)->Apply(frameCounts);
BENCHMARK(BM_Library)->Arg(CameraRate)->Iterations(150)->Apply(frameCounts);
BENCHMARK(BM_AravisAlone)->Arg(Flat)->Iterations(300)->Apply(frameCounts);
BENCHMARK(BM_Library)->Arg(Flat)->Iterations(300)->Apply(frameCounts);

int main(int argc, char** argv) {
    const std::string restart = tevratest::runWithTestUsbStack(argv);
    if (!restart.empty()) {
        std::fprintf(stderr, "tevra-bench-usb3: %s\n", restart.c_str());
        return 1;
    }
    if (!tevratest::testUsbStackLoaded()) {
        std::fprintf(stderr, "tevra-bench-usb3: libusb comes from %s, not the test libusb; not run\n",
                     tevratest::loadedLibusbPath().c_str());
        return 1;
    }
    const std::string problem = tevratest::enterLoopbackNetwork(tevratest::Provider::Aravis);
    if (!problem.empty()) {
        std::fprintf(stderr, "tevra-bench-usb3: %s; not run\n", problem.c_str());
        return 77;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    tevratest::RateKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    simulators.clear();

    std::printf(
        "\nUSB3 Vision simulator (%s), %ux%u Mono8, frames per second, library against Aravis alone "
        "(target >= 0.95):\n",
        kCamera, kWidth, kHeight);
    std::printf("  %-12s %17s %17s %15s\n", "", "median", "best", "ratio");
    std::printf("  %-12s %8s %8s %8s %8s %7s %7s\n", "", "library", "aravis", "library", "aravis", "median", "best");
    for (const auto& entry : reporter.fps) {
        if (entry.first.first != "library") continue;
        const auto aravis = reporter.fps.find({"aravis", entry.first.second});
        if (aravis == reporter.fps.end() || aravis->second.median <= 0 || aravis->second.best <= 0) continue;
        const auto& lib = entry.second;
        const auto& arv = aravis->second;
        std::printf("  %-12s %8.1f %8.1f %8.1f %8.1f %7.3f %7.3f\n", entry.first.second.c_str(), lib.median, arv.median,
                    lib.best, arv.best, lib.median / arv.median, lib.best / arv.best);
    }
    return 0;
}
