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

#include "FrameCounting.h"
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

// The simulator for `pace`, or the benchmark skipped.
bool simulatorReady(benchmark::State& state, int pace) {
    std::string problem;
    if (useSimulator(pace, problem)) return true;
    state.SkipWithError(problem.c_str());
    return false;
}

std::string labelOf(int pace) { return std::string("Mono8 ") + paceName(pace); }

void BM_AravisAlone(benchmark::State& state) {
    const int pace = static_cast<int>(state.range(0));
    if (!simulatorReady(state, pace)) return;
    arv_update_device_list();
    tevratest::ArvCameraRef ref;
    if (!tevratest::openAravisCamera(state, ref, nullptr)) return;
    GError* error = nullptr;
    arv_camera_set_pixel_format(ref.camera, ARV_PIXEL_FORMAT_MONO_8, &error);
    g_clear_error(&error);
    arv_camera_set_string(ref.camera, "TriggerMode", "Off", &error);
    g_clear_error(&error);
    tevratest::FrameCount count;
    if (!tevratest::countAravisFrames(state, ref, kPoolSize, kWarmUpFrames, count)) return;
    tevratest::record(state, labelOf(pace), count);
}

void BM_Library(benchmark::State& state) {
    const int pace = static_cast<int>(state.range(0));
    if (!simulatorReady(state, pace)) return;
    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera || camera->open(kSerial) != TevraCamera::OK) {
        state.SkipWithError("the library cannot open the simulated camera");
        return;
    }
    camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF);
    camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8);
    tevratest::FrameCount count;
    const bool counted = tevratest::countLibraryFrames(state, *camera, kWarmUpFrames, count, [](const cv::Mat& image) {
        return image.cols == static_cast<int>(kWidth) && image.rows == static_cast<int>(kHeight);
    });
    if (!counted) return;
    tevratest::record(state, labelOf(pace), count);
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
    if (!tevratest::enterLoopbackNetworkOrSay(tevratest::Provider::Aravis, "tevra-bench-usb3"))
        return tevratest::kNotRun;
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
    reporter.printRatios(12);
    return 0;
}
