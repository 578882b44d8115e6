// What a frame's information costs: grabFrame (TevraCameraExtensions.h)
// against grabImage on the same simulated camera, in the same run. Each
// iteration fetches one frame each way, in alternating order, timed apart;
// the counter "ratio" is the median of the per-iteration ratios grabFrame /
// grabImage (paired, so that the drifting load of a shared machine falls on
// both alike), and the table after the report holds it to 1.01: the
// information may cost at most 1 % of the frame rate. Arguments: width,
// height, and 0 for Mono8 or 1 for RGB8 (the conversion that grabImage does
// anyway, so the larger the frame, the smaller the information's share).
//
// The cameras come from TEVRA_SIM_CAMERAS, set before the library's first
// call, and the program links the shipped camera library alone: the
// test-control library's call observer would add its own cost to every call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "TestNetwork.h"
#include "TevraCamera.h"
#include "TevraCameraExtensions.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct Case {
    int width;
    int height;
    int format;  // 0 Mono8, 1 RGB8
};
const std::vector<Case> kCases = {{640, 480, 0}, {640, 480, 1}, {2448, 2048, 0}, {2448, 2048, 1}};

// The serial of the simulated camera of `width` x `height`.
std::string serialOf(std::int64_t width, std::int64_t height) {
    return "BENCH-" + std::to_string(width) + "x" + std::to_string(height);
}

std::string simulatedCameras() {
    std::string list;
    for (const Case& c : kCases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        if (list.find(size) != std::string::npos) continue;
        list +=
            std::string(list.empty() ? "" : ",") + "gige:" + serialOf(c.width, c.height) + ":" + size + ":0:Mono8+RGB8";
    }
    return list;
}

void BM_FrameInfoOverGrabImage(benchmark::State& state) {
    const std::string serial = serialOf(state.range(0), state.range(1));
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera->open(serial.c_str()) != TevraCamera::OK ||
        camera->setPixelFormat(static_cast<int>(state.range(2))) != TevraCamera::OK ||
        camera->startGrabbing() != TevraCamera::OK) {
        state.SkipWithError("simulated camera did not start");
        return;
    }
    cv::Mat image;
    tevra::FrameInfo info;
    std::vector<double> ratios;
    bool infoFirst = false;
    for (auto _ : state) {
        Status plain = TevraCamera::OK;
        Status withInfo = TevraCamera::OK;
        Clock::duration plainTime{};
        Clock::duration infoTime{};
        for (int turn = 0; turn < 2; ++turn) {
            const bool infoTurn = (turn == 0) == infoFirst;
            const auto start = Clock::now();
            if (infoTurn) {
                withInfo = tevra::grabFrame(*camera, image, info);
                infoTime = Clock::now() - start;
            } else {
                plain = camera->grabImage(image);
                plainTime = Clock::now() - start;
            }
            benchmark::DoNotOptimize(image.data);
        }
        infoFirst = !infoFirst;
        if (plain != TevraCamera::OK || withInfo != TevraCamera::OK) {
            state.SkipWithError("grab failed");
            break;
        }
        if (plainTime.count() > 0) ratios.push_back(static_cast<double>(infoTime.count()) / plainTime.count());
    }
    state.counters["ratio"] = median(ratios);
    state.counters["frame_id"] = static_cast<double>(info.frameId);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
    camera.reset();
}

void cases(benchmark::internal::Benchmark* benchmark) {
    for (const Case& c : kCases) benchmark->Args({c.width, c.height, c.format});
    benchmark->UseRealTime();
}

std::vector<Ratio> ratiosOfTheRun() {
    std::vector<Ratio> ratios;
    for (const Case& c : kCases) {
        const std::string args =
            "/" + std::to_string(c.width) + "/" + std::to_string(c.height) + "/" + std::to_string(c.format);
        ratios.push_back({std::string("grabFrame / grabImage, ") + (c.format == 0 ? "Mono8 " : "RGB8 ") +
                              std::to_string(c.width) + "x" + std::to_string(c.height),
                          "BM_FrameInfoOverGrabImage" + args + "/real_time", "", 1.01});
    }
    return ratios;
}

}  // namespace

BENCHMARK(BM_FrameInfoOverGrabImage)->Apply(cases);

int main(int argc, char** argv) {
    // Only simulated cameras: no discovery on any network.
    tevratest::chooseProvider(tevratest::Provider::Sim);
    setenv("TEVRA_SIM_CAMERAS", simulatedCameras().c_str(), 1);
    return runWithRatios(argc, argv, ratiosOfTheRun());
}
