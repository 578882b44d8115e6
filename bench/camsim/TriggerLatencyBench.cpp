// Latency of a hardware trigger: from the pulse on the camera's input line to
// the frame in the host's hands, at 1, 30 and 200 pulses per second. The
// camera is tevra-camsim serving a zoo camera (FLIR Blackfly S GigE, 64x48
// Mono8, 100 us exposure) with its I/O channel; each pulse is one "pulse
// line0" command on that channel. Two hosts read the same camera in turn:
//   library  TevraCamera (trigger on, source Line0) and grabImage
//   aravis   Aravis alone: ArvCamera set up the same way, ArvStream pop/push
//            (on UDP sockets without the packet socket, as the provider streams)
// Each iteration's time is that one pulse's latency (manual time); the
// summary gives the library's median latency over Aravis's, per rate.
//
// GigE Vision discovery broadcasts on every interface, so main first moves the
// process into a private network namespace with only loopback, and stops with
// exit status 77 where none can be made.

#include <benchmark/benchmark.h>

#include <arv.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <opencv2/core.hpp>

#include "CamsimProcess.h"
#include "IoChannelClient.h"
#include "RatioReporter.h"
#include "TestNetwork.h"
#include "TevraCamera.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAddress = "127.0.0.2";
constexpr const char* kSerial = "TRIGBENCH";
constexpr const char* kCamera = "FLIR-BFS-PGE-23S6C";
constexpr double kExposureUs = 100.0;
constexpr unsigned kTimeoutMs = 2000;
constexpr int kRates[] = {1, 30, 200};

std::string channel;  // the simulator's I/O socket

// How many pulses each rate gets: about 10 s at 1/s, 2 s at the others.
int pulsesAt(int rate) { return rate == 1 ? 10 : 2 * rate; }

// Sends one pulse at each slot of the rate; `fetch` waits for its frame.
// The iteration's time is from just before the pulse to the frame's arrival.
template <typename Fetch>
void pulseAndFetch(benchmark::State& state, Fetch fetch) {
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / state.range(0)));
    auto slot = Clock::now() + period;
    int missed = 0;
    double commandSeconds = 0;
    for (auto _ : state) {
        std::this_thread::sleep_until(slot);
        slot += period;
        const auto pulsed = Clock::now();
        if (tevratest::ioCommand(channel, "pulse line0") != "ok") {
            state.SkipWithError("the I/O channel refused the pulse");
            return;
        }
        commandSeconds += std::chrono::duration<double>(Clock::now() - pulsed).count();
        if (!fetch()) {
            ++missed;
            state.SetIterationTime(kTimeoutMs / 1000.0);
            continue;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - pulsed).count());
        if (slot < Clock::now()) slot = Clock::now() + period;  // a late frame does not bunch the next pulses
    }
    state.counters["missed"] = missed;
    // Of the latency, the pulse command's own round trip on the channel.
    state.counters["command_ms"] = 1000 * commandSeconds / static_cast<double>(state.iterations());
}

void BM_Library(benchmark::State& state) {
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera->open(kSerial) != TevraCamera::OK ||
        camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8) != TevraCamera::OK ||
        camera->setTriggerMode(TevraCamera::TRIGGER_MODE_ON) != TevraCamera::OK ||
        camera->setTriggerSource(TevraCamera::TRIGGER_SOURCE_LINE0) != TevraCamera::OK ||
        camera->setExposureTime(static_cast<float>(kExposureUs)) != TevraCamera::OK ||
        camera->startGrabbing() != TevraCamera::OK) {
        state.SkipWithError("the library could not set up the camera");
        return;
    }
    cv::Mat image;
    pulseAndFetch(state, [&] { return camera->grabImage(image) == TevraCamera::OK; });
    camera->stopGrabbing();
    camera->close();
}

