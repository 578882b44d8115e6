// Frames per second from Aravis's GigE Vision simulator on 127.0.0.1, through
// the library (TevraCamera::grabImage: the Aravis provider, the device handle
// and the conversion into a cv::Mat) against Aravis alone (arv_stream pop and
// push on a stream set up as the provider sets up its own), in the same run on
// the same simulator, 640x480 Mono8 and RGB8, each at two paces:
//   link    the simulator paced at what a gigabit link carries of the format
//           (300 Mono8 or 100 RGB8 frames per second, about 92 MB/s), as a
//           real GigE camera streaming at full bandwidth: does the library
//           keep the camera's rate?
//   flat    the simulator unpaced, sending as fast as it can: the rate is then
//           bound by the simulator's own thread and varies with the machine's
//           load by 10 % or more between runs.
// The summary at the end gives the library's median rate as a share of
// Aravis's; the target is at least 0.95.
//
// GigE Vision discovery broadcasts on every interface, so main first moves the
// process into a private network namespace with only loopback, and stops with
// exit status 77 where none can be made.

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
#include "GigESimulator.h"
#include "RateKeeper.h"
#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"

namespace {

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
// Frame periods the simulator is set to, in microseconds.
constexpr std::uint32_t kUnpacedPeriodUs = 100;     // faster than it can send
constexpr std::uint32_t kLinkPeriodMono8Us = 3333;  // 300 frames/s x 307 kB
constexpr std::uint32_t kLinkPeriodRgb8Us = 10000;  // 100 frames/s x 922 kB
// As the provider's stream (AravisStream.h): pool, socket buffer, resend.
constexpr int kPoolSize = 8;
constexpr int kSocketBufferBytes = 16 << 20;
constexpr int kWarmUpFrames = 20;

enum Format : int { Mono8 = 0, RGB8 = 1 };
enum Pace : int { Link = 0, Flat = 1 };
const char* paceName(int pace) { return pace == Link ? "link" : "flat"; }
const char* formatName(int format) { return format == RGB8 ? "RGB8" : "Mono8"; }
std::uint32_t pixelFormatOf(int format) { return format == RGB8 ? CAM_PIXEL_RGB8 : CAM_PIXEL_MONO8; }

std::string labelOf(int format, int pace) { return std::string(formatName(format)) + " " + paceName(pace); }

tevratest::GigESimulator* simulatorInUse = nullptr;

void paceSimulator(int format, int pace) {
    const std::uint32_t period = pace == Flat     ? kUnpacedPeriodUs
                                 : format == RGB8 ? kLinkPeriodRgb8Us
                                                  : kLinkPeriodMono8Us;
    arv_fake_camera_write_register(simulatorInUse->camera(), ARV_FAKE_CAMERA_REGISTER_ACQUISITION_FRAME_PERIOD_US,
                                   period);
}

// The stream packet size the simulator holds (bootstrap register 0xD04, low 16 bits).
double packetSizeInUse() {
    std::uint32_t value = 0;
    arv_fake_camera_read_register(simulatorInUse->camera(), 0x0D04, &value);
    return static_cast<double>(value & 0xFFFFu);
}

void BM_AravisAlone(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const int pace = static_cast<int>(state.range(1));
    paceSimulator(format, pace);
    tevratest::ArvCameraRef ref;
    if (!tevratest::openAravisCamera(state, ref, tevratest::kSimulatorAddress)) return;
    GError* error = nullptr;
    // The packet size negotiated as the library's open negotiates it.
    arv_camera_gv_auto_packet_size(ref.camera, &error);
    g_clear_error(&error);
    arv_camera_set_pixel_format(ref.camera, pixelFormatOf(format), &error);
    arv_camera_set_string(ref.camera, "TriggerMode", "Off", &error);
    g_clear_error(&error);
    tevratest::FrameCount count;
    const bool counted =
        tevratest::countAravisFrames(state, ref, kPoolSize, kWarmUpFrames, count, [](ArvStream* stream) {
            g_object_set(stream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_FIXED, "socket-buffer-size",
                         kSocketBufferBytes, "packet-resend", ARV_GV_STREAM_PACKET_RESEND_ALWAYS, nullptr);
        });
    if (!counted) return;
    tevratest::record(state, labelOf(format, pace), count);
    state.counters["packet"] = packetSizeInUse();
}

void BM_Library(benchmark::State& state) {
    const int format = static_cast<int>(state.range(0));
    const int pace = static_cast<int>(state.range(1));
    paceSimulator(format, pace);
    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera || camera->open(tevratest::kSimulatorSerial) != TevraCamera::OK) {
        state.SkipWithError("the library cannot open the simulator");
        return;
    }
    camera->setTriggerMode(0);
    camera->setPixelFormat(format);
    tevratest::FrameCount count;
    if (!tevratest::countLibraryFrames(state, *camera, kWarmUpFrames, count, [](const cv::Mat&) { return true; }))
        return;
    tevratest::record(state, labelOf(format, pace), count);
    state.counters["packet"] = packetSizeInUse();
}

}  // namespace

// A fixed number of frames per run (about 2 s), so that each run opens the
// camera once; five repetitions of each, in the order below unless
// --benchmark_enable_random_interleaving shuffles them.
constexpr int kRepetitions = 5;

void frameCounts(benchmark::internal::Benchmark* bench) {
    bench->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_AravisAlone)->Args({Mono8, Link})->Iterations(600)->Apply(frameCounts);
BENCHMARK(BM_Library)->Args({Mono8, Link})->Iterations(600)->Apply(frameCounts);
BENCHMARK(BM_AravisAlone)->Args({RGB8, Link})->Iterations(200)->Apply(frameCounts);
BENCHMARK(BM_Library)->Args({RGB8, Link})->Iterations(200)->Apply(frameCounts);
BENCHMARK(BM_AravisAlone)->Args({Mono8, Flat})->Iterations(1200)->Apply(frameCounts);
BENCHMARK(BM_Library)->Args({Mono8, Flat})->Iterations(1200)->Apply(frameCounts);
BENCHMARK(BM_AravisAlone)->Args({RGB8, Flat})->Iterations(400)->Apply(frameCounts);
BENCHMARK(BM_Library)->Args({RGB8, Flat})->Iterations(400)->Apply(frameCounts);

int main(int argc, char** argv) {
    if (!tevratest::enterLoopbackNetworkOrSay(tevratest::Provider::Aravis, "tevra-bench-aravis"))
        return tevratest::kNotRun;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    tevratest::GigESimulator simulator;
    if (!simulator.start(kWidth, kHeight, 1e6 / kUnpacedPeriodUs)) return 1;
    simulatorInUse = &simulator;
    tevratest::RateKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nGigE Vision simulator, %ux%u, frames per second, library against Aravis alone (target >= 0.95):\n",
                kWidth, kHeight);
    reporter.printRatios(10);
    return 0;
}
