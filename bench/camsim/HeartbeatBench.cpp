// How long a second host takes to open a GigE Vision camera that a killed
// host left held, beside an open of the same camera when it is free. The
// camera is tevra-camsim, which drops a controller it has not heard from
// within its heartbeat time-out (the provider sets kDefaultHeartbeatMs at
// open). Two benchmarks on one camera handle, in manual time:
//   BM_OpenFree       MV_CC_OpenDevice of the free camera
//   BM_OpenAbandoned  a holder (this program run again) opens the camera and
//                     grabs, is killed with SIGKILL; then MV_CC_OpenDevice
// The summary prints both medians and their difference, which the provider
// keeps to about a second (the heartbeat time-out and one poll).
//
// GigE Vision discovery broadcasts on every interface, so main first moves the
// process into a private network namespace with only loopback, and stops with
// exit status 77 where none can be made. The holder inherits that namespace.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AravisHeartbeat.h"
#include "CameraControlled.h"
#include "CamsimProcess.h"
#include "Processes.h"
#include "TestNetwork.h"
#include "TevraCamera.h"
#include "tevracamsdk/CameraLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAddress = "127.0.0.2";
constexpr const char* kSerial = "HBBENCH";
constexpr const char* kRoleVariable = "TEVRA_BENCH_HEARTBEAT_ROLE";
constexpr int kIterations = 7;
constexpr double kHolderBoundMs = 20000;

void* handle = nullptr;
std::vector<double> freeMs;
std::vector<double> abandonedMs;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The holder: opens the camera, grabs, and waits to be killed (at most a
// minute).
int hold() {
    auto camera = TevraCamera::createInstance(HaiKang);
    if (camera->open(kSerial) != TevraCamera::OK || camera->startGrabbing() != TevraCamera::OK) return 3;
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
}

// One timed open of `handle`, closed again; false (the state told why) when
// it fails.
bool timedOpen(benchmark::State& state, std::vector<double>& times) {
    const auto start = Clock::now();
    const int status = MV_CC_OpenDevice(handle, CAM_ACCESS_EXCLUSIVE, 0);
    const double ms = millisecondsSince(start);
    if (status != CAM_OK) {
        state.SkipWithError((std::string("open failed: ") + MV_CC_StatusName(status)).c_str());
        return false;
    }
    MV_CC_CloseDevice(handle);
    state.SetIterationTime(ms / 1000.0);
    times.push_back(ms);
    return true;
}

void BM_OpenFree(benchmark::State& state) {
    for (auto _ : state) {
        if (!timedOpen(state, freeMs)) return;
    }
}

void BM_OpenAbandoned(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        tevratest::ChildProcess holder;
        if (!holder.start({"/proc/self/exe"}, {std::string(kRoleVariable) + "=hold"})) {
            state.SkipWithError(("the holder did not start: " + holder.error()).c_str());
            return;
        }
        const auto waitStart = Clock::now();
        while (!tevratest::cameraControlled(kAddress) && millisecondsSince(waitStart) < kHolderBoundMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!tevratest::cameraControlled(kAddress)) {
            state.SkipWithError("the holder never opened the camera");
            return;
        }
        holder.kill();
        state.ResumeTiming();
        if (!timedOpen(state, abandonedMs)) return;
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* role = std::getenv(kRoleVariable)) return std::string(role) == "hold" ? hold() : 2;
    const std::string problem = tevratest::enterLoopbackNetwork(tevratest::Provider::Aravis);
    if (!problem.empty()) {
        std::fprintf(stderr, "tevra-bench-heartbeat: no loopback-only network namespace (%s); not run\n",
                     problem.c_str());
        return 77;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    tevratest::CamsimProcess simulator;
    if (!simulator.start(TEVRA_CAMSIM_PROGRAM, kAddress, TEVRA_CAMSIM_SIM_XML, {"--serial", kSerial})) {
        std::fprintf(stderr, "tevra-bench-heartbeat: tevra-camsim did not start: %s\n", simulator.error().c_str());
        return 1;
    }
    deviceList list{};
    if (MV_CC_EnumDevices(CAM_TRANSPORT_GIGE, &list) == CAM_OK) {
        for (std::uint32_t i = 0; i < list.deviceCount && i < CAM_MAX_DEVICES && handle == nullptr; ++i) {
            const auto& serial = list.devices[i]->gige.serialNumber;
            if (std::string(reinterpret_cast<const char*>(serial)) == kSerial) {
                MV_CC_CreateHandle(&handle, list.devices[i]);
            }
        }
    }
    if (handle == nullptr) {
        std::fprintf(stderr, "tevra-bench-heartbeat: %s is not listed\n", kSerial);
        return 1;
    }
    benchmark::RegisterBenchmark("BM_OpenFree", BM_OpenFree)
        ->Iterations(kIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenAbandoned", BM_OpenAbandoned)
        ->Iterations(kIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MV_CC_DestroyHandle(handle);
    simulator.kill();
    const double free = median(freeMs);
    const double abandoned = median(abandonedMs);
    std::printf(
        "\nheartbeat time-out %u ms: open of a free camera %.0f ms, of a killed host's camera %.0f ms "
        "(medians of %zu and %zu); difference %.0f ms (target: within about 1000 ms)\n",
        camsdk::aravis::kDefaultHeartbeatMs, free, abandoned, freeMs.size(), abandonedMs.size(), abandoned - free);
    return 0;
}