void BM_Aravis(benchmark::State& state) {
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new(kAddress, &error);
    if (camera == nullptr) {
        state.SkipWithError(error != nullptr ? error->message : "arv_camera_new failed");
        g_clear_error(&error);
        return;
    }
    arv_camera_gv_auto_packet_size(camera, nullptr);
    arv_camera_set_pixel_format(camera, ARV_PIXEL_FORMAT_MONO_8, nullptr);
    arv_camera_set_string(camera, "TriggerSelector", "FrameStart", nullptr);
    arv_camera_set_string(camera, "TriggerMode", "On", nullptr);
    arv_camera_set_string(camera, "TriggerSource", "Line0", nullptr);
    arv_camera_set_string(camera, "TriggerActivation", "RisingEdge", nullptr);
    arv_camera_set_string(camera, "LineSelector", "Line0", nullptr);
    arv_camera_set_string(camera, "LineMode", "Input", nullptr);
    arv_camera_set_exposure_time(camera, kExposureUs, nullptr);
    const gint payload = arv_camera_get_payload(camera, nullptr);
    // Ordinary UDP sockets, as the library's provider streams (Aravis's packet
    // socket, which root may open, delivers frames in blocks of its own time).
    arv_camera_gv_set_stream_options(camera, ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
    ArvStream* stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
    if (stream == nullptr || payload <= 0) {
        state.SkipWithError(error != nullptr ? error->message : "no stream");
        g_clear_error(&error);
        g_object_unref(camera);
        return;
    }
    for (int i = 0; i < 8; ++i)
        arv_stream_push_buffer(stream, arv_buffer_new_allocate(static_cast<std::size_t>(payload)));
    arv_camera_start_acquisition(camera, nullptr);
    pulseAndFetch(state, [&] {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, kTimeoutMs * 1000);
        if (buffer == nullptr) return false;
        const bool whole = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS;
        benchmark::DoNotOptimize(arv_buffer_get_data(buffer, nullptr));
        arv_stream_push_buffer(stream, buffer);
        return whole;
    });
    arv_camera_stop_acquisition(camera, nullptr);
    g_object_unref(stream);
    g_object_unref(camera);
}

void ratesOf(benchmark::internal::Benchmark* benchmark) { benchmark->UseManualTime()->Unit(benchmark::kMillisecond); }

std::string nameOf(const char* benchmark, int rate) {
    return std::string(benchmark) + "/" + std::to_string(rate) + "/iterations:" + std::to_string(pulsesAt(rate)) +
           "/manual_time";
}

std::vector<Ratio> ratiosOfTheRun() {
    std::vector<Ratio> ratios;
    for (int rate : kRates)
        ratios.push_back({"trigger latency at " + std::to_string(rate) + " pulses/s, library / Aravis alone",
                          nameOf("BM_Library", rate), nameOf("BM_Aravis", rate), 0});
    return ratios;
}

// The zoo camera's seed with the benchmark's size; its path.
std::string writeSeed() {
    std::ifstream original(std::string(TEVRA_ZOO_CAMERAS_DIR) + "/" + kCamera + ".seed");
    std::stringstream text;
    text << original.rdbuf() << "\nWidth=64\nHeight=48\n";
    char path[] = "/tmp/tevra-bench-trigger-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return "";
    const std::string content = text.str();
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    return written ? path : "";
}

}  // namespace

int main(int argc, char** argv) {
    if (!tevratest::enterLoopbackNetworkOrSay(tevratest::Provider::Aravis, "tevra-bench-trigger"))
        return tevratest::kNotRun;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    char directory[] = "/tmp/tevra-bench-io-XXXXXX";
    if (::mkdtemp(directory) == nullptr) return 1;
    channel = std::string(directory) + "/io.sock";
    const std::string seed = writeSeed();
    tevratest::CamsimProcess simulator;
    if (seed.empty() ||
        !simulator.start(TEVRA_CAMSIM_PROGRAM, kAddress, std::string(TEVRA_ZOO_CAMERAS_DIR) + "/" + kCamera + ".xml",
                         {"--serial", kSerial, "--seed", seed, "--io", channel})) {
        std::fprintf(stderr, "tevra-bench-trigger: tevra-camsim did not start: %s\n", simulator.error().c_str());
        return 1;
    }
    for (int rate : kRates) {
        benchmark::RegisterBenchmark("BM_Library", BM_Library)->Arg(rate)->Iterations(pulsesAt(rate))->Apply(ratesOf);
        benchmark::RegisterBenchmark("BM_Aravis", BM_Aravis)->Arg(rate)->Iterations(pulsesAt(rate))->Apply(ratesOf);
    }
    RatioReporter reporter(ratiosOfTheRun());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    simulator.kill();
    std::remove(seed.c_str());
    ::unlink(channel.c_str());
    ::rmdir(directory);
    return 0;
}
